#!/usr/bin/env python3
"""answer_check_limit_sweep.py BUILD [--before BUILD] [--jobs N] [--only FAMILY]
[--offsets ...] [--rtols ...] [--atols ...] [--integrators d,l]:
the answer check of the zone models near the ignition limits of families
that bench/answer_check_sweep.py and bench/answer_check_atol_sweep.py do not
hold, at RTOL and ATOL 1e-6 to 1e-3, with DASSL and LIMEX.

Each family is bisected to its ignition limit in T (converged runs at RTOL
1e-9 and ATOL 1e-13, to 0.002 K); every temperature of OFFSETS from it is
run at every RTOL, ATOL and integrator, and each run's table (THIS RUN) is
compared with the converged run of its temperature on the check's own
bounds, as bench/answer_check_atol_sweep.py does (its table(), worst() and
the same summary): silent wrong runs, warned right runs, the largest error
of a silent run and of the run it was judged against.  The families:

  grivol   GRI-Mech 3.0 methane-air (stoichiometric, examples/gri30-methane)
           in one zone (Mulzon 1) compressed by a volume profile from 1 to
           1/12 in 10 ms, then held to 30 ms: an ignition time
  grilean  the engine of examples/h2-air-engine-firing with a lean GRI-Mech
           3.0 methane-air charge (CH4:O2:N2 = 0.7:2:7.52), 2000 1/min
  syngas   that engine with syngas-air (CO:H2:O2:N2 = 1:1:1:3.76, GRI-Mech
           3.0) and Hohenberg's wall (Wall 3, S/V 200 1/m, TSURR 400 K)
  h2pair   examples/h2-air-wall as two zones (V% 0.3 of zone 2, 40 K hotter)
           losing heat to the wall (CHT1 1.874e5) and exchanging it (CHT2
           1e5): an ignition time
"""
import argparse
import concurrent.futures as cf
import math
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import answer_check_sweep as acs  # noqa: E402
import answer_check_atol_sweep as aas  # noqa: E402


def point(key, value, time):
    """A profile point of the CONDITIONS block: the value and its time."""
    return '%-8s=%10s%14s%10s' % (key, value, '', time)


def make_grivol(d, t, rtol, atol, options):
    os.makedirs(d, exist_ok=True)
    for f in ('fort.4', 'fort.9'):
        shutil.copy(os.path.join(acs.ex, 'gri30-methane', f), d)
    src = open(os.path.join(acs.ex, 'gri30-methane', 'fort.2')).read()
    species = src.split('SPECIES\n')[1].split('END\n')[0]
    cond = [acs.line('TSTA', '0.'), acs.line('TEND', '3.0E-2'), acs.line('NT', '30.'), acs.line('T', '%.4f' % t),
            acs.line('P', '1.01325'), point('V', '1.0', '0.'), point('V', '0.08333', '1.0E-2'),
            point('V', '0.08333', '3.0E-2'), acs.line('CH4', '1.0'), acs.line('O2', '2.0'), acs.line('N2', '7.52'),
            acs.line('RTOL', rtol), acs.line('ATOL', atol)]
    text = ('OPTIONS\n' + options + '\nEND\nSPECIES\n' + species + 'END\nCONDITIONS\n' + '\n'.join(cond) + '\nEND\n'
            + 'MULTIZONE\nEND\n')
    open(os.path.join(d, 'fort.2'), 'w').write(text)


def make_syngas(d, t, rtol, atol, options):
    acs.make(d, 'h2-air-engine-firing', options='MOLE     /ENGI    1/WALL    3/' + options,
             cond={'T': '%.4f' % t, 'CH4': '0.', 'CO': '1.0', 'H2': '1.0', 'O2': '1.0', 'N2': '3.76', 'RTOL': rtol,
                   'ATOL': atol}, zones=[], gri='2.0E+03')
    with open(os.path.join(d, 'fort.2'), 'a') as f:
        f.write('HEATTRANS\n' + acs.line('S/V', '2.0E+2') + '\n' + acs.line('TSURR', '400.') + '\nEND\n')


