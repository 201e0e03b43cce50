#!/usr/bin/env python3
"""accuracy.py BASE NEW WORK [--quick] [--only TEXT]: how close the engines of
two builds come to a tight-tolerance reference on the benchmark cases of
compare.py, and whether the second build is as accurate as the first.

Per case the reference is the same case integrated by NEW with DASSL at
RTOL 1e-10, ATOL 1e-18 (sensitivity cases: RTOS 1e-8, ATOS 1e-13; DASSL
stops near the start of the hydrogen sensitivity case at these tolerances,
in the base commit as well, so there LIMEX makes the reference and the
table says so).  Each
build runs the case as it stands (output grid NT = 100) and once more with a
dense output grid (NT = 10000; rows fall at the first step past each grid
time, so the grid does not change the steps: the script checks that every
row of the plain run is a row of the dense one).  Compared with the
reference, each a relative deviation:

  t_ign     time at which the temperature first reaches its initial value
            + 400 K, interpolated linearly between the rows of the dense
            state store fort.8 (zone cases: the mean of the zone
            temperatures)
  T_peak    highest temperature of the dense fort.8
            (both beyond half a unit of the last printed digit of the
            times and temperatures they come from)
  end       the last row of fort.29 (the state at the end time)
  end vals  zone and sensitivity cases: every number of the last block of
            fort.8 (the zones' states; state and sensitivities)
  off-front the rows of fort.29 away from the ignition front (temperature
            changes by less than 1 % to both neighbours), against the dense
            reference fort.29 interpolated (cubic) to each row's time; the
            row's time is known to six significant digits, and so are the
            times of the reference's rows, so a row is compared with the
            reference over that time window (the reference's values within
            one unit of the time's sixth digit either side)

A vector's deviation is max |x - ref| / (|ref| + 1e-6 * m + 1e-15) over its
numbers, m the largest magnitude of that column in the reference run (values
far below their own scale count at that scale; values that stay below 1e-15,
such as a species that is not formed, count absolutely), after taking off the
rounding of the file from each of the two numbers: half a unit of the last
printed digit, and for fort.29 at least half a unit of the sixth significant
digit (the rows of fort.29 are made from the output point as the state store
keeps it, times and concentrations with six significant digits, so its
numbers are printed with nine digits but known to about six).  NEW meets the
criterion for a case when each deviation is at most 1.5 times BASE's or below
1e-6, whichever is larger.

--reuse evaluates the runs already in WORK without running anything.
"""
import argparse
import bisect
import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

NUM = re.compile(r'[-+]?(?:\d+\.\d*|\.\d+)(?:[EeDd][-+]?\d+)?')
REF_TOL = ['RTOL=1.0E-10', 'ATOL=1.0E-18']
REF_SENS = ['RTOS=1.0E-8', 'ATOS=1.0E-13']
FLOOR = 1e-6
ABS_FLOOR = 1e-15
SLACK = 1.5
STORED_DIGITS = 6


def numbers(line):
    """Numbers of a line with the unit of the last printed digit of each."""
    out = []
    for m in NUM.findall(line):
        mant, _, ex = re.sub(r'[Dd]', 'E', m).partition('E')
        dec = len(mant.split('.')[1]) if '.' in mant else 0
        out.append((float(mant + ('E' + ex if ex else '')), 10.0 ** (int(ex or 0) - dec)))
    return out


def sixth_digit(x):
    """Unit of the sixth significant digit of x (0 for zero, which the state
    store keeps exactly)."""
    return 10.0 ** (math.floor(math.log10(abs(x))) - (STORED_DIGITS - 1)) if x else 0.0


def quotient_unit(x, total):
    """Unit of a mole fraction x = c / total made from a concentration c and
    the total concentration, both kept to six significant digits: the
    relative units of the two add up."""
    c = x * total
    return abs(x) * (sixth_digit(c) / abs(c) + sixth_digit(total) / abs(total)) if c and total else 0.0


class Table(list):
    """Rows of fort.29; fractions: a table of mole fractions of one zone."""
    fractions = False


