#!/usr/bin/env python3
"""answer_check_sweep.py BUILD [--only SET] [--jobs N]: the answer check of
the zone models against converged runs.

Every case is run at the tolerance of its row and at RTOL 1e-8 (the
converged run, whose own check at 1e-10 must agree).  The values of the
check's table (THIS RUN column) of the two runs are compared with the
check's own bounds: one degree of crank angle (2 % of the time from t = 0
without the engine) for every ignition, 2 % for the peaks and end values,
an ignition in one run and none in the other is wrong.  A run is

  wrong   when a value is outside its bound from the converged run,
  right   otherwise; "err/bound" is its largest error over its bound.

and the script counts the silent wrong runs (no warning) and the warned
right ones, which should both be none, and prints every run.  BUILD is a
build folder with qelpre/qelpre and qelsim/qelsim.  The sets:

  endgas   examples/tutorial/3-engine with a small cold end-gas zone 2:
           V% 0.01, 0.02, 0.05, 0.1 at 300.4 to 314.8 K, RTOL 1e-3 and 1e-4;
           V% 0.15 at 312 to 316 K, RTOL 1e-2 to 1e-5, and at 313.5 to
           315 K (its ignition about a degree off at RTOL 1e-4), RTOL 1e-4
           and 3e-4
  zones    the same engine with 3 and 10 zones: end gases of 2 to 5 % at
           306 to 312 K beside a hot zone, DASSL and LIMEX, RTOL 1e-2 to 1e-5
  wall     examples/h2-air-wall near its ignition limit (CHT1 1.87e5 to
           1.874e5, TEND 2e-2) with TSTA 0, 1e-3 and 1.9e-2 s, RTOL 1e-2
           to 1e-4; the two-zone example with TSTA 0 and 8.5e-5 s
  bomb     the wall example further from its limit (CHT1 1.5e5 to 1.86e5)
           and the two-zone example with a hot spot of 2 to 10 % and a wall
           (CHT1 1e5), DASSL and LIMEX, RTOL 1e-2 to 1e-6; the wall example
           at CHT1 1.8e5 to 1.87e5, RTOL 1e-2 and 5e-3
  limit    examples/h2-air-engine-firing with H2 0.872 near its ignition
           limit (380.68 to 382.9 K; DASSL, RevSim, LIMEX), RTOL 1e-3 to
           1e-6; the motored example at RTOL 1e-2 to 1e-4
  gri      stoichiometric GRI-Mech 3.0 methane-air (examples/gri30-methane)
           in the engine of examples/h2-air-engine-firing at 2000 and 4000
           1/min from 450 to 500 K, one zone and two (a hot zone of 10 %),
           DASSL and LIMEX, RTOL 1e-2 to 1e-6; one zone at 4000 1/min from
           460 to 520 K, RTOL 1e-2 and 3e-3

Besides the runs, the script states for the rows of runs without a
warning where the run and the check's run differ by more than a third of
the bound the largest ratio of the check's run's own error (from the
converged run) to that difference: the share of the bound that the check
leaves to it must cover this ratio.  With --before, the runs are made with
an earlier engine too, whose verdicts and errors are counted apart.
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
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ex = os.path.join(top, 'examples')


def line(k, v):
    return '%-8s=%10s ' % (k, v)


def make(d, example, options=None, cond=None, heat=None, zone2=None, data=None, zones=None, gri=None):
    """fort.2/4/9 of EXAMPLE in D: OPTIONS replaces the option line; COND and
    HEAT are KEY -> value of the CONDITIONS and HEATTRANS blocks (replaced
    or added, a HEATTRANS block added where the example has none), ZONE2
    KEY -> value of the MULTIZONE block's reactor 2; ZONES, a list of
    (V%, T) of reactors 2, 3, ..., replaces the MULTIZONE block (or is
    added as one where the example has none); GRI, an
    engine speed, makes the charge stoichiometric GRI-Mech 3.0 methane-air."""
    if gri:
        return make_gri(d, example, options, cond, zones, gri)
    os.makedirs(d, exist_ok=True)
    src = os.path.join(ex, data or example)
    for f in ('fort.4', 'fort.9'):
        shutil.copy(os.path.join(src, f), d)
    out, block = [], None
    cond, heat, zone2 = dict(cond or {}), dict(heat or {}), dict(zone2 or {})
    for l in open(os.path.join(ex, example, 'fort.2')).read().split('\n'):
        key = l[:8].strip()
        if block == 'OPTIONS' and options and not l.startswith('END'):
            out.append(options)
            continue
        if block == 'CONDITIONS':
            if key in cond:
                continue
            if l.startswith('END'):
                out += [line(k, v) for k, v in cond.items()]
        if block == 'HEATTRANS' and key in heat:
            l = line(key, heat[key])
        if block == 'MULTIZONE' and key in zone2:
            l = line(key, zone2[key])
        if block == 'MULTIZONE' and zones is not None:
            if l.startswith('END'):
                out += zone_lines(zones)
            else:
                continue
        if l.startswith('END'):
            block = None
        for b in ('OPTIONS', 'CONDITIONS', 'HEATTRANS', 'MULTIZONE'):
            if l.startswith(b):
                block = b
        out.append(l)
    text = '\n'.join(out)
    if zones and 'MULTIZONE' not in text:
        text = text.rstrip('\n') + '\nMULTIZONE\n' + '\n'.join(zone_lines(zones)) + '\nEND\n'
    if heat and 'HEATTRANS' not in text:
        text = text.rstrip('\n') + '\nHEATTRANS\n' + '\n'.join(line(k, v) for k, v in heat.items()) + '\nEND\n'
    open(os.path.join(d, 'fort.2'), 'w').write(text)


def zone_lines(zones):
    out = []
    for k, (vp, t) in enumerate(zones):
        out += ['REACTOR %3d' % (k + 2), line('V%', vp), line('T', t)]
    return out


def make_gri(d, example, options, cond, zones, speed):
    """The engine of EXAMPLE with the species, mechanism and data of
    examples/gri30-methane and a stoichiometric methane-air charge."""
    os.makedirs(d, exist_ok=True)
    for f in ('fort.4', 'fort.9'):
        shutil.copy(os.path.join(ex, 'gri30-methane', f), d)
    species = open(os.path.join(ex, 'gri30-methane', 'fort.2')).read().split('SPECIES\n')[1].split('END\n')[0]
    src = open(os.path.join(ex, example, 'fort.2')).read()
    engine = src[src.index('ENGINESIMULATION'):]
    engine = engine[:engine.index('\nEND') + 5].replace('ENGINE-SPEED       2.0E+03', 'ENGINE-SPEED       ' + speed)
    c = {'TSTA': '0.', 'TEND': '2.0E-2', 'NT': '20.', 'T': '500.', 'P': '1.01325', 'V': '1.0',
         'CH4': '1.0', 'O2': '2.0', 'N2': '7.52'}
    c.update(cond or {})
    text = (src[:src.index('OPTIONS')] + 'OPTIONS\n' + options + '\nEND\nSPECIES\n' + species + 'END\nCONDITIONS\n'
            + '\n'.join(line(k, v) for k, v in c.items()) + '\nEND\n' + engine)
    if zones:
        text += 'MULTIZONE\n' + '\n'.join(zone_lines(zones)) + '\nEND\n'
    open(os.path.join(d, 'fort.2'), 'w').write(text)


def check_table(listing):
    """label -> (this run, tighter run), the verdict and the RTOL of the check's run."""
    rows, verdict, inside, rtol = {}, 'none', False, ''
    for l in listing.split('\n'):
        if 'ANSWER CHECK - THE DATA SET RUN AGAIN' in l:
            inside, rows = True, {}
            rtol = re.search(r'AT RTOL *([0-9.E+-]+)', l).group(1)
            continue
        if 'WARNING - ANSWER CHECK: THIS RUN' in l:
            verdict, inside = 'warns', False
        elif 'AGREES WITH IT WITHIN THE BOUNDS' in l:
            verdict, inside = 'agrees', False
        elif 'WARNING - ANSWER CHECK: NOT MADE' in l:
            verdict, inside = 'not made', False
        elif (inside and len(l) > 64 and l[8:36].strip() and 'THIS RUN' not in l
              and re.fullmatch(r' *(NONE|-?[0-9.]+(E[+-][0-9]+)?)', l[36:50])):
            val = lambda s: float('nan') if s.strip() == 'NONE' else float(s)
            # With a third run, its column (the run this one is judged
            # against) follows that of the second.
            third = re.fullmatch(r' *(NONE|-?[0-9.]+(E[+-][0-9]+)?)', l[64:78])
            rows[l[8:36].strip()] = (val(l[36:50]), val(l[64:78] if third else l[50:64]))
        if 'A THIRD TIME AT RTOL' in l:
            rtol = re.search(r'A THIRD TIME AT RTOL *([0-9.E+-]+)', l).group(1)
    return rows, verdict, rtol


