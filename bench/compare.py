#!/usr/bin/env python3
"""compare.py OLD NEW WORK [--quick] [--reps N]: runs the engines of two builds
on the same benchmark cases and prints one table.

OLD and NEW are build folders holding qelpre/qelpre, qelsim/qelsim and the
statistics driver qelsim_stats (bench/qelsim_stats.cpp).  Per case and build:
best wall time and best CPU time (user + system) of N runs of the real
program (the two builds run in turns), one run of the driver for the counters (accepted steps, evaluations
of the reactor equations, iteration matrices) and the time split read /
integrate / write, and a number-by-number comparison of fort.29 (new against
old, in units of the case's tolerance) with the ignition delays of fort.777.
"""
import argparse
import math
import os
import resource
import threading
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cmpfiles  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CH4 = os.path.join(TOP, 'examples', 'gri30-methane')
H2 = os.path.join(TOP, 'examples', 'h2-air')
TOL = ['RTOL=1.0E-6', 'ATOL=1.0E-12']
LIMEX = ['EXTR    1/']
DASSL = ['EXTR    2/']
SENS = ['RTOL=1.0E-8', 'ATOL=1.0E-14', 'RTOS=1.0E-5', 'ATOS=1.0E-9']


def methane(p_atm, t, tend):
    return [f'T={t:.0f}.', f'P={1.01325 * p_atm:.6g}', f'TEND={tend:.1E}'] + TOL


# (name, example, options, conditions, zones, quick, methane-group)
CASES = [
    ('ch4 1atm 1400K', CH4, DASSL, methane(1, 1400, 1e-2), 0, True, 'dassl'),
    ('ch4 1atm 1400K', CH4, LIMEX, methane(1, 1400, 1e-2), 0, True, 'limex'),
    ('ch4 20atm 1000K', CH4, DASSL, methane(20, 1000, 2e-1), 0, True, 'dassl'),
    ('ch4 20atm 1000K', CH4, LIMEX, methane(20, 1000, 2e-1), 0, False, 'limex'),
    ('ch4 1atm 1000K', CH4, DASSL, methane(1, 1000, 3.0), 0, False, 'dassl'),
    ('ch4 1atm 1000K', CH4, LIMEX, methane(1, 1000, 3.0), 0, False, 'limex'),
    ('ch4 1atm 1600K', CH4, DASSL, methane(1, 1600, 1e-2), 0, True, 'dassl'),
    ('ch4 1atm 1600K', CH4, LIMEX, methane(1, 1600, 1e-2), 0, False, 'limex'),
    ('ch4 20atm 1400K', CH4, DASSL, methane(20, 1400, 1e-2), 0, False, 'dassl'),
    ('ch4 20atm 1400K', CH4, LIMEX, methane(20, 1400, 1e-2), 0, False, 'limex'),
    ('ch4 20atm 1600K', CH4, DASSL, methane(20, 1600, 1e-2), 0, False, 'dassl'),
    ('ch4 20atm 1600K', CH4, LIMEX, methane(20, 1600, 1e-2), 0, False, 'limex'),
    ('h2 1atm 1000K', H2, DASSL, TOL, 0, True, None),
    ('h2 1atm 1000K', H2, LIMEX, TOL, 0, True, None),
    ('h2 ISens 11 par', H2, ['ISEN    2/'] + DASSL, SENS, 0, True, None),
    ('h2 ISens 11 par', H2, ['ISEN    2/'] + LIMEX, SENS, 0, True, None),
    ('h2 10 zones', H2, [], TOL, 10, True, None),
    ('h2 50 zones', H2, [], TOL, 50, False, None),
    ('h2 10 zones', H2, LIMEX, TOL, 10, False, None),
    ('h2 50 zones', H2, LIMEX, TOL, 50, False, None),
]


def prepare_case(case, ex, opts, cond, zones, build):
    """The input files of a case in CASE (bench/mkcase.py) and its problem
    file fort.3 from the preprocessor of BUILD."""
    args = [sys.executable, os.path.join(TOP, 'bench', 'mkcase.py'), ex, case]
    for o in opts:
        args += ['--opt', o]
    for c in cond:
        args += ['--set', c]
    if zones:
        args += ['--zones', str(zones)]
    subprocess.run(args, check=True)
    subprocess.run([os.path.join(build, 'qelpre', 'qelpre')], cwd=case, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, check=True)


def integrator(opts):
    return 'LIMEX' if 'EXTR    1/' in opts else 'DASSL'