def read29(path):
    """Rows of the result table (t first) as lists of (value, unit); the unit
    is at least that of the sixth significant digit, and in a table of mole
    fractions (t, T, total concentration, p, then the species) a species'
    unit is that of the quotient (see the introduction)."""
    rows = Table()
    mole = False
    with open(path, encoding='latin-1') as f:
        for line in f:
            s = line.strip()
            if s.startswith('>DATA'):
                mole = 'Mole fractions' in s
            elif s.split()[:4] == ['t(s)', 'T(K)', 'conc.', 'P(BAR)']:
                rows.fractions = mole
            if not s or s[0] in '>%<' or not re.match(r'^[-+ ]?[0-9.]', s):
                continue
            v = [(x, max(u, sixth_digit(x))) for x, u in numbers(line)]
            if rows.fractions and len(v) > 4:
                v[4:] = [(x, max(u, quotient_unit(x, v[2][0]))) for x, u in v[4:]]
            if v:
                rows.append(v)
    return rows


def read8(path):
    """Blocks of the state store fort.8: every number after the block's index."""
    blocks = []
    with open(path, encoding='latin-1') as f:
        for line in f:
            s = line.strip()
            if s.startswith('>TIM'):
                blocks.append(numbers(s[len('>TIM') + 3:]))
            elif blocks and s and not s.startswith(('<', '>')):
                blocks[-1].extend(numbers(line))
    return blocks


def temperatures(blocks, zones):
    """(t, T, unit of t, unit of T) per block; zone cases: the mean of the
    zone temperatures."""
    out = []
    for b in blocks:
        if zones:
            per = len(b) // zones
            temps = [b[z * per + 1][0] for z in range(zones)]
            out.append((b[0][0], sum(temps) / zones, b[0][1], b[1][1]))
        else:
            out.append((b[0][0], b[1][0], b[0][1], b[1][1]))
    return out


def ignition(tt):
    """Time of the initial temperature + 400 K, with the unit of the last
    printed digit of the times it comes from."""
    t0 = tt[0][1] + 400.0
    for (ta, xa, ua, _), (tb, xb, ub, _) in zip(tt, tt[1:]):
        if xa < t0 <= xb:
            return ta + (t0 - xa) * (tb - ta) / (xb - xa), max(ua, ub)
    return None, 0.0


def peak(tt):
    x = max(tt, key=lambda r: r[1])
    return x[1], x[3]


def rel(x, ref):
    """Relative deviation of (value, unit) from (value, unit) beyond half a
    unit of the last printed digit of each."""
    if x[0] is None or ref[0] is None:
        return None
    e = max(0.0, abs(x[0] - ref[0]) - 0.5 * (x[1] + ref[1]))
    return e / abs(ref[0]) if ref[0] else e


def vector_dev(vals, refs, scale):
    d = 0.0
    for (x, ux), (r, ur), m in zip(vals, refs, scale):
        e = max(0.0, abs(x - r) - 0.5 * (ux + ur))
        if e > 0.0:
            d = max(d, e / (abs(r) + FLOOR * m + ABS_FLOOR))
    return d


def column_scale(rows):
    n = max(len(r) for r in rows)
    return [max((abs(r[i][0]) for r in rows if i < len(r)), default=0.0) for i in range(n)]


def cubic(ref_t, ref_rows, t, col):
    i = bisect.bisect_left(ref_t, t)
    lo = max(0, min(i - 2, len(ref_t) - 4))
    idx = range(lo, min(lo + 4, len(ref_t)))
    s = 0.0
    for j in idx:
        w = 1.0
        for k in idx:
            if k != j and ref_t[j] != ref_t[k]:
                w *= (t - ref_t[k]) / (ref_t[j] - ref_t[k])
        s += w * ref_rows[j][col][0]
    return s


