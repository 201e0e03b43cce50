#!/usr/bin/env python3
"""sens_follow.py BUILD [--jobs N]: follows the tolerances that the block
of named sensitivities tells the user to write, on the cases of
sens_truth.py and on cases with dense rows.

Per case and RTOS the case is run with LSens. and Tables 2; every line of
the block WARNING - SENSITIVITIES BELOW THEIR ERROR FLOOR that ends
"WRITE ATOS = a IN THE CONDITIONS BLOCK" (values that ATOS holds) or
"RUN AGAIN WITH RTOS r, THE LEAST THE LISTING NAMES, TO MEASURE THEM
THERE" is followed: the case runs again with that ATOS (or RTOS), and the
values (reaction or pair, variable, row) the line named are looked up in
the new listing.  Reported: how many were named, how many the new listing
names again, whether the new run ended normally, and for the single
reactions whose values whole runs resolve (central differences as in
sens_truth.py, at the exact time of the row in each run): how many were
more than 5 % off before and after.  Results of one run:
bench/sens_follow.txt.
"""
import argparse
import concurrent.futures as cf
import json
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sens_truth as st  # noqa: E402

H2 = st.H2
st.CASES.update({
    'h2-stoich-1atm-nt300': (H2, '', {}, [16], '1.0E-3', '300.'),
    'h2-rich-1bar-nt100': (H2, '', {'P': '1.0', 'H2': '4.0'}, [11, 16], '1.0E-3', '100.'),
    'h2-cv-2bar-nt100': (H2, 'VPRO    1/', {'P': '2.0'}, [8, 16], '1.0E-3', '100.'),
    'h2-stoich-5bar-1100K-nt100': (H2, '', {'T': '1100.', 'P': '5.0'}, [8, 11], '5.0E-4', '100.'),
    'h2-lean-40bar-nt200': (H2, '', {'T': '1100.', 'P': '40.0', 'H2': '1.0'}, [11, 12], '2.0E-3', '200.'),
    'h2-rich-10bar-nt100-rtol4': (H2, '', {'P': '10.0', 'H2': '4.0'}, [16], '1.0E-3', '100.', {'RTOL': '1.0E-4'}),
})
TIME = re.compile(r'[0-9]\.[0-9]{3}E[-+][0-9]{2}')


def named_rows(listing, rtimes):
    """{(what, variable): {row index: advice}} of the block's lines; advice
    'ATOS=a', 'RTOS=r' or '' (another line)."""
    out = {}
    lines = listing.split('\n')
    for i, ln in enumerate(lines):
        m = re.match(r'^      (REACTIONS? [0-9 +]+|INITIAL VALUE OF .{8}), (.{8}):\s+\d+ OF\s+\d+ VALUES, (.*)$', ln)
        if not m:
            continue
        what, var, rest = m.group(1).strip(), m.group(2).strip(), m.group(3)
        j = i + 1
        runs = []
        if 'RUNS OF ROWS' in rest:
            while 'MAY BE OFF' not in lines[j]:
                for part in lines[j].split(','):
                    ts = [float(x) for x in TIME.findall(part)]
                    if ts:
                        runs.append((ts[0], ts[-1]))
                j += 1
        elif 'FROM T' in rest:
            ts = [float(x) for x in TIME.findall(rest)]
            runs = [(ts[0], ts[1])]
        else:
            runs = [(t, t) for t in (float(x) for x in TIME.findall(rest))]
        rows = {k for k, t in enumerate(rtimes) for lo, hi in runs if lo <= t <= hi}
        nxt = lines[j] + ' ' + lines[j + 1]
        a = re.search(r'HOLDS THEM.*WRITE ATOS = *([0-9.E+-]+)', nxt)
        r = re.search(r'RUN AGAIN WITH RTOS *([0-9.E+-]+), THE LEAST', nxt)
        advice = ('ATOS=' + a.group(1)) if a else ('RTOS=' + r.group(1)) if r else ''
        for k in rows:
            out.setdefault((what, var), {})[k] = advice
    return out


def run_case(d, case, rtos, tol, build):
    c = list(st.CASES[case])
    st.CASES[case] = tuple(c[:6] + [tol])
    st.make(d, case, rtos)
    st.pre(d, build)
    listing = st.run(d, os.path.join(build, 'qelsim', 'qelsim'))
    st.CASES[case] = tuple(c)
    times = [t for t, _ in st.blocks18(d)]
    return listing, times


