#!/usr/bin/env python3
"""sensitivity_check_cost.py BUILD STATS [--jobs N] [--only NAME ...]: the
cost of the check of the sensitivity tables (the data set run again, quietly,
at tolerances ten times tighter) on GRI methane cases beyond the bench's
gri20 (bench/sensitivity_cost.sh): the example examples/gri30-methane
(stoichiometric, 1 atm, 1400 K, to 10 ms, 100 rows) with LSens. of three
reversible reactions (fort.4 lines 45, 135 and 198: H + O2 = O + OH, OH +
CH4 = CH3 + H2O, CH3 + O2 = O + CH3O; six parameters) and Tables 2, lean
(CH4 0.5) and rich (CH4 2.0) at 1 atm, stoichiometric at 10 bar and 1200 K
(lines 45 and 156), and lean at 1 bar with RTOS 1e-11 and ATOS 1e-16 (lines
45 and 156), at the RTOS each names.

BUILD: a build folder with qelpre (BUILD/qelpre/qelpre); STATS: the
statistics driver bench/qelsim_stats.cpp linked against the engine to
measure (bench/engines.sh, build_engine).  Per case: the steps and the
evaluations of the equations of the run and of its check (the driver's
steps=, fcn= and floorcheck=STEPS/EVALUATIONS), the check's evaluations
over the run's, how the check ended (the listing's SENSITIVITY CHECK line,
or the reason it stopped), and the processor seconds of the whole program.
Run with nice -n 15 and at most --jobs processes at a time (default 3):
the machine is shared.  Results of one run: bench/sensitivity_check_cost.txt.
"""
import argparse
import concurrent.futures as cf
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sens_truth as st  # noqa: E402

M3 = [45, 135, 198]
M2 = [45, 156]
# name: (conditions, marked lines, TEND, NT, tolerances, RTOS values)
CASES = {
    'example': ({}, M3, None, '100.', {}, ['default', '1.0E-7', '1.0E-8', '1.0E-9']),
    'example-lean': ({'CH4': '0.5'}, M3, None, '100.', {}, ['default', '1.0E-7', '1.0E-8', '1.0E-9']),
    'example-rich': ({'CH4': '2.0'}, M3, None, '100.', {}, ['default', '1.0E-7']),
    'example-atos12': ({}, M3, None, '100.', {'ATOS': '1.0E-12'}, ['default']),
    '10bar-1200K': ({'P': '10.', 'T': '1200.'}, M2, None, '10.', {}, ['default', '1.0E-7']),
    '20bar-1000K': ({'P': '20.', 'T': '1000.'}, M2, '0.05', '10.', {}, ['1.0E-9']),
    'lean-1bar': ({'P': '1.0', 'CH4': '0.5'}, M2, None, '10.', {'ATOS': '1.0E-16'}, ['1.0E-11']),
    # The same ten times looser in every tolerance (its check is a run at
    # the tolerances above), and at the RTOS and ATOS that the listing of
    # the first names.
    'lean-1bar-looser': ({'P': '1.0', 'CH4': '0.5'}, M2, None, '10.',
                         {'ATOS': '1.0E-15', 'RTOL': '1.0E-2', 'ATOL': '1.0E-9'}, ['1.0E-10']),
    'lean-1bar-named': ({'P': '1.0', 'CH4': '0.5'}, M2, None, '10.', {}, ['1.0E-8']),
}


def one(build, stats, work, name, rtos):
    cond, marks, tend, nt, tol, _ = CASES[name]
    key = 'c-%s-%s' % (name, rtos)
    st.CASES[key] = (st.GRI, '', cond, marks, tend, nt, tol)
    d = os.path.join(work, key)
    st.make(d, key, rtos)
    st.pre(d, build)
    tf = os.path.join(d, 'cpu.txt')
    with open(os.path.join(d, 'listing.txt'), 'w') as out, open(os.path.join(d, 'stats.txt'), 'w') as err:
        subprocess.run(['nice', '-n', '15', '/usr/bin/time', '-f', '%U %S', '-o', tf, stats], cwd=d, stdout=out,
                       stderr=err, stdin=subprocess.DEVNULL)
    cpu = sum(float(x) for x in open(tf).read().split()[-2:])
    s = open(os.path.join(d, 'stats.txt')).read()
    m = re.search(r'steps=(\d+) fcn=(\d+).*floorcheck=(\d+)/(\d+)', s)
    steps, fcn, csteps, cfcn = (int(x) for x in m.groups()) if m else (0, 0, 0, 0)
    lst = open(os.path.join(d, 'listing.txt'), encoding='latin-1').read()
    if 'SENSITIVITY CHECK -' in lst and 'MEASURED BY THE DATA SET' in lst:
        end = 'made'
    else:
        w = re.search(r'\((MORE THAN[^)]*|THE [^)]*)\): TH', lst)
        end = 'stopped: ' + w.group(1) if w else 'no check'
    if 'CONGRATULATION' not in lst:
        end += ' (run failed)'
    ratio = cfcn / fcn if fcn else float('nan')
    return '%-16s %-8s %6d %9d %6d %9d %6.2f %8.1f  %s' % (name, rtos, steps, fcn, csteps, cfcn, ratio, cpu, end)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('stats')
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--only', nargs='*')
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix='senscheck-cost-')
    jobs = [(n, r) for n, c in CASES.items() for r in c[5] if not a.only or n in a.only]
    print('%-16s %-8s %6s %9s %6s %9s %6s %8s  %s' % ('case', 'RTOS', 'steps', 'evals', 'check', 'evals', 'ratio',
                                                    'cpu (s)', 'the check'))
    with cf.ThreadPoolExecutor(a.jobs) as ex:
        for line in ex.map(lambda j: one(os.path.abspath(a.build), os.path.abspath(a.stats), work, *j), jobs):
            print(line, flush=True)


if __name__ == '__main__':
    main()
