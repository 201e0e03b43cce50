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

With --every, every line of advice the block prints is followed, on the
cases above and on cases beyond the tests (prescribed-temperature hydrogen,
GRI syngas at 40 bar and constant volume, methane-hydrogen blends, ISens.):
"WRITE ATOS = a AND ATOL = b", "WRITE ATOS = a" (the build before), "RTOS r
RESOLVES THEM", "RUN AGAIN WITH RTOS r ... TO LEARN IT / TO MEASURE THEM
THERE", and after a check that stopped at its cost "WRITE RTOS = r AND ATOS
= a".  Lines that end in whole runs ("TAKE THEM FROM WHOLE RUNS") are
counted, not followed.  Per followed line: whether the run ended normally,
whether its check was made (or stopped), how many of the values named are
named again and how many of those with a smaller bound, and the truth of
whole runs as above.  Results: bench/sens_follow_every.txt.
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
GRI = st.GRI
SYNGAS = {'CH4': '0.0', 'H2': '1.0', 'CO': '1.0', 'O2': '1.0', 'N2': '3.76'}
BLEND = {'CH4': '0.7', 'H2': '0.6', 'O2': '1.7', 'N2': '6.39'}
# Cases beyond the tests: prescribed temperature (TProfile 1), syngas and
# methane-hydrogen blends on GRI-Mech (H + O2 = O + OH and CO + OH = H + CO2,
# HO2 + HO2 = O2 + H2O2 marked), constant volume, and ISens.
EVERY = {
    'h2-tpro-1atm-nt100': (H2, 'TPRO    1/', {}, [16], '1.0E-3', '100.'),
    'h2-tpro-5bar-1100K-nt100': (H2, 'TPRO    1/', {'T': '1100.', 'P': '5.0'}, [11, 16], '5.0E-4', '100.'),
    'h2-tpro-lean-950K-nt50': (H2, 'TPRO    1/', {'T': '950.', 'H2': '1.0'}, [16], '2.0E-3', '50.'),
    'h2-isens-1atm-nt50': (H2, 'ISEN    1/', {}, [16], '1.0E-3', '50.'),
    'gri-syngas-40bar-cv': (GRI, 'VPRO    1/', dict(SYNGAS, T='1000.', P='40.', TEND='0.002'), [45, 136], None, '20.'),
    'gri-syngas-40bar-cv-isens': (GRI, 'VPRO    1/ISEN    1/', dict(SYNGAS, T='1000.', P='40.', TEND='0.002'), [45],
                                  None, '20.'),
    'gri-blend-tpro-10bar': (GRI, 'TPRO    1/', dict(BLEND, T='1200.', P='10.', TEND='0.002'), [45, 152], None, '20.'),
    'gri-blend-20bar': (GRI, '', dict(BLEND, T='1000.', P='20.', TEND='0.02'), [45, 156], None, '20.'),
}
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


ADVICE = [
    ('ATOS+ATOL', re.compile(r'WRITE ATOS = *([0-9.E+-]+) AND ATOL = *([0-9.E+-]+) IN')),
    ('ATOS', re.compile(r'WRITE ATOS = *([0-9.E+-]+) IN')),
    ('ATOL', re.compile(r'WRITE ATOL = *([0-9.E+-]+) IN')),
    ('RTOS-measure', re.compile(r'RUN AGAIN WITH RTOS *([0-9.E+-]+), THE LEAST')),
    ('RTOS-learn', re.compile(r'AGAIN WITH RTOS *([0-9.E+-]+) TO LEARN IT')),
    ('RTOS-resolves', re.compile(r'RTOS *([0-9.E+-]+) RESOLVES THEM')),
]


def every_advice(listing, rtimes):
    """[(kind, values, [(key, row)])] of every line of the block: kind one
    of ADVICE, 'whole runs' or 'none'; values the numbers it names."""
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
        nxt = ' '.join(x.strip() for x in lines[j:j + 3] if not re.match(r'^      (REACTION|INITIAL)', x))
        kind, values = 'none', ()
        for k, rx in ADVICE:
            a = rx.search(nxt)
            if a:
                kind, values = k, a.groups()
                break
        else:
            if 'WHOLE RUNS' in nxt:
                kind = 'whole runs'
        b = re.search(r'UP TO +([0-9.]+) *%', nxt)
        for k in rows:
            out.setdefault((kind, values), []).append(((what, var), k, float(b.group(1)) if b else None))
    m = re.search(r'OR WRITE\s+RTOS = *([0-9.E+-]+) AND ATOS = *([0-9.E+-]+) IN THE CONDITIONS BLOCK', listing)
    if m:
        out.setdefault(('costly', m.groups()), [])
    return out


def bounds_of(listing, rtimes):
    """{((what, var), row): bound} of every line of the block."""
    return {(key, k): b for (kind, v), items in every_advice(listing, rtimes).items() for key, k, b in items}


def check_of(listing):
    if 'TO CHECK THEM STOPPED' in listing or 'TO CHECK THE TABLES STOPPED' in listing:
        return 'stopped'
    if 'SENSITIVITY CHECK -' in listing:
        return 'made'
    return 'none'


