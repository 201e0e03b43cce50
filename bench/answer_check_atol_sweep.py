#!/usr/bin/env python3
"""answer_check_atol_sweep.py BUILD [--before BUILD] [--jobs N] [--only FAMILY]:
the answer check of the zone models at loose ATOL, around ignition limits.

Each family is first bisected to its ignition limit in T (converged runs at
RTOL 1e-9 and ATOL 1e-13, to 0.002 K); then every temperature of OFFSETS from
the limit is run at RTOL 1e-2 to 1e-5 and ATOL 1e-6 to 1e-3, and each run's
table (THIS RUN) is compared with the converged run of its temperature, on
the check's own bounds: one degree of crank angle (2 % of the time from
t = 0 without the engine) for an ignition, 2 % for the peaks and end values,
an ignition in one run and none in the other is wrong.  A run is

  wrong   when a value is outside its bound from the converged run,
  right   otherwise; "err/bound" is its largest error over its bound;

"ref/bound" is the largest error, over its bound, of the run that the
check judged the run against (the last column of its table) from the
converged run; "runs" is how many runs the check made (2: a third one).
The script counts the silent wrong runs (no warning) and the warned right
ones, and gives the largest errors of the silent runs and of the check's
reference runs, and the processor time of every qelsim run.  With --before,
the runs are made with an earlier build too, whose verdicts and times
stand beside.  The families (examples/h2-air-engine-firing and
examples/h2-air-wall, made by bench/answer_check_sweep.py's make()):

  rich     the engine with a rich charge, H2:O2:N2 = 3:1:3.76, and a wall
           by Woschni's correlation for the compression stroke (Wall 2,
           S/V 200 1/m, TSURR 400 K)
  lean     the engine with H2 0.872 (the firing example near its limit)
  argon    the engine with H2:O2:AR = 1:1:3.76 and Wall 2 (TSURR 400 K)
  bomb     the wall example (CHT1 1.874e5) in T: an ignition time
"""
import argparse
import concurrent.futures as cf
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import answer_check_sweep as acs  # noqa: E402

FAMILIES = {
    'rich': dict(example='h2-air-engine-firing', options='MOLE     /ENGI    1/WALL    2/',
                 cond={'H2': '3.0'}, heat={'S/V': '2.0E+2', 'TSURR': '400.'}, lo=380.0, hi=420.0),
    'lean': dict(example='h2-air-engine-firing', options='MOLE     /ENGI    1/', cond={'H2': '0.872'},
                 lo=370.0, hi=400.0),
    'argon': dict(example='h2-air-engine-firing', options='MOLE     /ENGI    1/WALL    2/',
                  cond={'N2': '0.', 'AR': '3.76'}, heat={'S/V': '2.0E+2', 'TSURR': '400.'}, lo=250.0, hi=300.0),
    'bomb': dict(example='h2-air-wall', options='TIGN   99/MOLE     /WALL     /',
                 cond={'TEND': '2.0E-2'}, heat={'CHT1': '1.874E+5'}, lo=1000.0, hi=1100.0),
}
OFFSETS = (-0.1, -0.02, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0)
RTOLS = ('1.0E-2', '1.0E-3', '1.0E-4', '1.0E-5')
ATOLS = ('1.0E-6', '1.0E-5', '1.0E-4', '1.0E-3')


def table(listing):
    """label -> [values of the columns], the verdict, and the runs the check made."""
    rows, verdict, inside, runs = {}, 'none', False, 1
    for l in listing.split('\n'):
        if 'ANSWER CHECK - THE DATA SET RUN AGAIN' in l:
            inside, rows = True, {}
            continue
        if 'A THIRD TIME AT RTOL' in l:
            runs = 2
        if 'WARNING - ANSWER CHECK: NOT MADE' in l:
            verdict, inside = 'not made', False
        elif 'WARNING - ANSWER CHECK' in l:
            verdict, inside = 'warns', False
        elif 'AGREES WITH IT WITHIN THE BOUNDS' in l:
            verdict, inside = 'agrees', False
        elif inside and len(l) > 64 and l[8:36].strip() and 'THIS RUN' not in l and 'BOUND' not in l[36:]:
            vals = []
            for k in range(36, len(l) - 13, 14):
                f = l[k:k + 14].strip()
                if f == 'NONE':
                    vals.append(float('nan'))
                elif re.fullmatch(r'-?[0-9.]+(E[+-][0-9]+)?', f):
                    vals.append(float(f))
                else:
                    break
            rows[l[8:36].strip()] = vals
    return rows, verdict, runs


def run(build, family, t, rtol, atol):
    f = FAMILIES[family]
    d = tempfile.mkdtemp(prefix='acas-', dir=work)
    cond = dict(f['cond'], T='%.3f' % t, RTOL=rtol, ATOL=atol)
    acs.make(d, f['example'], options=f['options'], cond=cond, heat=f.get('heat'))
    listing, cpu = run_programs(build, d)
    return table(listing) + (cpu,)


