#!/usr/bin/env python3
"""noise_floor.py EXE WORK [--quick] [--ulps N ...]: how far fort.29 moves when
only the last bit of the rate coefficients changes.

EXE is a qelsim built with the multiplier hook that noise_floor.sh patches in
(every Arrhenius coefficient of the residual multiplied by 1 + PERTURB, from
the environment).  Per benchmark case of compare.py (methane cases, both
integrators) the program runs once without and once per multiplier
(1 + N * 2^-52, i.e. N units in the last place), and the perturbed fort.29 is
compared with the unperturbed one number by number in units of the case's
tolerance (|new - old| / (RTOL |old| + ATOL)), with the ignition delays of
fort.777.  A difference of that size comes from rounding alone: it is the
least difference any change of the arithmetic of the rates can make.
"""
import argparse
import contextlib
import io
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cmpfiles  # noqa: E402
import compare  # noqa: E402


def compare_files(old, new, rtol, atol):
    buf = io.StringIO()
    with contextlib.redirect_stdout(buf):
        sys.argv = ['cmpfiles', old, new, str(rtol), str(atol)]
        cmpfiles.main()
    text = buf.getvalue().strip()
    return 'identical' if text == 'identical' else text.split(', ', 2)[-1]


def last_row(path):
    rows = [ln for ln in open(path, encoding='latin-1') if ln.strip()]
    return rows[-1].split() if rows else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('exe')
    ap.add_argument('work')
    ap.add_argument('--quick', action='store_true')
    ap.add_argument('--ulps', type=float, nargs='*', default=[1.0, 4.0, 1.0e4])
    a = ap.parse_args()
    print('| case | multiplier | fort.29 perturbed vs unperturbed | t_ign unperturbed / perturbed | '
          'last row of fort.29 |')
    print('|---|---|---|---|---|')
    for name, ex, opts, cond, zones, quick, group in compare.CASES:
        if group is None or (a.quick and not quick):
            continue
        label = f'{name} {compare.integrator(opts)}'
        case = os.path.join(a.work, label.replace(' ', '_'))
        args = [sys.executable, os.path.join(compare.TOP, 'bench', 'mkcase.py'), ex, case]
        for o in opts:
            args += ['--opt', o]
        for c in cond:
            args += ['--set', c]
        subprocess.run(args, check=True)
        subprocess.run([a.exe.replace(os.path.join('qelsim', 'qelsim'), os.path.join('qelpre', 'qelpre'))],
                       cwd=case, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        rtol = float([c for c in cond if c.startswith('RTOL')][0].split('=')[1])
        atol = float([c for c in cond if c.startswith('ATOL')][0].split('=')[1])

        def run(tag, factor):
            d = os.path.join(case, tag)
            compare.fresh(case, d)
            env = dict(os.environ)
            env.pop('PERTURB', None)
            if factor:
                env['PERTURB'] = repr(factor)
            with open(os.path.join(d, 'listing.txt'), 'w') as out:
                subprocess.run([a.exe], cwd=d, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                               env=env, check=True)
            return d

        base = run('unperturbed', 0.0)
        for n in a.ulps:
            d = run(f'ulps{n:g}', n * 2.0 ** -52)
            diff = compare_files(os.path.join(base, 'fort.29'), os.path.join(d, 'fort.29'), rtol, atol)
            same_end = 'same digits' if last_row(os.path.join(base, 'fort.29')) == last_row(
                os.path.join(d, 'fort.29')) else 'differs'
            print(f'| {label} | 1 + {n:g}·2^-52 | {diff} | {compare.ignition(os.path.join(base, "fort.777"))} / '
                  f'{compare.ignition(os.path.join(d, "fort.777"))} | {same_end} |', flush=True)


if __name__ == '__main__':
    main()
