#!/usr/bin/env python3
"""sens_truth.py BUILD OUT [--rtos R ...] [--cases NAME ...] [--jobs N]:
every local sensitivity that the tables of a listing print, against central
differences of whole runs.

Per case (below) and RTOS (default, 1e-7, 1e-8, 1e-9) the case is run with
option LSens. and Tables; every value of the "Normalized Local
Sensitivities" tables (d ln y / d ln k at the rows of the run) is compared
with the truth at the exact time of its row (from fort.18): whole runs at
RTOL 1e-10 and ATOL 1e-20 that end at that time, with the reaction's A in
fort.3 times e^h and e^-h, h = 0.005 and 0.002.  A value is resolved by
whole runs when the two steps agree within 0.5 % of it (or, see below, their
extrapolation within 5 % of the smaller step) and it stands 50 times above
what nine digits of fort.18 and the truth's ATOL 1e-20 resolve; the
others are left out.  Per case and RTOS it reports the
values compared, those more than 5 % off that the listing does not name (a
line after the tables names the reaction, the variable and the row's time),
the right ones (within 2.5 %) that it names, the named ones whose stated
bound ("UP TO x %") lies below their error, the largest error, and the
processor seconds of the run against the same run without Tables (the
checks of the values work on the tables' values only).  The truth is the
two steps extrapolated to h = 0 (central differences err by a h^2); where
the steps differ by more than 0.5 % (the rows of an ignition front) a
value counts when the extrapolation lies within 5 % of the step h = 0.002
("front" in the table: how many of the values compared were admitted so).
Cases with a tolerance after their NT (a 7th element) run with it; the
truth's runs take their own.  Truths are kept in OUT/truth-cache and shared
by every RTOS and tolerance variant of a case.  BUILD holds qelpre/qelpre and
qelsim/qelsim.  Results of one run: bench/sens_truth.txt.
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

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
H2 = os.path.join(TOP, 'examples', 'h2-air')
GRI = os.path.join(TOP, 'examples', 'gri30-methane')

# name: (example, options, conditions, marked fort.4 lines, TEND, NT)
CASES = {
    'h2-stoich-1atm': (H2, '', {}, [16], '1.0E-3', '10.'),
    'h2-lean-10atm': (H2, '', {'T': '1200.', 'P': '10.1325', 'H2': '1.0'}, [16], '1.0E-3', '10.'),
    'h2-rich-1bar': (H2, '', {'P': '1.0', 'H2': '4.0'}, [11, 16], '1.0E-3', '10.'),
    'h2-rich-10bar': (H2, '', {'P': '10.0', 'H2': '4.0'}, [16], '1.0E-3', '10.'),
    'h2-lean-40bar': (H2, '', {'T': '1100.', 'P': '40.0', 'H2': '1.0'}, [11, 12], '2.0E-3', '10.'),
    'h2-cv-2bar': (H2, 'VPRO    1/', {'P': '2.0'}, [8, 16], '1.0E-3', '10.'),
    'h2-stoich-5bar-1100K': (H2, '', {'T': '1100.', 'P': '5.0'}, [8, 11], '5.0E-4', '10.'),
    'gri-ch4-20bar': (GRI, '', {'T': '1000.', 'P': '20.', 'TEND': '0.05'}, [45, 156], None, '10.'),
    # The two cases whose ignition-front rows were off by 6 to 12 % unnamed
    # with the difference Jacobian's products, and the same with ATOS or
    # ATOL 1e-12 (the tolerance that mended them there).
    'h2-rich-1bar-atos12': (H2, '', {'P': '1.0', 'H2': '4.0'}, [11, 16], '1.0E-3', '10.', {'ATOS': '1.0E-12'}),
    'h2-rich-1bar-atol12': (H2, '', {'P': '1.0', 'H2': '4.0'}, [11, 16], '1.0E-3', '10.', {'ATOL': '1.0E-12'}),
    'h2-cv-2bar-atos12': (H2, 'VPRO    1/', {'P': '2.0'}, [8, 16], '1.0E-3', '10.', {'ATOS': '1.0E-12'}),
    'h2-cv-2bar-atol12': (H2, 'VPRO    1/', {'P': '2.0'}, [8, 16], '1.0E-3', '10.', {'ATOL': '1.0E-12'}),
    # The state's own error in the sensitivities: loose RTOL.
    'h2-stoich-1atm-rtol2': (H2, '', {}, [16], '1.0E-3', '10.', {'RTOL': '1.0E-2'}),
    'h2-lean-10atm-rtol2': (H2, '', {'T': '1200.', 'P': '10.1325', 'H2': '1.0'}, [16], '1.0E-3', '10.',
                            {'RTOL': '1.0E-2'}),
    # Rows every 10 microseconds: the first rows, before the ignition, where
    # the state's first steps leave their error in the sensitivities.
    'h2-stoich-1atm-nt100': (H2, '', {}, [16], '1.0E-3', '100.'),
    'h2-lean-10atm-nt100': (H2, '', {'T': '1200.', 'P': '10.1325', 'H2': '1.0'}, [16], '1.0E-3', '100.'),
}
RTOS = ['default', '1.0E-7', '1.0E-8', '1.0E-9']
TRUTH_ATOL = 1.0e-20  # ATOL of the truth's runs, mol/m**3 (as given from 1 atm up)


def field(k, v):
    return '%-8s=%10s \n' % (k, v)


def make(d, case, rtos, tables=True, tol=None, tend=None, rows=None):
    ex, opts, cond, marks, tend0, nt = CASES[case][:6]
    # The case's own tolerances (a 7th element) hold for the runs judged;
    # the truth's runs take theirs (tol) instead.
    tol = tol if tol is not None else (CASES[case][6] if len(CASES[case]) > 6 else None)
    nt = rows or nt
    os.makedirs(d, exist_ok=True)
    shutil.copy(os.path.join(ex, 'fort.9'), d)
    if os.path.exists(os.path.join(ex, 'fort.1')):
        shutil.copy(os.path.join(ex, 'fort.1'), d)
    cfg = open(os.path.join(ex, 'fort.2')).read()
    o = 'LSEN    1/' + ('TABL    2/' if tables else '') + opts
    cfg = cfg.replace('TIGN   99/MOLE     /', 'TIGN   99/' + o, 1)
    cond = dict(cond)
    if tend0:
        cond['TEND'] = tend0
    cond['NT'] = nt
    if tend:
        cond['TEND'] = tend
    for k, v in cond.items():
        pat = re.compile(r'\n%s *=[^\n]*\n' % re.escape(k))
        if pat.search(cfg):
            cfg = pat.sub(lambda m: '\n' + field(k, v), cfg, count=1)
        else:
            i = cfg.index('\nEND', cfg.index('CONDITIONS')) + 1
            cfg = cfg[:i] + field(k, v) + cfg[i:]
    extra = dict(tol or {})
    if rtos != 'default':
        extra['RTOS'] = rtos
    for k, v in extra.items():
        i = cfg.index('\nEND', cfg.index('CONDITIONS')) + 1
        cfg = cfg[:i] + field(k, v) + cfg[i:]
    open(os.path.join(d, 'fort.2'), 'w').write(cfg)
    mech = open(os.path.join(ex, 'fort.4')).read().split('\n')
    for m in marks:
        ln = mech[m - 1].ljust(45)
        mech[m - 1] = ln[:44] + '*' + ln[45:]
    open(os.path.join(d, 'fort.4'), 'w').write('\n'.join(mech))


def run(d, exe):
    r = subprocess.run([exe], cwd=d, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    return r.stdout.decode('latin-1')


def run_cpu(d, exe):
    """The listing of a run and its processor seconds (user and system; on
    a shared machine the wall time moves by a factor 2 from run to run)."""
    tf = os.path.join(d, 'cpu.txt')
    r = subprocess.run(['/usr/bin/time', '-f', '%U %S', '-o', tf, exe], cwd=d, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    u, sy = open(tf).read().split()[-2:]
    return r.stdout.decode('latin-1'), float(u) + float(sy)


def pre(d, build):
    subprocess.run([os.path.join(build, 'qelpre', 'qelpre')], cwd=d, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=True)


def blocks18(d):
    """(time, state) of every block of fort.18."""
    out = []
    cur = None
    for ln in open(os.path.join(d, 'fort.18'), encoding='latin-1'):
        if ln.startswith('> TIME'):
            cur = [float(ln.split()[-1]), []]
        elif ln.startswith('<'):
            if cur:
                out.append(cur)
            cur = None
        elif cur is not None:
            cur[1] += [float(x) for x in ln.split()]
    return out


def tables(listing):
    """{(reaction, name): [(row index, value)]} of the normalized tables."""
    out = {}
    reaction = None
    names = None
    row = 0
    for ln in listing.split('\n'):
        m = re.search(r'Normalized Local Sensitivities with Respect to Reaction +(\d+)', ln)
        if m:
            reaction = int(m.group(1))
            continue
        if re.search(r'--- .*(Concentrations|Sensitivities|Mole|Mass)', ln) and not m:
            reaction = None if 'Normalized Local Sensitivities with Respect to Reaction' not in ln else reaction
        if ln.startswith('    t(s)   |'):
            names = [c.strip() for c in ln.split('|')[1:-1]]
            row = 0
            continue
        if reaction is not None and names and re.match(r'^  [0-9]\.[0-9]{3}E[-+][0-9]{2}\|', ln):
            vals = ln.split('|')[1:-1]
            for n, v in zip(names, vals):
                out.setdefault((reaction, n), []).append((row, float(v)))
            row += 1
        if ln.startswith('0     SENSITIVITY CHECK') or 'WARNING - SENSITIVITIES' in ln:
            reaction = None
    return out


def named(listing, rtimes):
    """{(reaction, name): {row index: bound or None}} of the lines after the tables."""
    out = {}
    lines = listing.split('\n')
    for i, ln in enumerate(lines):
        m = re.match(r'^      REACTION (\d+), (.{8}):\s+\d+ OF\s+\d+ VALUES?, (.*)$', ln)
        if not m:
            continue
        r, n, rest = int(m.group(1)), m.group(2).strip(), m.group(3)
        # Runs of rows: the lines up to the bound, each run every row from
        # its first time to its last.
        runs = []
        j = i + 1
        if 'RUNS OF ROWS AT T (S) =' in rest:
            while j < len(lines) and 'MAY BE OFF BY UP TO' not in lines[j]:
                for part in lines[j].split(','):
                    ts = [float(x) for x in re.findall(r'[0-9]\.[0-9]{3}E[-+][0-9]{2}', part)]
                    if ts:
                        runs.append((ts[0], ts[-1]))
                j += 1
        nxt = ' '.join(lines[j:j + 2])
        b = re.search(r'UP TO +([0-9.]+) *%', nxt)
        bound = float(b.group(1)) if b else None
        rows = set()
        m2 = re.search(r'FROM T = *([0-9.E+-]+) TO ([0-9.E+-]+) S', rest)
        if runs:
            rows = {k for k, t in enumerate(rtimes) for lo, hi in runs if lo <= t <= hi}
        elif m2:
            lo, hi = float(m2.group(1)), float(m2.group(2))
            rows = {k for k, t in enumerate(rtimes) if lo <= t <= hi}
        else:
            m3 = re.search(r'AT T \(S\) = *(.*)$', rest)
            if m3:
                ts = [float(x) for x in re.findall(r'[0-9]\.[0-9]{3}E[-+][0-9]{2}', m3.group(1))]
                rows = {k for k, t in enumerate(rtimes) if any(abs(t - x) <= 1e-12 + 5e-4 * abs(x) for x in ts)}
        key = (r, 'T (K)' if n.startswith('T (K)') else n)
        for k in rows:
            out.setdefault(key, {})[k] = bound
    return out


def scale_rate(d, r, factor):
    p = os.path.join(d, 'fort.3')
    lines = open(p, encoding='latin-1').read().split('\n')
    first = next(i for i, ln in enumerate(lines) if 'THIRD BODIES' in ln)
    k = first + 1 + 4 * (r - 1)
    rec = lines[k]
    a = float(rec[38:50])
    new = '%12.4E' % (a * factor)
    lines[k] = rec[:38] + new + rec[50:]
    open(p, 'w').write('\n'.join(lines))
    return float(new) / a


def truth_at(args):
    """d y / d ln k at time t of every variable: central differences of
    whole runs with steps h (kept in work, by the conditions, the reactions
    and the time: every RTOS and the tolerance variants of a case share
    them)."""
    build, case, t, reactions, work = args
    tend = ('%.5E' % t)
    tend = tend if len(tend) <= 10 else ('%.4E' % t)
    ex, opts, cond, marks = CASES[case][:4]
    key = re.sub(r'[^A-Za-z0-9.=_-]', '_', '%s-%s-%s-%s-%s-%s' % (
        os.path.basename(ex), opts, sorted(cond.items()), reactions, CASES[case][4], tend))
    cache = os.path.join(work, 'truth-cache', key + '.json')
    if os.path.exists(cache):
        import json
        res = json.load(open(cache))
        return {('t' if k == 't' else 'y' if k == 'y' else tuple(json.loads(k))): v for k, v in res.items()}
    d = tempfile.mkdtemp(dir=work)
    make(d, case, 'default', tables=False, tol={'RTOL': '1.0E-10', 'ATOL': '%.1E' % TRUTH_ATOL}, tend=tend)
    pre(d, build)
    base3 = open(os.path.join(d, 'fort.3'), encoding='latin-1').read()
    exe = os.path.join(build, 'qelsim', 'qelsim')
    run(d, exe)
    b = blocks18(d)
    t_end, y0 = b[-1]
    res = {'t': t_end, 'y': y0}
    for r in reactions:
        for h in (0.005, 0.002):
            vals = []
            for sgn in (1, -1):
                open(os.path.join(d, 'fort.3'), 'w').write(base3)
                f = scale_rate(d, r, math.exp(sgn * h))
                run(d, exe)
                vals.append((math.log(f), blocks18(d)[-1][1]))
            (lu, yu), (ld, yd) = vals
            res[(r, h)] = [(a - c) / (lu - ld) for a, c in zip(yu, yd)]
    shutil.rmtree(d, ignore_errors=True)
    import json
    os.makedirs(os.path.dirname(cache), exist_ok=True)
    json.dump({(k if isinstance(k, str) else json.dumps(list(k))): v for k, v in res.items()}, open(cache, 'w'))
    return res


def peaks(build, case, work):
    """The largest magnitude of every variable over a whole run at RTOL
    1e-10 (the tables normalise by it), from every step's block of fort.18."""
    d = os.path.join(work, case + '-peaks')
    make(d, case, 'default', tables=False, tol={'RTOL': '1.0E-10', 'ATOL': '1.0E-20'}, rows='-1.')
    pre(d, build)
    run(d, os.path.join(build, 'qelsim', 'qelsim'))
    b = blocks18(d)
    n = len(b[0][1])
    return [max(abs(y[i]) for _, y in b) for i in range(n)]