def run_programs(build, d):
    """qelpre and qelsim of BUILD in D, which is removed after: qelsim's listing and processor time (s)."""
    cpu = 0.0
    for p in ('qelpre/qelpre', 'qelsim/qelsim'):
        with open(os.path.join(d, 'out.txt'), 'w') as out:
            proc = subprocess.Popen(['nice', '-n', '15', os.path.join(build, p)], cwd=d, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT)
            _, _, ru = os.wait4(proc.pid, 0)
            proc.returncode = 0
            cpu = ru.ru_utime + ru.ru_stime
    listing = open(os.path.join(d, 'out.txt'), errors='replace').read()
    shutil.rmtree(d)
    return listing, cpu


def over(label, a, b):
    """|a - b| over the check's bound for the row LABEL (inf: an ignition in one run only)."""
    if math.isnan(a) or math.isnan(b):
        return 0.0 if math.isnan(a) and math.isnan(b) else math.inf
    if '(DEG)' in label:
        return abs(a - b)
    return abs(a - b) / (0.02 * abs(b))  # times from t = 0, peaks and end values


THETAS = (0.25, 1.0 / 3.0, 0.5)


def simulated(rows, theta):
    """(agrees, column of the run judged against) of a check that makes its third run only where the first two
    differ by more than THETA of a bound; None where the table cannot tell (a check made at RTOL/10)."""
    n = min(len(v) for v in rows.values())
    if n < 2:
        return None
    d12 = max(over(k, v[0], v[1]) for k, v in rows.items())
    if n == 2:
        return (d12 <= 0.8, 1) if d12 <= theta else None
    if d12 <= theta:
        return True, 1
    d13 = max(over(k, v[0], v[2]) for k, v in rows.items())
    d23 = max(over(k, v[1], v[2]) for k, v in rows.items())
    return d13 <= 0.8 and d23 <= 0.5, 2


def worst(rows, ref, col):
    w, where = 0.0, ''
    for label, vals in rows.items():
        if label in ref and len(vals) > col:
            v = vals[col if col >= 0 else len(vals) - 1]
            e = over(label, v, ref[label][0])
            if e > w:
                w, where = e, '%s %s / %s' % (label, v, ref[label][0])
    return w, where


def summary(counts, largest, ref_largest):
    """The counts of runs by engine, state and verdict, and the largest errors of silent runs."""
    print()
    print('engine   run      check     runs')
    for key, n in sorted(counts.items()):
        print('%-8s %-8s %-9s %4d' % (key + (n,)))
    for engine in ('this', 'before'):
        keys = [k for k in counts if k[0] == engine]
        if keys:
            silent = sum(counts[k] for k in keys if k[1] == 'wrong' and k[2] == 'agrees')
            false = sum(counts[k] for k in keys if k[1] == 'right' and k[2] == 'warns')
            total = sum(counts[k] for k in keys)
            print('%s engine: %d runs; silent wrong runs: %d; warned right runs: %d' % (engine, total, silent, false))
    print()
    print('largest error of a run without a warning, from the converged run, over its bound:')
    for engine, (e, where) in sorted(largest.items()):
        print('  %-6s %6.2f  %s' % (engine, e, where))
    print('largest error of the run the check judged a silent run against, from the converged run, over its bound:')
    for engine, (e, where) in sorted(ref_largest.items()):
        print('  %-6s %6.2f  %s' % (engine, e, where))
    print()


def theta_table(checks, thetas=THETAS):
    """The verdicts had the check made its third run only past THETA of a bound: CHECKS holds, for every run,
    its rows, its verdict and the (rows, verdict) of its converged run."""
    for theta in thetas:
        n3 = sw = wr = 0
        big = ref_big = 0.0
        for rows, verdict, (crows, cverdict) in checks:
            if cverdict != 'agrees' or verdict not in ('agrees', 'warns') or not rows:
                continue
            v = simulated(rows, theta)
            if v is None:
                continue
            agrees, col = v
            n3 += col == 2
            w, _ = worst(rows, crows, 0)
            r, _ = worst({k: x[:col + 1] for k, x in rows.items()}, crows, -1)
            if agrees:
                sw += w > 1.0
                big = max(big, w)
                ref_big = max(ref_big, r)
            else:
                wr += w <= 1.0
        print('  %5.2f  %10d  %12d  %12d  %24.2f  %33.2f' % (theta, n3, sw, wr, big, ref_big))


def bisect(pool, lo, hi, fires):
    """The lowest temperature in [LO, HI], to 0.002 K, at which FIRES(T) (a converged run ignites)."""
    while hi - lo > 0.002:
        ts = [lo + (hi - lo) * k / 4.0 for k in (1, 2, 3)]
        for t, fire in zip(ts, list(pool.map(fires, ts))):
            if fire:
                hi = t
                break
            lo = t
    return round(hi, 3)


def limit(pool, family):
    """The ignition limit of FAMILY in T (K): the lowest temperature, to 0.002 K, whose converged run ignites."""
    key = 'IGNITION' + (', TIME (S)' if family == 'bomb' else ', CRANK ANGLE (DEG)')
    return bisect(pool, FAMILIES[family]['lo'], FAMILIES[family]['hi'],
                  lambda t: not math.isnan(run(build, family, t, '1.0E-9', '1.0E-13')[0][key][0]))