def follow_every(args):
    try:
        return follow_one(args)
    except Exception as e:  # a case that cannot be run or judged is reported, not lost
        return ['| %s | %s | ERROR %s | | | | | | | |' % (args[1], args[2], repr(e)[:120])]


def follow_one(args):
    build, case, rtos, work, judge = args
    base = dict(st.CASES[case][6]) if len(st.CASES[case]) > 6 else {}
    d = os.path.join(work, 'e-%s-%s' % (case, rtos))
    listing, times = run_case(d, case, rtos, base, build)
    rtimes = [float('%.3E' % t) for t in times]
    advice = every_advice(listing, rtimes)
    head = '| %s | %s | %s |' % (case, rtos, check_of(listing))
    if not advice:
        return [head + ' none | | | | | | |']
    out = []
    table = st.tables(listing)
    species = [n for (r, n) in table if r == min(r2 for r2, _ in table)] if table else []
    reactions = sorted({r for r, _ in table})
    peak = None
    for (kind, values), items in sorted(advice.items()):
        if kind in ('whole runs', 'none'):
            out.append(head + ' %s | %d | | | | | |' % (kind, len(items)))
            continue
        tol = dict(base)
        rtos2 = rtos
        if kind == 'ATOS+ATOL':
            tol['ATOS'], tol['ATOL'] = values
        elif kind in ('ATOS', 'ATOL'):
            tol[kind] = values[0]
        elif kind == 'costly':
            rtos2, tol['ATOS'] = values
        else:
            rtos2 = values[0]
        d2 = d + '-' + kind + '-'.join(values)
        listing2, times2 = run_case(d2, case, rtos2, tol, build)
        ran = 'yes' if 'CONGRATULATION' in listing2 else 'NO'
        bounds2 = bounds_of(listing2, [float('%.3E' % t) for t in times2])
        again = [(key, k, b) for key, k, b in items if (key, k) in bounds2]
        smaller = sum(1 for key, k, b in again if b is not None and bounds2[(key, k)] is not None and
                      bounds2[(key, k)] < b)
        truth = ''
        if judge and items:
            if peak is None:
                pk = os.path.join(work, case + '-peak.json')
                if os.path.exists(pk):
                    peak = json.load(open(pk))
                else:
                    peak = st.peaks(build, case, work)
                    json.dump(peak, open(pk, 'w'))
            table2 = st.tables(listing2)
            judged = off_before = off_after = 0
            worst = 0.0
            for (what, var), k, b in items:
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
            truth = '%d: %d / %d (%.2f %%)' % (judged, off_before, off_after, 100 * worst)
        out.append(head + ' %s %s | %d | %s | %s | %d | %d | %s |' % (
            kind, ' '.join(values), len(items), ran, check_of(listing2), len(again), smaller, truth))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('--rtos', nargs='*', default=['default', '1.0E-7', '1.0E-8'])
    ap.add_argument('--cases', nargs='*', default=None)
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--work', default=None)
    ap.add_argument('--every', action='store_true', help='follow every line of advice, on the cases beyond too')
    ap.add_argument('--judge', nargs='*', default=[], help='cases whose values whole runs judge (with --every)')
    a = ap.parse_args()
    if a.every:
        st.CASES.update(EVERY)
        build = os.path.abspath(a.build)
        work = a.work or tempfile.mkdtemp(prefix='sens_follow')
        os.makedirs(work, exist_ok=True)
        cases = a.cases or list(st.CASES)
        print('| case | RTOS | its check | advice followed | values named | ran | check of the followed run | '
              'named again | of them with a smaller bound | whole runs: judged: >5 % off before / after (largest) |')
        print('|---|---|---|---|---|---|---|---|---|---|')
        # The peaks of the judged cases first, one process each (the
        # variants of a case share them).
        for c in cases:
            pk = os.path.join(work, c + '-peak.json')
            if c in a.judge and not os.path.exists(pk):
                json.dump(st.peaks(build, c, work), open(pk, 'w'))
        jobs = [(build, c, r, work, c in a.judge) for c in cases for r in a.rtos]
        with cf.ProcessPoolExecutor(a.jobs) as ex:
            for res in ex.map(follow_every, jobs):
                for ln in res:
                    print(ln, flush=True)
        return
    build = os.path.abspath(a.build)
    work = a.work or tempfile.mkdtemp(prefix='sens_follow')
    os.makedirs(work, exist_ok=True)
    print('| case | RTOS | written | values named | named again | ran | resolved by whole runs: '
          '>5 % off before / after (largest after) |')
    print('|---|---|---|---|---|---|---|')
    jobs = [(build, c, r, work) for c in (a.cases or list(st.CASES)) for r in a.rtos]
    with cf.ProcessPoolExecutor(a.jobs) as ex:
        for res in ex.map(one, jobs):
            for ln in res:
                print(ln, flush=True)


if __name__ == '__main__':
    main()