def run_timed(exe, cwd, timeout):
    # The wait blocks in wait4 (with the child's own resource use): a wait
    # with a timeout polls with sleeps of up to 50 ms and rounded every wall
    # time up to that grid.  A timer kills a run that takes too long.
    with open(os.path.join(cwd, 'listing.txt'), 'w') as out, open(os.path.join(cwd, 'stderr.txt'), 'w') as err:
        t0 = time.perf_counter()
        proc = subprocess.Popen([exe], cwd=cwd, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        killer = threading.Timer(timeout, proc.kill)
        killer.start()
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            killer.cancel()
        wall = time.perf_counter() - t0
        proc.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    # Page faults: each fault on fresh memory costs the process time in the
    # kernel (the few of the forked child before it starts the program
    # included).
    return proc.returncode, wall, cpu, usage.ru_minflt


def fresh(src, dst):
    shutil.rmtree(dst, ignore_errors=True)
    os.makedirs(dst)
    for f in os.listdir(src):
        if f.startswith('fort.'):
            shutil.copy(os.path.join(src, f), dst)


def stats(path):
    for line in open(path):
        if line.startswith('STATS'):
            return dict(kv.split('=') for kv in line.split()[1:])
    return {}


def ignition(path):
    try:
        return open(path).read().split('\n')[1].split()[0]
    except (OSError, IndexError):
        return '-'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('old')
    ap.add_argument('new')
    ap.add_argument('work')
    ap.add_argument('--quick', action='store_true')
    ap.add_argument('--reps', type=int, default=0)
    ap.add_argument('--timeout', type=float, default=900)
    a = ap.parse_args()
    reps = a.reps or (3 if a.quick else 5)
    builds = {'old': a.old, 'new': a.new}
    rows = []
    groups = {}
    for name, ex, opts, cond, zones, quick, group in CASES:
        if a.quick and not quick:
            continue
        label = f'{name} {integrator(opts)}'
        case = os.path.join(a.work, label.replace(' ', '_'))
        prepare_case(case, ex, opts, cond, zones, a.old)
        res = {}
        # The two builds take turns run by run, so that a change of the
        # machine's load during a case weighs on both alike.
        best = {key: [math.inf, math.inf, True] for key in builds}
        faults = {key: 0 for key in builds}
        n = reps if not zones or zones <= 10 or not a.quick else 1
        for _ in range(n):
            for key, b in builds.items():
                run = os.path.join(case, key)
                fresh(case, run)
                rc, wall, cpu, faults[key] = run_timed(os.path.join(b, 'qelsim', 'qelsim'), run, a.timeout)
                best[key] = [min(best[key][0], wall), min(best[key][1], cpu), best[key][2] and rc == 0]
        for key, b in builds.items():
            run = os.path.join(case, key)
            best_wall, best_cpu, ok = best[key]
            keep = os.path.join(case, key + '.fort.29')
            shutil.copy(os.path.join(run, 'fort.29'), keep) if os.path.exists(os.path.join(run, 'fort.29')) else None
            tign = ignition(os.path.join(run, 'fort.777'))
            fresh(case, run)
            subprocess.run([os.path.join(b, 'qelsim_stats')], cwd=run, stdout=subprocess.DEVNULL,
                           stderr=open(os.path.join(run, 'stats.txt'), 'w'), stdin=subprocess.DEVNULL,
                           timeout=a.timeout)
            res[key] = dict(wall=best_wall, cpu=best_cpu, ok=ok, tign=tign, faults=faults[key],
                            **stats(os.path.join(run, 'stats.txt')))
        o, n = res['old'], res['new']
        f_old, f_new = os.path.join(case, 'old.fort.29'), os.path.join(case, 'new.fort.29')
        if os.path.exists(f_old) and os.path.exists(f_new):
            import io
            import contextlib
            buf = io.StringIO()
            rtol = float([c for c in cond if c.startswith('RTOL')][0].split('=')[1])
            atol = float([c for c in cond if c.startswith('ATOL')][0].split('=')[1])
            with contextlib.redirect_stdout(buf):
                sys.argv = ['cmpfiles', f_old, f_new, str(rtol), str(atol)]
                cmpfiles.main()
            diff = buf.getvalue().strip()
            diff = 'identical' if diff == 'identical' else diff.split(', ', 2)[-1]
        else:
            diff = 'no fort.29'
        ratio = o['wall'] / n['wall']
        cratio = o['cpu'] / n['cpu']
        if group:
            groups.setdefault(group, []).append((ratio, cratio))
        rows.append((label, o, n, ratio, cratio, diff))
        print(f'  done: {label}', file=sys.stderr)

    def split(r):
        try:
            return f"{float(r['read']):.3f}/{float(r['integrate']):.3f}/{float(r['write']):.3f}"
        except KeyError:
            return '-'

    hdr = ('case', 'wall old', 'wall new', 'ratio', 'cpu old', 'cpu new', 'ratio', 'steps o/n', 'fcn o/n',
           'jac o/n', 'read/integ/write old', 'read/integ/write new', 'page faults o/n', 't_ign o/n',
           'fort.29 new vs old')
    print('| ' + ' | '.join(hdr) + ' |')
    print('|' + '---|' * len(hdr))
    for label, o, n, ratio, cratio, diff in rows:
        fail = '' if o['ok'] and n['ok'] else ' (FAILED RUN)'
        cells = (label + fail, f"{o['wall']:.3f}", f"{n['wall']:.3f}", f'{ratio:.2f}', f"{o['cpu']:.3f}",
                 f"{n['cpu']:.3f}", f'{cratio:.2f}', f"{o.get('steps', '-')}/{n.get('steps', '-')}",
                 f"{o.get('fcn', '-')}/{n.get('fcn', '-')}", f"{o.get('jac', '-')}/{n.get('jac', '-')}", split(o),
                 split(n), f"{o['faults']}/{n['faults']}", f"{o['tign']}/{n['tign']}", diff)
        print('| ' + ' | '.join(cells) + ' |')
    for g, v in groups.items():
        gw = math.exp(sum(math.log(x[0]) for x in v) / len(v))
        gc = math.exp(sum(math.log(x[1]) for x in v) / len(v))
        print(f'geometric mean old/new, methane {g.upper()} ({len(v)} cases): wall {gw:.2f}, cpu {gc:.2f}')
    print(f'(times in s; best of {reps} runs, the two builds in turns; wall time depends on the machine load, cpu = user + system)')


if __name__ == '__main__':
    main()