FAMILIES = {
    'grivol': dict(engine=False, lo=350.0, hi=600.0,
                   make=lambda d, t, r, a, x: make_grivol(d, t, r, a, 'TIGN   99/MOLE     /VPRO    1/MULZ    1/' + x)),
    'grilean': dict(engine=True, lo=380.0, hi=600.0,
                    make=lambda d, t, r, a, x: acs.make(
                        d, 'h2-air-engine-firing', options='MOLE     /ENGI    1/' + x,
                        cond={'T': '%.4f' % t, 'CH4': '0.7', 'RTOL': r, 'ATOL': a}, zones=[], gri='2.0E+03')),
    'syngas': dict(engine=True, lo=300.0, hi=600.0, make=make_syngas),
    'h2pair': dict(engine=False, lo=950.0, hi=1100.0,
                   make=lambda d, t, r, a, x: acs.make(
                       d, 'h2-air-wall', options='TIGN   99/MOLE     /WALL     /MULZ    2/' + x,
                       cond={'TEND': '2.0E-2', 'T': '%.4f' % t, 'RTOL': r, 'ATOL': a},
                       heat={'CHT1': '1.874E+5', 'CHT2': '1.0E+5'}, zones=[('0.3', '%.4f' % (t + 40.0))])),
}
OFFSETS = (-0.02, -0.005, 0.002, 0.005, 0.01, 0.02, 0.05, 0.2, 1.0)
RTOLS = ('1.0E-3', '3.0E-4', '1.0E-4', '1.0E-5', '1.0E-6')
ATOLS = ('1.0E-6', '1.0E-5', '1.0E-4', '3.0E-4', '1.0E-3')
INTEGRATORS = {'d': '', 'l': 'EXTR    1/'}


def run(build, family, t, rtol, atol, integ='d'):
    d = tempfile.mkdtemp(prefix='acls-', dir=work)
    FAMILIES[family]['make'](d, t, rtol, atol, INTEGRATORS[integ])
    listing, cpu = aas.run_programs(build, d)
    failed = 'INTEGRATION FAILED' in listing
    return aas.table(listing) + (cpu, failed)


def ignition_key(family):
    return 'IGNITION' + (', CRANK ANGLE (DEG)' if FAMILIES[family]['engine'] else ', TIME (S)')


def limit(pool, family):
    """The ignition limit of FAMILY in T (K), to 0.002 K, from converged runs."""
    return aas.bisect(pool, FAMILIES[family]['lo'], FAMILIES[family]['hi'], lambda t: not math.isnan(
        run(build, family, t, '1.0E-9', '1.0E-13')[0].get(ignition_key(family), [math.nan])[0]))