def error(build, case, work, reactions, peak, times, table, r, i, var, k):
    """|value - truth| / |truth| of the value of reaction r, variable i at
    row k, or None where whole runs do not resolve it."""
    if k >= len(times) or peak[i] == 0:
        return None
    tr = st.truth_at((build, case, times[k], reactions, work))
    t1 = tr[(r, 0.005)][i] / peak[i]
    t2 = tr[(r, 0.002)][i] / peak[i]
    t0 = t2 + (t2 - t1) * 0.002 ** 2 / (0.005 ** 2 - 0.002 ** 2)
    resolution = max(1e-8 * abs(tr['y'][i]), st.TRUTH_ATOL) / (2 * 0.002) / peak[i]
    if abs(t0) < 50 * resolution or abs(t1 - t2) > 0.005 * abs(t1):
        return None
    v = dict(table.get((r, var), [])).get(k)
    return abs(v - t0) / abs(t0) if v is not None else None


def one(args):
    build, case, rtos, work = args
    base = dict(st.CASES[case][6]) if len(st.CASES[case]) > 6 else {}
    d = os.path.join(work, '%s-%s' % (case, rtos))
    listing, times = run_case(d, case, rtos, base, build)
    named = named_rows(listing, [float('%.3E' % t) for t in times])
    advice = {}
    for key, rows in named.items():
        for k, a in rows.items():
            if a:
                advice.setdefault(a, []).append((key, k))
    if not advice:
        return ['| %s | %s | none (%d lines) | | | | |' % (case, rtos, len(named))]
    pk = os.path.join(work, case + '-peak.json')
    if os.path.exists(pk):
        peak = json.load(open(pk))
    else:
        peak = st.peaks(build, case, work)
        json.dump(peak, open(pk, 'w'))
    table = st.tables(listing)
    species = [n for (r, n) in table if r == min(r2 for r2, _ in table)]
    reactions = sorted({r for r, _ in table})
    out = []
    for a, items in sorted(advice.items()):
        key, value = a.split('=')
        tol = dict(base)
        rtos2 = rtos
        if key == 'ATOS':
            tol['ATOS'] = value
        else:
            rtos2 = value
        d2 = d + '-' + key + value
        listing2, times2 = run_case(d2, case, rtos2, tol, build)
        named2 = named_rows(listing2, [float('%.3E' % t) for t in times2])
        table2 = st.tables(listing2)
        again = sum(1 for k2, k in items if k2 in named2 and k in named2[k2])
        judged = off_before = off_after = 0
        worst = 0.0
        for (what, var), k in items:
            m = re.match(r'REACTION (\d+)$', what)
            if not m or var not in species:
                continue
            r, i = int(m.group(1)), species.index(var)
            e1 = error(build, case, work, reactions, peak, times, table, r, i, var, k)
            e2 = error(build, case, work, reactions, peak, times2, table2, r, i, var, k)
            if e1 is None or e2 is None:
                continue
            judged += 1
            off_before += e1 > 0.05
            off_after += e2 > 0.05
            worst = max(worst, e2)
        out.append('| %s | %s | %s %s | %d | %d | %s | %d: %d / %d (%.2f %%) |' % (
            case, rtos, key, value, len(items), again, 'yes' if 'CONGRATULATION' in listing2 else 'NO', judged,
            off_before, off_after, 100 * worst))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('--rtos', nargs='*', default=['default', '1.0E-7', '1.0E-8'])
    ap.add_argument('--cases', nargs='*', default=list(st.CASES))
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--work', default=None)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    work = a.work or tempfile.mkdtemp(prefix='sens_follow')
    os.makedirs(work, exist_ok=True)
    print('| case | RTOS | written | values named | named again | ran | resolved by whole runs: '
          '>5 % off before / after (largest after) |')
    print('|---|---|---|---|---|---|---|')
    jobs = [(build, c, r, work) for c in a.cases for r in a.rtos]
    with cf.ProcessPoolExecutor(a.jobs) as ex:
        for res in ex.map(one, jobs):
            for ln in res:
                print(ln, flush=True)


if __name__ == '__main__':
    main()
