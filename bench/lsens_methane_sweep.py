#!/usr/bin/env python3
"""lsens_methane_sweep.py BUILD [--only SET ...] [--jobs N]: lean GRI methane
with LSens. at tight sensitivity tolerances; which runs fail, what their
listings say, and whether the RTOS they name runs.

The case: examples/gri30-methane with CH4:O2:N2 = 1:4:15.04 (equivalence
ratio 0.5) at 20 bar and 900 K, constant pressure, adiabatic, TEND 0.5 s
(ignition at 0.30 s), NT 100, options TIGN 99, LSEN 1, TABL 1, DASSL, the
default ATOS (1e-9) and ATOL (1e-10) unless a set says otherwise.  One or
more reactions are marked (column 45 of the fort.4 line named below).  The
sets:

  defaults  every single marking at the default RTOS (1e-6), RTOL 1e-3 to
            1e-6: the RTOS values the floor lines name
  rtos7     every single marking at RTOS 1e-7, RTOL 1e-3 to 1e-6
  rtos8     every single marking at RTOS 1e-8, RTOL 1e-3 to 1e-6
  rtos9     every single marking at RTOS 1e-9, RTOL 1e-4
  pairs     pairs of markings at RTOS 1e-7, 1e-8 (RTOL 1e-3 and 1e-4) and
            1e-9 (RTOL 1e-4)
  loosened  the runs that failed at RTOS 1e-8 or 1e-9, again at RTOS 1e-7
            and with ATOS 1e-8

Each run prints its marking, tolerances, outcome (ok, or the code and time
of the failure), whether the listing names the sensitivities as the cause,
the RTOS its floor lines or its failure advice name, and the seconds.  BUILD
is a build folder with qelpre/qelpre and qelsim/qelsim.
"""
import argparse
import concurrent.futures as cf
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ex = os.path.join(top, 'examples', 'gri30-methane')

# fort.4 lines of the methane core: H + O2 (+M, N2) = HO2, H + O2 = O + OH,
# CH3 + O2 (both channels), OH/H/O + CH4, HO2 + CH3 (both channels), HO2 +
# HO2 (both), OH + OH (+M) = H2O2, OH + HO2, OH + H2O2, HO2 + CH2O, O2 +
# CH2O, HCO + O2, CH3 + H2O2, CH3 + CH3 (+M), H + CH3 (+M), HO2 + CO,
# H + CH2O (+M) = CH3O, OH + OH = O + H2O, H + HO2 (two channels).
SINGLES = [45, 40, 43, 198, 199, 135, 64, 16, 155, 156, 152, 153, 118, 122, 123, 158, 39, 213, 200, 201, 61,
           157, 72, 121, 53, 52]
PAIRS = [(45, 199), (198, 199), (135, 199), (155, 156), (40, 45), (152, 153), (118, 199)]
RTOLS = ['', '1.0E-4', '1.0E-5', '1.0E-6']


def line(k, v):
    return '%-8s=%10s ' % (k, v)


def make(d, marks, tol):
    os.makedirs(d, exist_ok=True)
    shutil.copy(os.path.join(ex, 'fort.9'), d)
    cfg = open(os.path.join(ex, 'fort.2')).read().replace('TIGN   99/MOLE     /', 'TIGN   99/LSEN    1/TABL    1/')
    cond = {'TEND': '0.5', 'NT': '100.', 'T': '900.', 'P': '20.', 'CH4': '1.0', 'O2': '4.0', 'N2': '15.04'}
    out = []
    for l in cfg.split('\n'):
        k = l[:8].strip()
        if k in cond and '=' in l[:10]:
            l = line(k, cond.pop(k))
        if l.startswith('END') and out and out[-1].startswith('N2'):
            out += [line(k, v) for k, v in tol.items() if v]
        out.append(l)
    open(os.path.join(d, 'fort.2'), 'w').write('\n'.join(out))
    mech = open(os.path.join(ex, 'fort.4')).read().split('\n')
    for m in marks:
        mech[m - 1] = mech[m - 1][:44] + '*' + mech[m - 1][45:]
    open(os.path.join(d, 'fort.4'), 'w').write('\n'.join(mech))