def main():
    global build, work
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('--before', default='')
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--only', default='')
    ap.add_argument('--offsets', default='')
    ap.add_argument('--rtols', default='')
    ap.add_argument('--atols', default='')
    ap.add_argument('--integrators', default='d,l')
    ap.add_argument('--limits', default='', help='FAMILY=K,... known limits (no bisection)')
    a = ap.parse_args()
    offsets = [float(x) for x in a.offsets.split(',')] if a.offsets else OFFSETS
    rtols = a.rtols.split(',') if a.rtols else RTOLS
    atols = a.atols.split(',') if a.atols else ATOLS
    integs = a.integrators.split(',')
    build = os.path.abspath(a.build)
    before = os.path.abspath(a.before) if a.before else ''
    work = tempfile.mkdtemp(prefix='answer-check-limit-')
    fams = [f for f in FAMILIES if not a.only or f in a.only.split(',')]
    known = dict((k, float(v)) for k, v in (x.split('=') for x in a.limits.split(',') if x))
    with cf.ThreadPoolExecutor(a.jobs) as pool:
        limits = {f: known[f] if f in known else limit(pool, f) for f in fams}
        for f in fams:
            print('# %s: ignition limit %.3f K (converged runs at RTOL 1e-9, ATOL 1e-13)' % (f, limits[f]), flush=True)
        cases = [(f, round(limits[f] + o, 3), r, at, i) for f in fams for o in offsets for r in rtols for at in atols
                 for i in integs]
        temps = sorted({(f, t) for f, t, _, _, _ in cases})
        ref = dict(zip(temps, pool.map(lambda c: run(build, c[0], c[1], '1.0E-9', '1.0E-13'), temps)))
        res = list(pool.map(lambda c: run(build, *c), cases))
        old = list(pool.map(lambda c: run(before, *c), cases)) if before else [None] * len(cases)
    shutil.rmtree(work, ignore_errors=True)
    print('%-7s %-9s %-1s %-7s %-7s %-8s %-8s %-6s %9s %9s %4s %7s %7s  %s' % (
        'family', 'T', 'I', 'RTOL', 'ATOL', 'check', 'before', 'run', 'err/bound', 'ref/bound', 'runs', 'cpu s',
        'before', 'worst row: this run / converged'))
    counts, largest, ref_largest, fails = {}, {}, {}, []
    for (f, t, rtol, atol, integ), (rows, verdict, runs, cpu, failed), o in zip(cases, res, old):
        crows, cverdict, _, _, _ = ref[(f, t)]
        w, where = aas.worst(rows, crows, 0)
        wr, _ = aas.worst(rows, crows, -1)
        state = 'wrong' if w > 1.0 else 'right'
        if cverdict != 'agrees':
            state = 'no ref'
        if failed:
            state = 'failed'
            fails.append('%s %.3f K %s RTOL %s ATOL %s' % (f, t, integ, rtol, atol))
        elif verdict == 'not made' or not rows:
            state = 'no check'
        engines = [('this', verdict, state, w, wr)]
        if o:
            orows, overdict, _, ocpu, ofailed = o
            ow, _ = aas.worst(orows, crows, 0)
            owr, _ = aas.worst(orows, crows, -1)
            ostate = state if state in ('no ref', 'no check', 'failed') else ('wrong' if ow > 1.0 else 'right')
            engines.append(('before', overdict, ostate, ow, owr))
        for engine, v, s, e, r in engines:
            counts[(engine, s, v)] = counts.get((engine, s, v), 0) + 1
            if s in ('right', 'wrong') and v == 'agrees':
                if e > largest.get(engine, (0.0, ''))[0]:
                    largest[engine] = (e, '%s %.3f K %s RTOL %s ATOL %s' % (f, t, integ, rtol, atol))
                if r > ref_largest.get(engine, (0.0, ''))[0]:
                    ref_largest[engine] = (r, '%s %.3f K %s RTOL %s ATOL %s' % (f, t, integ, rtol, atol))
        print('%-7s %-9.3f %-1s %-7s %-7s %-8s %-8s %-6s %9.2f %9.2f %4d %7.3f %7s  %s' % (
            f, t, integ, rtol, atol, verdict, o[1] if o else '', state, w, wr, runs + 1, cpu,
            '%.3f' % o[3] if o else '', where), flush=True)
    aas.summary(counts, largest, ref_largest)
    print('the verdicts had the check made its third run only where the first two differ by more than THETA of a')
    print('bound (as before; from the tables above, where every check at RTOL/100 made three runs):')
    print('  THETA  third runs  silent wrong  warned right  largest silent err/bound  largest ref/bound of a silent run')
    aas.theta_table([(rows, verdict, ref[(f, t)][:2]) for (f, t, _, _, _), (rows, verdict, _, _, failed) in
                     zip(cases, res) if not failed], (0.25, 0.5))
    print('runs that failed (MULTI-ZONE INTEGRATION FAILED): %d' % len(fails))
    for x in fails:
        print('  ' + x)


if __name__ == '__main__':
    main()