def run(case, programs=None):
    name, make_args, rtol = case
    programs = programs or build
    d = tempfile.mkdtemp(prefix='acs-', dir=work)
    t0 = time.time()
    args = dict(make_args)
    args['cond'] = dict(args.get('cond') or {})
    args['cond']['RTOL'] = rtol
    make(d, **args)
    out = ''
    for p in ('qelpre/qelpre', 'qelsim/qelsim'):
        r = subprocess.run([os.path.join(programs, p)], cwd=d, stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, errors='replace', timeout=900)
        out = r.stdout
    shutil.rmtree(d)
    return check_table(out) + (time.time() - t0,)


def error_over_bound(label, a, b):
    """|a - b| over the check's bound for the row LABEL (inf: an ignition in one run only)."""
    if math.isnan(a) or math.isnan(b):
        return 0.0 if math.isnan(a) and math.isnan(b) else math.inf
    if '(DEG)' in label:
        return abs(a - b) / 1.0
    return abs(a - b) / (0.02 * abs(b))  # times from t = 0, peaks and end values


def reference_name(name):
    return name.replace('LIMEX', 'DASSL')


def sets():
    out = []
    tutorial = 'tutorial/3-engine'
    for vp in ('0.01', '0.02', '0.05', '0.1'):
        # 300.4 to 314.8 K in steps of 1.8 K, and 306 to 311 K (where the end
        # gas reaches its ignition near the end of the run) in steps of 0.5 K
        temps = sorted({round(300.4 + 1.8 * k, 1) for k in range(9)} | {306.0 + 0.5 * k for k in range(11)})
        for tk in temps:
            t = '%.1f' % tk
            for rtol in ('1.0E-3', '1.0E-4'):
                out.append(('endgas', 'V%% %s T %s' % (vp, t),
                            dict(example=tutorial, zone2={'V%': vp, 'T': t}, data='h2-air'), rtol))
    wall = 'TIGN   99/MOLE     /WALL     /'
    for cht in ('1.870E+5', '1.872E+5', '1.874E+5'):
        for tsta in ('0.', '1.0E-3', '1.9E-2'):
            for rtol in ('1.0E-2', '3.0E-3', '1.0E-3', '1.0E-4'):
                out.append(('wall', 'CHT1 %s TSTA %s' % (cht, tsta),
                            dict(example='h2-air-wall', options=wall, cond={'TSTA': tsta, 'TEND': '2.0E-2'},
                                 heat={'CHT1': cht}), rtol))
    for tsta in ('0.', '8.5E-5'):
        for rtol in ('1.0E-2', '1.0E-3', '1.0E-4'):
            out.append(('wall', 'two zones TSTA %s' % tsta,
                        dict(example='h2-air-multizone', cond={'TSTA': tsta}), rtol))
    for opt, what in (('MOLE     /ENGI    1/', 'DASSL'), ('MOLE     /ENGI    1/REVS     /', 'RevSim'),
                      ('MOLE     /ENGI    1/EXTR    1/', 'LIMEX')):
        for t in ('380.68', '380.685', '380.70', '380.75', '380.80', '381.', '381.5', '382.', '382.90'):
            for rtol in ('1.0E-3', '1.0E-4', '1.0E-5', '1.0E-6'):
                out.append(('limit', '%s %s K' % (what, t),
                            dict(example='h2-air-engine-firing', options=opt, cond={'T': t, 'H2': '0.872'}), rtol))
    for rtol in ('1.0E-2', '5.0E-3', '2.0E-3', '1.0E-3', '1.0E-4'):
        out.append(('limit', 'motored', dict(example='h2-air-engine-motored'), rtol))
    for opt, what in (('MOLE     /ENGI    1/', 'DASSL'), ('MOLE     /ENGI    1/EXTR    1/', 'LIMEX')):
        for t in ('380.68', '380.70', '380.75', '381.', '382.', '382.90'):
            out.append(('limit', '%s %s K' % (what, t),
                        dict(example='h2-air-engine-firing', options=opt, cond={'T': t, 'H2': '0.872'}), '1.0E-2'))
    rtols = ('1.0E-2', '1.0E-3', '1.0E-4', '1.0E-5')
    # A larger end gas near the limit of its autoignition.
    for k in range(12):
        t = '%.2f' % (312.0 + 0.37 * k)
        for rtol in rtols:
            out.append(('endgas', 'V% 0.15 T ' + t, dict(example=tutorial, zone2={'V%': '0.15', 'T': t}, data='h2-air'),
                        rtol))
    # Near the bound: end gases whose ignition lies about a degree from the
    # converged one at RTOL 1e-4.
    for k in range(31):
        t = '%.2f' % (313.5 + 0.05 * k)
        for rtol in ('1.0E-4', '3.0E-4'):
            out.append(('endgas', 'V% 0.15 T ' + t, dict(example=tutorial, zone2={'V%': '0.15', 'T': t}, data='h2-air'),
                        rtol))
    # Three and ten zones: a hot zone of 10 % at 450 K and cold end gases.
    for opt, what in (('MOLE     /ENGI    1/MULZ    3/', 'DASSL'), ('MOLE     /ENGI    1/MULZ    3/EXTR    1/', 'LIMEX')):
        for vp in ('0.02', '0.05'):
            for t in range(306, 313):
                for rtol in rtols:
                    out.append(('zones', '3 %s V%% %s T %d' % (what, vp, t),
                                dict(example=tutorial, options=opt, zones=[('0.1', '450.'), (vp, '%d.' % t)],
                                     data='h2-air'), rtol))
    for opt, what in (('MOLE     /ENGI    1/MULZ   10/', 'DASSL'), ('MOLE     /ENGI    1/MULZ   10/EXTR    1/', 'LIMEX')):
        for t0 in (303, 305, 307):
            for rtol in rtols:
                out.append(('zones', '10 %s T %d-%d' % (what, t0, t0 + 7),
                            dict(example=tutorial, options=opt,
                                 zones=[('0.1', '450.')] + [('0.02', '%d.' % (t0 + k)) for k in range(8)], data='h2-air'),
                            rtol))
    rtols = ('1.0E-2', '1.0E-3', '1.0E-4', '1.0E-5', '1.0E-6')
    # Bombs with a wall: the wall example further from its limit, and the
    # two-zone example with a hot spot.
    for opt, what in (('TIGN   99/MOLE     /WALL     /', 'DASSL'), ('TIGN   99/MOLE     /WALL     /EXTR    1/', 'LIMEX')):
        for cht in ('1.5E+5', '1.7E+5', '1.8E+5', '1.85E+5', '1.86E+5'):
            for rtol in rtols:
                out.append(('bomb', '%s CHT1 %s' % (what, cht),
                            dict(example='h2-air-wall', options=opt, cond={'TEND': '1.0E-2'}, heat={'CHT1': cht}), rtol))
    for opt, what in (('TIGN   99/MOLE     /WALL     /', 'DASSL'), ('TIGN   99/MOLE     /WALL     /EXTR    1/', 'LIMEX')):
        for k in range(15):
            cht = '%.3fE+5' % (1.80 + 0.005 * k)
            for rtol in ('1.0E-2', '5.0E-3'):
                out.append(('bomb', '%s CHT1 %s' % (what, cht),
                            dict(example='h2-air-wall', options=opt, cond={'TEND': '1.0E-2'}, heat={'CHT1': cht}), rtol))
    for opt, what in (('MOLE     /MULZ    2/WALL     /', 'DASSL'), ('MOLE     /MULZ    2/WALL     /EXTR    1/', 'LIMEX')):
        for vp in ('0.02', '0.05', '0.1'):
            for t in ('1050.', '1100.', '1150.'):
                for rtol in rtols:
                    out.append(('bomb', '%s spot %s %s' % (what, vp, t),
                                dict(example='h2-air-multizone', options=opt, cond={'T': '950.', 'TEND': '2.0E-3'},
                                     heat={'S/V': '2.0E+2', 'TSURR': '300.', 'CHT1': '1.0E+5'},
                                     zone2={'V%': vp, 'T': t}), rtol))
    # GRI-Mech 3.0 methane in the engine, one zone and two.
    for opt, what in (('MOLE     /ENGI    1/', 'DASSL'), ('MOLE     /ENGI    1/EXTR    1/', 'LIMEX')):
        for speed in ('2.0E+03', '4.0E+03'):
            for t in ('450.', '500.'):
                for zones in ([], [('0.1', '%d.' % (int(float(t)) + 50))]):
                    o = opt.replace('ENGI    1/', 'ENGI    1/MULZ    2/') if zones else opt
                    for rtol in rtols:
                        out.append(('gri', '%s %s %s %d' % (what, speed, t, 1 + len(zones)),
                                    dict(example='h2-air-engine-firing', options=o, cond={'T': t}, zones=zones,
                                         gri=speed), rtol))
    for opt, what in (('MOLE     /ENGI    1/', 'DASSL'), ('MOLE     /ENGI    1/EXTR    1/', 'LIMEX')):
        for t in ('460.', '470.', '480.', '490.', '510.', '520.'):
            for rtol in ('1.0E-2', '3.0E-3'):
                out.append(('gri', '%s 4.0E+03 %s 1' % (what, t),
                            dict(example='h2-air-engine-firing', options=opt, cond={'T': t}, zones=[], gri='4.0E+03'),
                            rtol))
    return out


