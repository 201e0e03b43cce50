#!/usr/bin/env python3
"""qk.py CASE [--block N] : per reversible reaction of CASE/fort.4, ln(Q/Kc) of
the last row of fort.29 (Kc from the NASA polynomials of fort.9, here), and the
departure that a two-point Arrhenius fit of the reverse rate implies (0 with --exact),
ln(Kc_fit/Kc) with Kc_fit exact at TU = max(lower limit + 380 K) and
TO = min(switch + 1500 K) over the educts. Fall-off reactions get 0."""
import argparse, math, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import equilibrium as q


def ln_kc(thermo, edu, pro, t):
    dg = sum(q.g_rt(thermo[s], t) for s in pro) - sum(q.g_rt(thermo[s], t) for s in edu)
    dn = len(pro) - len(edu)
    return -dg - dn * math.log(8.3143e-5 * t)


def window(thermo, edu):
    tu, to = 0.0, 1e30
    for s in edu:
        th = thermo[s]
        tu = max(tu, th[1] - 20 + 400)
        to = min(to, th[3] + 1500)
    if to > 6000:
        tu = max(tu, 1000.0)
    return tu, to


def reactions(path, species):
    out = []
    lines = [l.rstrip('\n') for l in open(path)]
    i = lines.index('MECHANISM') if 'MECHANISM' in lines else 0
    for k in range(i + 1, len(lines)):
        l = lines[k].ljust(80)
        if l.startswith('END'):
            break
        if l.startswith(('#', '*', '-', '$', '@')) or not l.strip():
            continue
        fields = [l[9 * f:9 * f + 8].strip() for f in range(5)]
        seps = [l[9 * f + 8] for f in range(5)]
        edu, pro, side, rev = [], [], 0, False
        for f in range(5):
            if f > 0 and seps[f - 1] in '=>':
                side = 1
                rev = rev or seps[f - 1] == '='
            if fields[f] and fields[f] in species:
                (pro if side else edu).append(fields[f])
        fall = k + 1 < len(lines) and lines[k + 1].startswith('#')
        out.append((k, l[:45].rstrip(), edu, pro, rev, fall))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('case')
    ap.add_argument('--block', type=int, default=1)
    ap.add_argument('--all', action='store_true')
    ap.add_argument('--exact', action='store_true', help='run with option RevSim--: no fitted reverse rates')
    a = ap.parse_args()
    thermo = q.read_thermo(os.path.join(a.case, 'fort.9'))
    titles, rows = q.read_block(os.path.join(a.case, 'fort.29'), a.block)
    last = rows[-1]
    t, ctot = last[1], last[2]
    conc = {s: last[4 + i] * ctot for i, s in enumerate(titles[4:]) if s in thermo}
    n = 0
    worst = 0.0
    print(f'T = {t} K, c = {ctot} mol/m3')
    print(f'{"reaction":45s} {"ln(Q/Kc)":>10s} {"fit":>10s} {"diff":>10s}')
    for k, text, edu, pro, rev, fall in reactions(os.path.join(a.case, 'fort.4'), conc):
        if not rev or any(conc[s] <= 0 for s in edu + pro):
            continue
        lq = sum(math.log(conc[s]) for s in pro) - sum(math.log(conc[s]) for s in edu)
        lk = ln_kc(thermo, edu, pro, t)
        if fall or a.exact:
            fit = 0.0
        else:
            tu, to = window(thermo, edu)
            ku, ko = ln_kc(thermo, edu, pro, tu), ln_kc(thermo, edu, pro, to)
            fit = ku + (ko - ku) * (1 / t - 1 / tu) / (1 / to - 1 / tu) - lk
        d = lq - lk - fit
        n += 1
        worst = max(worst, abs(d))
        if a.all or abs(d) > 0.01:
            print(f'{text:45s} {lq - lk:10.5f} {fit:10.5f} {d:10.5f}{"  fall-off" if fall else ""}')
    print(f'{n} reversible reactions, largest |ln(Q/Kc) - fit| = {worst:.5f}')


if __name__ == '__main__':
    main()