def one(build, case, rtos, work, jobs, peak):
    d = os.path.join(work, case + '-' + rtos)
    make(d, case, rtos)
    pre(d, build)
    exe = os.path.join(build, 'qelsim', 'qelsim')
    listing, secs = run_cpu(d, exe)
    open(os.path.join(d, 'listing.txt'), 'w').write(listing)
    ok = 'CONGRATULATION' in listing
    dn = os.path.join(work, case + '-' + rtos + '-notab')
    make(dn, case, rtos, tables=False)
    pre(dn, build)
    _, secs_plain = run_cpu(dn, exe)
    if not ok:
        m = re.search(r'CODE +(-?\d+)', listing)
        return dict(case=case, rtos=rtos, ok=False, code=m.group(1) if m else '?', secs=secs, plain=secs_plain)
    b = blocks18(d)
    rtimes = [t for t, _ in b]
    tab = tables(listing)
    nm = named(listing, [float('%.3E' % t) for t in rtimes])
    # variable order in fort.18: the species of the tables, then T.
    species = [n for (r, n) in tab if r == min(r2 for r2, _ in tab)]
    reactions = sorted({r for r, _ in tab})
    rows = sorted({k for v in tab.values() for k, _ in v if k > 0})
    with cf.ProcessPoolExecutor(jobs) as ex:
        truths = list(ex.map(truth_at, [(build, case, rtimes[k], reactions, work) for k in rows]))
    truth = dict(zip(rows, truths))
    # fort.18's variables in the order of the tables of a parameter: the
    # species, then T.
    order = species
    stats = dict(case=case, rtos=rtos, ok=True, compared=0, front=0, silent=0, named_right=0, bound_low=0, named=0,
                 worst=0.0, secs=secs, plain=secs_plain, silent_list=[], right_list=[], low_list=[])
    for (r, n), vals in tab.items():
        if n not in order:
            continue
        i = order.index(n)
        for k, v in vals:
            if k == 0:
                continue
            tr = truth[k]
            y = peak[i]
            if abs(y) < 1e-30:
                continue
            t1 = tr[(r, 0.005)][i] / y
            t2 = tr[(r, 0.002)][i] / y
            # Central differences err by a h^2 + O(h^4): the two steps
            # extrapolated to h = 0.  In the row of an ignition front the
            # two steps differ by several % (rich hydrogen-air at 1 bar:
            # up to 15 %); there the extrapolation is the truth, and the
            # value counts when it lies within 5 % of the smaller step's
            # (the h^4 remainder some (h2/h1)^2 of that, under 1 %).
            t0 = t2 + (t2 - t1) * 0.002 ** 2 / (0.005 ** 2 - 0.002 ** 2)
            # fort.18 holds nine digits, and the truth's runs hold each
            # concentration to ATOL 1e-20 mol/m**3: a difference of two runs
            # resolves d y / d ln k to some max(1e-8 |y|, 1e-20) / (2 h); the
            # truth must stand 50 times above that and the steps agree.  (In
            # GRI methane behind the flame C2H5 lies near 2e-24 mol/m**3 and
            # C3H8 near 1e-35: runs at ATOL 1e-20 do not resolve them.)
            resolution = max(1e-8 * abs(tr['y'][i]), TRUTH_ATOL) / (2 * 0.002) / y
            if abs(t0) < 50 * resolution:
                continue
            if abs(t1 - t2) <= 0.005 * abs(t1):
                pass
            elif abs(t0 - t2) <= 0.05 * abs(t0):
                stats['front'] += 1
            else:
                continue
            t1 = t0
            stats['compared'] += 1
            err = abs(v - t1) / abs(t1)
            stats['worst'] = max(stats['worst'], err)
            isnamed = k in nm.get((r, n), {})
            stats['named'] += isnamed
            where = '%d/%s@%.3e: %.4g vs %.4g (%.1f %%)' % (r, n, rtimes[k], v, t1, 100 * err)
            if err > 0.05 and not isnamed:
                stats['silent'] += 1
                stats['silent_list'].append(where)
            if err <= 0.025 and isnamed:
                stats['named_right'] += 1
                stats['right_list'].append(where)
            if isnamed:
                bnd = nm[(r, n)][k]
                if bnd is not None and bnd < 100 * abs(v - t1) / max(abs(v), 1e-300):
                    stats['bound_low'] += 1
                    stats['low_list'].append(where + ' bound %.1f %%' % bnd)
    return stats


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('out', nargs='?', default=None)
    ap.add_argument('--rtos', nargs='*', default=RTOS)
    ap.add_argument('--cases', nargs='*', default=list(CASES))
    ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--verbose', action='store_true')
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    work = a.out or tempfile.mkdtemp(prefix='sens_truth')
    os.makedirs(work, exist_ok=True)
    print('| case | RTOS | compared (front) | >5 % off, not named | right, named | bound below error | named | '
          'largest error | cpu s (tables) | cpu s (no tables) |')
    print('|---|---|---|---|---|---|---|---|---|---|')
    tot = dict(compared=0, front=0, silent=0, named_right=0, bound_low=0)
    for case in a.cases:
        peak = peaks(build, case, work)
        for rtos in a.rtos:
            s = one(build, case, rtos, work, a.jobs, peak)
            if not s['ok']:
                print('| %s | %s | run failed (code %s) | | | | | | %.2f | %.2f |' % (case, rtos, s['code'], s['secs'],
                                                                                   s['plain']))
                continue
            for k in tot:
                tot[k] += s[k]
            print('| %s | %s | %d (%d) | %d | %d | %d | %d | %.2f %% | %.2f | %.2f |' % (
                case, rtos, s['compared'], s['front'], s['silent'], s['named_right'], s['bound_low'], s['named'],
                100 * s['worst'], s['secs'], s['plain']))
            if a.verbose:
                for w in s['silent_list']:
                    print('    silent: ' + w)
                for w in s['right_list']:
                    print('    right, named: ' + w)
                for w in s['low_list']:
                    print('    bound low: ' + w)
            sys.stdout.flush()
    print('\ntotal: %(compared)d compared (%(front)d of them by the extrapolation), %(silent)d more than 5 %% off not named, %(named_right)d right and named, '
          '%(bound_low)d with a bound below the error' % tot)


if __name__ == '__main__':
    main()