def main():
    global build, work
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('--before', default='')
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--only', default='')
    ap.add_argument('--offsets', default='', help='offsets from the limit (K), comma-separated')
    ap.add_argument('--rtols', default='')
    ap.add_argument('--atols', default='')
    a = ap.parse_args()
    offsets = [float(x) for x in a.offsets.split(',')] if a.offsets else OFFSETS
    rtols = a.rtols.split(',') if a.rtols else RTOLS
    atols = a.atols.split(',') if a.atols else ATOLS
    build = os.path.abspath(a.build)
    before = os.path.abspath(a.before) if a.before else ''
    work = tempfile.mkdtemp(prefix='answer-check-atol-')
    fams = [f for f in FAMILIES if not a.only or f in a.only.split(',')]
    with cf.ThreadPoolExecutor(a.jobs) as pool:
        limits = {f: limit(pool, f) for f in fams}
        cases = [(f, round(limits[f] + o, 3), r, at) for f in fams for o in offsets for r in rtols for at in atols]
        temps = sorted({(f, t) for f, t, _, _ in cases})
        ref = dict(zip(temps, pool.map(lambda c: run(build, c[0], c[1], '1.0E-9', '1.0E-13'), temps)))
        res = list(pool.map(lambda c: run(build, *c), cases))
        old = list(pool.map(lambda c: run(before, *c), cases)) if before else [None] * len(cases)
    shutil.rmtree(work, ignore_errors=True)
    for f in fams:
        print('# %s: ignition limit %.3f K (converged runs at RTOL 1e-9, ATOL 1e-13)' % (f, limits[f]))
    print('%-6s %-9s %-7s %-7s %-8s %-8s %-6s %9s %9s %4s %7s %7s  %s' % (
        'family', 'T', 'RTOL', 'ATOL', 'check', 'before', 'run', 'err/bound', 'ref/bound', 'runs', 'cpu s',
        'before', 'worst row: this run / converged'))
    counts, largest, ref_largest, cost = {}, {}, {}, {}
    for (f, t, rtol, atol), (rows, verdict, runs, cpu), o in zip(cases, res, old):
        crows, cverdict, _, _ = ref[(f, t)]
        w, where = worst(rows, crows, 0)
        wr, _ = worst(rows, crows, -1)
        state = 'wrong' if w > 1.0 else 'right'
        if cverdict != 'agrees':
            state = 'no ref'
        if verdict == 'not made' or not rows:
            state = 'no check'
        engines = [('this', verdict, state, wr)]
        if o:
            orows, overdict, _, ocpu = o
            ow, _ = worst(orows, crows, 0)
            owr, _ = worst(orows, crows, -1)
            ostate = state if state in ('no ref', 'no check') else ('wrong' if ow > 1.0 else 'right')
            engines.append(('before', overdict, ostate, owr))
        for engine, v, s, r in engines:
            counts[(engine, s, v)] = counts.get((engine, s, v), 0) + 1
            if s in ('right', 'wrong') and v == 'agrees':
                k = engine
                if w > largest.get(k, (0.0, ''))[0] and engine == 'this':
                    largest[k] = (w, '%s %.3f K RTOL %s ATOL %s: %s' % (f, t, rtol, atol, where))
                if r > ref_largest.get(k, (0.0, ''))[0]:
                    ref_largest[k] = (r, '%s %.3f K RTOL %s ATOL %s' % (f, t, rtol, atol))
        if o:
            ow, _ = worst(o[0], crows, 0)
            if o[1] == 'agrees' and state in ('right', 'wrong') and ow > largest.get('before', (0.0, ''))[0]:
                largest['before'] = (ow, '%s %.3f K RTOL %s ATOL %s' % (f, t, rtol, atol))
            cost.setdefault(runs, []).append(cpu / max(o[3], 1e-3))
        print('%-6s %-9.3f %-7s %-7s %-8s %-8s %-6s %9.2f %9.2f %4d %7.3f %7s  %s' % (
            f, t, rtol, atol, verdict, o[1] if o else '', state, w, wr, runs + 1, cpu,
            '%.3f' % o[3] if o else '', where))
    summary(counts, largest, ref_largest)
    print('the verdicts of this engine had it made the third run only where the first two differ by more than')
    print('THETA of a bound (from the tables above; THETA at or above the share this engine takes):')
    print('  THETA  third runs  silent wrong  warned right  largest silent err/bound  largest ref/bound of a silent run')
    theta_table([(rows, verdict, ref[(f, t)][:2]) for (f, t, _, _), (rows, verdict, _, _) in zip(cases, res)])
    if cost:
        print('processor time of qelsim, this engine over the one before (median, largest), by the runs of the check:')
        for runs, rs in sorted(cost.items()):
            rs = sorted(rs)
            print('  %d run(s): %4d cases, median %.2f, largest %.2f' % (runs, len(rs), rs[len(rs) // 2], rs[-1]))


if __name__ == '__main__':
    main()