def run(args):
    build, marks, tol = args
    with tempfile.TemporaryDirectory() as d:
        make(d, marks, tol)
        subprocess.run([os.path.join(build, 'qelpre', 'qelpre')], cwd=d, stdin=subprocess.DEVNULL,
                       capture_output=True)
        t = time.time()
        with open(os.path.join(d, 'listing.txt'), 'w') as f:
            try:
                subprocess.run(['nice', os.path.join(build, 'qelsim', 'qelsim')], cwd=d, stdin=subprocess.DEVNULL,
                               stdout=f, stderr=subprocess.STDOUT, timeout=300)
            except subprocess.TimeoutExpired:
                pass
        secs = time.time() - t
        out = open(os.path.join(d, 'listing.txt'), errors='replace').read()
    code = re.search(r'INTEGRATION FAILED IN DATA SET NO.\s*\d+ AT T =\s*(\S+) S \(CODE\s*(-?\d+)\)', out)
    outcome = 'ok' if 'CONGRATULATION' in out else (
        'code %s at %s s' % (code.group(2), code.group(1)) if code else 'no end')
    named = sorted(set(re.findall(r'(?:; RTOS|AGAIN WITH RTOS|LOOSEN RTOS TO) *([0-9.]+E[-+][0-9]+)', out)))
    return marks, tol, outcome, 'SENSITIVITIES FAILED THE ERROR TEST' in out, named, secs


def tol(rtos='', rtol='', atos=''):
    return {'RTOS': rtos, 'ATOS': atos, 'RTOL': rtol}


def cases(name):
    if name == 'defaults':
        return [([m], tol(rtol=r)) for m in SINGLES for r in RTOLS]
    if name in ('rtos7', 'rtos8'):
        rtos = '1.0E-7' if name == 'rtos7' else '1.0E-8'
        return [([m], tol(rtos, r)) for m in SINGLES for r in RTOLS]
    if name == 'rtos9':
        return [([m], tol('1.0E-9', '1.0E-4')) for m in SINGLES]
    if name == 'pairs':
        return [(list(p), tol(rtos, r)) for p in PAIRS
                for rtos, r in (('1.0E-7', ''), ('1.0E-7', '1.0E-4'), ('1.0E-8', ''), ('1.0E-8', '1.0E-4'),
                                ('1.0E-9', '1.0E-4'))]
    if name == 'loosened':
        failed = [([156], '1.0E-8', ''), ([201], '1.0E-8', ''), ([201], '1.0E-8', '1.0E-4'),
                  ([201], '1.0E-8', '1.0E-6'), ([39], '1.0E-8', '1.0E-5'), ([199], '1.0E-9', '1.0E-4'),
                  ([201], '1.0E-9', '1.0E-4'), ([155, 156], '1.0E-8', ''), ([118, 199], '1.0E-8', '1.0E-4')]
        return [c for m, rtos, r in failed for c in ((m, tol('1.0E-7', r)), (m, tol(rtos, r, '1.0E-8')))]
    raise SystemExit('unknown set ' + name)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('build')
    ap.add_argument('--only', nargs='*', default=['defaults', 'rtos7', 'rtos8', 'rtos9', 'pairs', 'loosened'])
    ap.add_argument('--jobs', type=int, default=3)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    for name in a.only:
        todo = cases(name)
        print('== %s (%d runs)' % (name, len(todo)))
        print('%-10s %-8s %-8s %-8s %-26s %-5s %-18s %s' % ('lines', 'RTOS', 'RTOL', 'ATOS', 'outcome', 'sens', 'RTOS named',
                                                         'secs'))
        failed = 0
        with cf.ThreadPoolExecutor(a.jobs) as pool:
            for marks, t, outcome, sens, named, secs in pool.map(run, [(build, m, t) for m, t in todo]):
                failed += outcome != 'ok'
                print('%-10s %-8s %-8s %-8s %-26s %-5s %-18s %.1f' % (
                    '+'.join(map(str, marks)), t['RTOS'] or '1e-6', t['RTOL'] or '1e-3', t['ATOS'] or '1e-9', outcome,
                    'yes' if sens else '-', ' '.join(named) or '-', secs))
                sys.stdout.flush()
        print('%s: %d of %d runs failed' % (name, failed, len(todo)))


if __name__ == '__main__':
    main()