def kind_of(label):
    return ('ignition (deg)' if '(DEG)' in label else 'ignition time (%)' if '(S)' in label
            else 'peak pressure (%)' if 'PEAK P' in label else 'peak temperature (%)' if 'PEAK' in label
            else 'end value (%)')


def main():
    global build, work
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('--only', default='')
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--before', default='', help='a build of an earlier engine: its verdicts in a column of their own')
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    work = tempfile.mkdtemp(prefix='answer-check-sweep-')
    cases = [c for c in sets() if not a.only or c[0] in a.only.split(',')]
    # The converged run of a case: DASSL for the LIMEX runs too (LIMEX
    # stops after its 4000 steps at RTOL 1e-8).
    refs = {}
    for s, name, args, rtol in cases:
        refs.setdefault(reference_name(name), dict(args, options=args.get('options', '').replace('EXTR    1/', '')))
    with cf.ThreadPoolExecutor(a.jobs) as pool:
        ref = dict(zip(refs, pool.map(run, [(n, args, '1.0E-8') for n, args in refs.items()])))
        res = list(pool.map(run, [(n, args, rtol) for s, n, args, rtol in cases]))
        before = list(pool.map(lambda c: run(c, os.path.abspath(a.before)),
                               [(n, args, rtol) for s, n, args, rtol in cases])) if a.before else [None] * len(cases)
    shutil.rmtree(work, ignore_errors=True)
    counts = {}
    largest = {}  # (engine, row kind) -> (largest error of a run without a warning, its case)
    ratio = {}    # RTOL of the run over that of the check's run -> (largest ratio, its case)
    def judge(rows, crow):
        worst, wrow = 0.0, ''
        for label, (mine, _) in rows.items():
            if label not in crow:
                continue
            e = error_over_bound(label, mine, crow[label][0])
            if e > worst:
                worst, wrow = e, '%s %s / %s' % (label, mine, crow[label][0])
        return worst, wrow
    print('%-7s %-26s %-7s %-8s %-8s %-6s %9s %9s  %s' % ('set', 'case', 'RTOL', 'check', 'before', 'run', 'err/bound',
                                                           'before', 'worst row: this run / converged'))
    for (s, name, args, rtol), (rows, verdict, crtol, secs), old in zip(cases, res, before):
        crow, cverdict, _, _ = ref[reference_name(name)]
        worst, wrow = judge(rows, crow)
        state = 'wrong' if worst > 1.0 else 'right'
        if cverdict != 'agrees':
            state = 'no ref'
        if verdict == 'not made' or not rows:
            state = 'no check'
        engines = [('this', rows, verdict, state)]
        oworst = ''
        if old:
            orows, overdict = old[0], old[1]
            ow, _ = judge(orows, crow)
            ostate = 'wrong' if ow > 1.0 else 'right'
            if cverdict != 'agrees':
                ostate = 'no ref'
            if overdict == 'not made' or not orows:
                ostate = 'no check'
            engines.append(('before', orows, overdict, ostate))
            oworst = '%9.2f' % ow
        for engine, erows, everdict, estate in engines:
            key = (engine, s, estate, everdict)
            counts[key] = counts.get(key, 0) + 1
            if estate != 'right' and estate != 'wrong' or everdict != 'agrees':
                continue
            for label, (mine, _) in erows.items():
                if label in crow and not math.isnan(mine) and not math.isnan(crow[label][0]):
                    conv = crow[label][0]
                    e = abs(mine - conv) if '(DEG)' in label else 100 * abs(mine / conv - 1)
                    k = (engine, kind_of(label))
                    if e > largest.get(k, (0.0, ''))[0]:
                        largest[k] = (e, '%s RTOL %s: %s %s / %s' % (name, rtol, label, mine, conv))
        # The check's run's own error against the difference of the two
        # runs, over the runs that the check passes (in either engine).
        for engine, erows, everdict, estate, ertol in [e + (r,) for e, r in zip(engines, [crtol, old[2] if old else ''])]:
            if estate not in ('right', 'wrong') or everdict != 'agrees':
                continue
            for label, (mine, tight) in erows.items():
                if label not in crow or any(math.isnan(x) for x in (mine, tight, crow[label][0])):
                    continue
                d = abs(mine - tight) / (1.0 if '(DEG)' in label else 0.02 * abs(crow[label][0]))
                et = error_over_bound(label, tight, crow[label][0])
                if d > 1.0 / 3.0:
                    f = (engine, '%.0f' % (float(rtol) / float(ertol)))
                    if et / d > ratio.get(f, (0.0, ''))[0]:
                        ratio[f] = (et / d, '%s RTOL %s: %s %s / %s / %s' % (name, rtol, label, mine, tight,
                                                                              crow[label][0]))
        print('%-7s %-26s %-7s %-8s %-8s %-6s %9.2f %9s  %s' % (s, name, rtol, verdict, old[1] if old else '', state,
                                                                 worst, oworst, wrow))
    print()
    print('engine   set      run      check     runs')
    for key, n in sorted(counts.items()):
        print('%-8s %-8s %-8s %-9s %4d' % (key + (n,)))
    for engine in ('this', 'before'):
        keys = [k for k in counts if k[0] == engine]
        if keys:
            silent = sum(counts[k] for k in keys if k[2] == 'wrong' and k[3] == 'agrees')
            false = sum(counts[k] for k in keys if k[2] == 'right' and k[3] == 'warns')
            total = sum(counts[k] for k in keys)
            print('%s engine: %d runs; silent wrong runs: %d; warned right runs: %d' % (engine, total, silent, false))
    print()
    print('largest error of a run without a warning, from the converged run:')
    for (engine, kind), (e, where) in sorted(largest.items()):
        print('  %-6s %-22s %6.2f  %s' % (engine, kind, e, where))
    print()
    print('runs without a warning: largest error of the check\'s run (from the converged run) over its difference')
    print('from the run, where that difference is more than a third of the bound (by engine and the ratio of the')
    print('two RTOLs; this run / check\'s run / converged):')
    for (engine, f), (r, where) in sorted(ratio.items()):
        print('  %-6s RTOL/%-4s %6.3f  %s' % (engine, f, r, where))


if __name__ == '__main__':
    main()