def off_front(rows, ref_rows, scale):
    """Deviation of the rows away from the front, interpolating the reference.
    Reference rows whose printed times are equal (tables with few digits) are
    taken once: interpolation needs distinct times."""
    distinct = Table(r for i, r in enumerate(ref_rows) if i == 0 or r[0][0] != ref_rows[i - 1][0][0])
    distinct.fractions = ref_rows.fractions
    ref_rows = distinct
    ref_t = [r[0][0] for r in ref_rows]
    d = 0.0
    n = 0
    for i, row in enumerate(rows):
        temp = row[1][0]
        nb = [rows[j][1][0] for j in (i - 1, i + 1) if 0 <= j < len(rows)]
        if any(abs(x - temp) >= 0.01 * temp for x in nb):
            continue
        n += 1
        t, ut = row[0]
        # half a unit of the row's time and half a unit of the reference's
        # times around it
        window = (t - ut, t, t + ut)
        for c in range(1, len(row)):
            x, ux = row[c]
            refs = [cubic(ref_t, ref_rows, tw, c) for tw in window]
            r = refs[1]
            dist = max(0.0, min(refs) - x, x - max(refs))
            ur = quotient_unit(r, cubic(ref_t, ref_rows, t, 2)) if ref_rows.fractions and c > 3 else sixth_digit(r)
            e = max(0.0, dist - 0.5 * (ux + ur))
            if e > 0.0:
                d = max(d, e / (abs(r) + FLOOR * scale[c] + ABS_FLOOR))
    return d, n


def run_case(build, case_dir, tag):
    d = os.path.join(case_dir, tag)
    compare.fresh(case_dir, d)
    rc = subprocess.run([os.path.join(build, 'qelsim', 'qelsim')], cwd=d, stdin=subprocess.DEVNULL,
                        stdout=open(os.path.join(d, 'listing.txt'), 'w'), stderr=subprocess.STDOUT).returncode
    return d, rc


