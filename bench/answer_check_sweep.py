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
           V% 0.01, 0.02, 0.05, 0.1 at 300.4 to 314.8 K, RTOL 1e-3 and 1e-4
  wall     examples/h2-air-wall near its ignition limit (CHT1 1.87e5 to
           1.874e5, TEND 2e-2) with TSTA 0, 1e-3 and 1.9e-2 s, RTOL 1e-2
           to 1e-4; the two-zone example with TSTA 0 and 8.5e-5 s
  limit    examples/h2-air-engine-firing with H2 0.872 near its ignition
           limit (380.68 to 382.9 K; DASSL, RevSim, LIMEX), RTOL 1e-3 to
           1e-6; the motored example at RTOL 1e-2 to 1e-4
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

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ex = os.path.join(top, 'examples')


def line(k, v):
    return '%-8s=%10s ' % (k, v)


def make(d, example, options=None, cond=None, heat=None, zone2=None, data=None):
    """fort.2/4/9 of EXAMPLE in D: OPTIONS replaces the option line; COND and
    HEAT are KEY -> value of the CONDITIONS and HEATTRANS blocks (replaced
    or added), ZONE2 KEY -> value of the MULTIZONE block's reactor 2."""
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
        if l.startswith('END'):
            block = None
        for b in ('OPTIONS', 'CONDITIONS', 'HEATTRANS', 'MULTIZONE'):
            if l.startswith(b):
                block = b
        out.append(l)
    open(os.path.join(d, 'fort.2'), 'w').write('\n'.join(out))


def check_table(listing):
    """label -> (this run, tighter run), and the verdict."""
    rows, verdict, inside = {}, 'none', False
    for l in listing.split('\n'):
        if 'ANSWER CHECK - THE DATA SET RUN AGAIN' in l:
            inside, rows = True, {}
            continue
        if 'WARNING - ANSWER CHECK: THIS RUN' in l:
            verdict, inside = 'warns', False
        elif 'AGREES WITH IT WITHIN THE BOUNDS' in l:
            verdict, inside = 'agrees', False
        elif 'WARNING - ANSWER CHECK: NOT MADE' in l:
            verdict, inside = 'not made', False
        elif inside and len(l) > 64 and l[8:36].strip() and 'THIS RUN' not in l:
            val = lambda s: float('nan') if s.strip() == 'NONE' else float(s)
            rows[l[8:36].strip()] = (val(l[36:50]), val(l[50:64]))
    return rows, verdict


def run(case, programs=None):
    name, make_args, rtol = case
    programs = programs or build
    d = tempfile.mkdtemp(prefix='acs-', dir=work)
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
    return check_table(out)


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
    return out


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
        before = list(pool.map(lambda c: run(c, os.path.abspath(a.before))[1],
                               [(n, args, rtol) for s, n, args, rtol in cases])) if a.before else [''] * len(cases)
    shutil.rmtree(work, ignore_errors=True)
    counts = {}
    largest = {}  # row kind -> (largest error of a run without a warning, its case)
    print('%-7s %-24s %-7s %-8s %-8s %-6s %9s  %s' % ('set', 'case', 'RTOL', 'check', 'before', 'run', 'err/bound',
                                                      'worst row: this run / converged'))
    for (s, name, args, rtol), (rows, verdict), old in zip(cases, res, before):
        crow, cverdict = ref[reference_name(name)]
        worst, wrow = 0.0, ''
        for label, (mine, _) in rows.items():
            if label not in crow:
                continue
            e = error_over_bound(label, mine, crow[label][0])
            if e > worst:
                worst, wrow = e, '%s %s / %s' % (label, mine, crow[label][0])
        state = 'wrong' if worst > 1.0 else 'right'
        if cverdict != 'agrees':
            state = 'no ref'
        if verdict == 'not made' or not rows:
            state = 'no check'
        if state == 'right' and verdict == 'agrees':
            for label, (mine, _) in rows.items():
                if label in crow and not math.isnan(mine) and not math.isnan(crow[label][0]):
                    conv = crow[label][0]
                    kind = ('ignition (deg)' if '(DEG)' in label else 'ignition time (%)' if '(S)' in label
                            else 'peak pressure (%)' if 'PEAK P' in label else 'peak temperature (%)' if 'PEAK' in label
                            else 'end value (%)')
                    e = abs(mine - conv) if '(DEG)' in label else 100 * abs(mine / conv - 1)
                    if e > largest.get(kind, (0.0, ''))[0]:
                        largest[kind] = (e, '%s RTOL %s: %s %s / %s' % (name, rtol, label, mine, conv))
        key = (s, state, verdict)
        counts[key] = counts.get(key, 0) + 1
        if old:
            okey = ('before', s, state, old)
            counts[okey] = counts.get(okey, 0) + 1
        print('%-7s %-24s %-7s %-8s %-8s %-6s %9.2f  %s' % (s, name, rtol, verdict, old, state, worst, wrow))
    print()
    print('engine   set      run      check     runs')
    for key, n in sorted(counts.items(), key=lambda kv: (len(kv[0]), kv[0])):
        print('%-8s %-8s %-8s %-9s %4d' % ((('this',) + key if len(key) == 3 else key) + (n,)))
    for engine, keys in (('this', [k for k in counts if len(k) == 3]), ('before', [k[1:] for k in counts if len(k) == 4])):
        n = lambda k: counts[k] if engine == 'this' else counts[('before',) + k]
        if keys:
            silent = sum(n(k) for k in keys if k[1] == 'wrong' and k[2] == 'agrees')
            false = sum(n(k) for k in keys if k[1] == 'right' and k[2] == 'warns')
            print('%s engine: silent wrong runs: %d; warned right runs: %d' % (engine, silent, false))
    print()
    print('largest error of a run without a warning, from the converged run:')
    for kind, (e, where) in sorted(largest.items()):
        print('  %-22s %6.2f  %s' % (kind, e, where))


if __name__ == '__main__':
    main()