def fmt(x):
    return '-' if x is None else f'{x:.2e}'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('base')
    ap.add_argument('new')
    ap.add_argument('work')
    ap.add_argument('--quick', action='store_true')
    ap.add_argument('--only', default='')
    ap.add_argument('--reuse', action='store_true')
    a = ap.parse_args()
    hdr = ('case', 't_ign ref', 't_ign base/new', 'T_peak ref', 'T_peak base/new', 'end base/new',
           'end vals base/new', 'off-front base/new (rows)', 'new meets')
    print('| ' + ' | '.join(hdr) + ' |')
    print('|' + '---|' * len(hdr))
    all_ok = True
    for name, ex, opts, cond, zones, quick, group in compare.CASES:
        if a.quick and not quick:
            continue
        label = f'{name} {compare.integrator(opts)}'
        if a.only and a.only not in label:
            continue
        root = os.path.join(a.work, label.replace(' ', '_'))
        sens = any(o.startswith('ISEN') for o in opts)
        ref_opts = [o for o in opts if not o.startswith('EXTR')] + compare.DASSL
        ref_cond = [c for c in cond if not c.startswith(('RTOL', 'ATOL', 'RTOS', 'ATOS'))] + REF_TOL
        if sens:
            ref_cond += REF_SENS
        dirs = {}
        for key, o, c in (('case', opts, cond), ('ref', ref_opts, ref_cond)):
            for grid, nt in (('plain', []), ('dense', ['NT=10000.'])):
                dirs[key, grid] = os.path.join(root, f'{key}-{grid}')
                if not a.reuse:
                    compare.prepare_case(dirs[key, grid], ex, o, c + nt, zones, a.new)
        out = {}
        failed = []
        ref = {}
        ref_by = 'DASSL'

        def run(build, case_dir, tag):
            if a.reuse:
                with open(os.path.join(case_dir, 'fort.2'), encoding='latin-1') as f:
                    limex = tag == 'ref' and compare.LIMEX[0] in f.read()
                return os.path.join(case_dir, tag), (1 if limex else 0)
            return run_case(build, case_dir, tag)

        for grid in ('plain', 'dense'):
            d, rc = run(a.new, dirs['ref', grid], 'ref')
            if rc != 0 and sens and a.reuse:
                ref_by, rc = 'LIMEX', 0
            elif rc != 0 and sens:
                ref_by = 'LIMEX'
                limex = [o for o in ref_opts if not o.startswith('EXTR')] + compare.LIMEX
                compare.prepare_case(dirs['ref', grid], ex, limex, ref_cond + (['NT=10000.'] if grid == 'dense' else []),
                                     zones, a.new)
                d, rc = run(a.new, dirs['ref', grid], 'ref')
            if rc != 0:
                failed.append(f'reference {grid}')
            ref[grid] = d
        for key, build in (('base', a.base), ('new', a.new)):
            out[key] = {}
            for grid in ('plain', 'dense'):
                d, rc = run(build, dirs['case', grid], key)
                if rc != 0:
                    failed.append(f'{key} {grid}')
                out[key][grid] = d
        if failed:
            print(f'| {label} | run failed: {", ".join(failed)} |' + ' |' * (len(hdr) - 2))
            all_ok = False
            continue
        ref29 = read29(os.path.join(ref['plain'], 'fort.29'))
        refd29 = read29(os.path.join(ref['dense'], 'fort.29'))
        ref8 = read8(os.path.join(ref['dense'], 'fort.8'))
        ref_end8 = read8(os.path.join(ref['plain'], 'fort.8'))
        ref_tt = temperatures(ref8, zones)
        ref_ign = ignition(ref_tt)
        ref_peak = peak(ref_tt)
        scale29 = column_scale(refd29)
        scale8 = column_scale(ref_end8)
        devs = {}
        notes = []
        for key in ('base', 'new'):
            plain29 = read29(os.path.join(out[key]['plain'], 'fort.29'))
            dense29 = read29(os.path.join(out[key]['dense'], 'fort.29'))
            dense_rows = {tuple(x for x, _ in r) for r in dense29}
            if not all(tuple(x for x, _ in r) in dense_rows for r in plain29):
                notes.append(f'{key}: the dense grid changed the steps')
            tt = temperatures(read8(os.path.join(out[key]['dense'], 'fort.8')), zones)
            end8 = read8(os.path.join(out[key]['plain'], 'fort.8'))
            dv = {
                't_ign': rel(ignition(tt), ref_ign),
                'T_peak': rel(peak(tt), ref_peak),
                'end': vector_dev(plain29[-1][1:], ref29[-1][1:], scale29[1:]),
                'end vals': vector_dev(end8[-1][1:], ref_end8[-1][1:], scale8[1:]) if (zones or sens) else None,
            }
            dv['off-front'], nrows = off_front(plain29, refd29, scale29)
            dv['rows'] = nrows
            devs[key] = dv
        bad = []
        for q in ('t_ign', 'T_peak', 'end', 'end vals', 'off-front'):
            b, n = devs['base'][q], devs['new'][q]
            if n is None and b is None:
                continue
            if n is None or (b is not None and n > max(SLACK * b, FLOOR)):
                bad.append(q)
        ok = not bad
        all_ok = all_ok and ok
        b, n = devs['base'], devs['new']
        if ref_by != 'DASSL':
            notes.append(f'reference by {ref_by}')
        cells = (label, fmt(ref_ign[0]), f"{fmt(b['t_ign'])} / {fmt(n['t_ign'])}", f'{ref_peak[0]:.6g}',
                 f"{fmt(b['T_peak'])} / {fmt(n['T_peak'])}", f"{fmt(b['end'])} / {fmt(n['end'])}",
                 f"{fmt(b['end vals'])} / {fmt(n['end vals'])}",
                 f"{fmt(b['off-front'])} ({b['rows']}) / {fmt(n['off-front'])} ({n['rows']})",
                 ('yes' if ok else 'NO: ' + ', '.join(bad)) + (' (' + '; '.join(notes) + ')' if notes else ''))
        print('| ' + ' | '.join(cells) + ' |', flush=True)
    print(f'(deviation from the reference, relative; criterion: new <= max({SLACK} x base, {FLOOR:g}))')
    print('all cases meet the criterion' if all_ok else 'SOME CASES DO NOT MEET THE CRITERION')
    return 0 if all_ok else 1


if __name__ == '__main__':
    sys.exit(main())
