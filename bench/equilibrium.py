#!/usr/bin/env python3
"""equilibrium.py CASE [--block N] [--mode hp|uv|tp|tv]

Independent check of the end state of a single-zone run against chemical
equilibrium computed here from the NASA polynomials of CASE/fort.9 alone
(Gibbs minimisation by element potentials; no code of the engine is used).

The element totals and the initial enthalpy (or internal energy) are taken
from the first row of the run's fort.29 block, the end state from its last
row. Mode hp: adiabatic at constant pressure (T from the initial enthalpy);
uv: adiabatic at constant volume; tp, tv: the run's end temperature kept.
Prints T, P and every species with mole fraction above 1e-12: run, equilibrium
and the ratio, then the largest deviations.
"""
import argparse
import math
import os
import sys

R = 8.3143          # J/(mol K), the gas constant of the engine
PSTD = 1.0e5        # Pa, standard pressure of the polynomials


def read_thermo(path):
    """NASA 7-coefficient polynomials of fort.9: {name: (elements, tlow, thigh, tmid, hi[7], lo[7])}."""
    lines = [l.rstrip('\n') for l in open(path) if not l.startswith('*')]
    out = {}
    i = 0
    while i + 3 < len(lines):
        head = lines[i]
        if not head.strip() or head.strip().upper().startswith(('THER', 'END')):
            i += 1
            continue
        name = head[:8].strip()
        elem = {}
        for k in range(4):
            sym = head[24 + 5 * k:26 + 5 * k].strip()
            cnt = head[26 + 5 * k:29 + 5 * k].strip()
            if sym and cnt and sym != '0':
                n = int(float(cnt))
                if n:
                    elem[sym.upper()] = elem.get(sym.upper(), 0) + n
        tl, th, tm = float(head[46:56]), float(head[56:66]), float(head[66:74] or 1000.0)
        vals = []
        for l in lines[i + 1:i + 4]:
            for k in range(5):
                f = l[15 * k:15 * k + 15].strip()
                if f:
                    vals.append(float(f))
        hi, lo = vals[0:7], vals[7:14]
        out[name] = (elem, tl, th, tm, hi, lo)
        i += 4
    return out


def coefs(th, t):
    return th[4] if t >= th[3] else th[5]


def h_rt(th, t):
    a = coefs(th, t)
    return a[0] + a[1] * t / 2 + a[2] * t**2 / 3 + a[3] * t**3 / 4 + a[4] * t**4 / 5 + a[5] / t


def s_r(th, t):
    a = coefs(th, t)
    return a[0] * math.log(t) + a[1] * t + a[2] * t**2 / 2 + a[3] * t**3 / 3 + a[4] * t**4 / 4 + a[6]


def cp_r(th, t):
    a = coefs(th, t)
    return a[0] + a[1] * t + a[2] * t**2 + a[3] * t**3 + a[4] * t**4


def g_rt(th, t):
    return h_rt(th, t) - s_r(th, t)


def solve(a, b):
    """Gaussian elimination with partial pivoting (small dense systems)."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        if m[c][c] == 0:
            raise ZeroDivisionError('singular')
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            for k in range(c, n + 1):
                m[r][k] -= f * m[c][k]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        x[r] = (m[r][n] - sum(m[r][k] * x[k] for k in range(r + 1, n))) / m[r][r]
    return x


def equilibrate_tv(names, thermo, elems, bvec, t, vol, lam=None):
    """Moles at temperature t (K) in volume vol (m3) with element totals bvec (mol).

    n_j = vol P0/(R T) exp(-g_j/RT + sum_k lam_k a_kj); the dual function
    sum_j n_j - lam.b is convex in lam, minimised by damped Newton."""
    a = [[thermo[s][0].get(e, 0) for s in names] for e in elems]
    base = [math.log(vol * PSTD / (R * t)) - g_rt(thermo[s], t) for s in names]
    ne = len(elems)
    if lam is None:
        lam = [0.0] * ne

    def moles(l):
        return [math.exp(min(700.0, base[j] + sum(l[k] * a[k][j] for k in range(ne)))) for j in range(len(names))]

    def dual(l):
        return sum(moles(l)) - sum(l[k] * bvec[k] for k in range(ne))

    for _ in range(500):
        n = moles(lam)
        g = [sum(a[k][j] * n[j] for j in range(len(names))) - bvec[k] for k in range(ne)]
        if max(abs(g[k]) / bvec[k] for k in range(ne)) < 1e-13:
            return n, lam
        h = [[sum(a[k][j] * a[l][j] * n[j] for j in range(len(names))) for l in range(ne)] for k in range(ne)]
        d = solve(h, [-x for x in g])
        f0 = dual(lam)
        step = 1.0
        while step > 1e-12:
            trial = [lam[k] + step * d[k] for k in range(ne)]
            if dual(trial) <= f0 + 1e-14 * abs(f0):
                break
            step *= 0.5
        lam = trial
    raise RuntimeError('element potentials did not converge')


def equilibrate(names, thermo, elems, bvec, t, p=None, vol=None):
    """Equilibrium moles at (t, p) or (t, vol)."""
    if vol is not None:
        return equilibrate_tv(names, thermo, elems, bvec, t, vol)[0]
    ntot = sum(bvec)
    lam = None
    for _ in range(200):
        vol = ntot * R * t / p
        n, lam = equilibrate_tv(names, thermo, elems, bvec, t, vol, lam)
        new = sum(n)
        if abs(new - ntot) < 1e-12 * ntot:
            return n
        ntot = new
    raise RuntimeError('pressure iteration did not converge')


def enthalpy(names, thermo, n, t):
    return sum(n[j] * h_rt(thermo[s], t) * R * t for j, s in enumerate(names))


def read_block(path, block):
    """Rows of the block-th >DATA block of fort.29: (titles, rows)."""
    blocks = []
    cur = None
    for line in open(path):
        if line.startswith('>'):
            cur = {'titles': None, 'rows': []}
            blocks.append(cur)
        elif line.startswith('<') or cur is None or not line.strip():
            continue
        elif cur['titles'] is None:
            cur['titles'] = [line[1 + 18 * k:1 + 18 * k + 18].strip() for k in range((len(line) - 1) // 18 + 1)]
            cur['titles'] = [x for x in cur['titles'] if x]
        else:
            cur['rows'].append([float(x.replace('D', 'E')) for x in line.split()])
    b = blocks[block - 1]
    return b['titles'], b['rows']


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('case')
    ap.add_argument('--block', type=int, default=1)
    ap.add_argument('--mode', default='hp', choices=['hp', 'uv', 'tp', 'tv'])
    ap.add_argument('--show', type=float, default=1e-12)
    a = ap.parse_args()
    thermo = read_thermo(os.path.join(a.case, 'fort.9'))
    titles, rows = read_block(os.path.join(a.case, 'fort.29'), a.block)
    species = titles[4:]
    species = [s for s in species if s not in ('T (K)',)]
    names = [s for s in species if s in thermo]
    first, last = rows[0], rows[-1]
    col = {s: 4 + i for i, s in enumerate(titles[4:])}
    mole = True   # fort.29 with option MOLE: mole fractions, third column total concentration

    def state(row):
        t, ctot, pbar = row[1], row[2], row[3]
        x = [row[col[s]] for s in names]
        return t, ctot, pbar * 1e5, x

    t0, c0, p0, x0 = state(first)
    t1, c1, p1, x1 = state(last)
    elems = sorted({e for s in names for e in thermo[s][0]})
    # element totals per m3 of the initial gas, and of the end state
    n0 = [c0 * xi for xi in x0]
    n1 = [c1 * xi for xi in x1]
    b0 = [sum(thermo[s][0].get(e, 0) * n0[j] for j, s in enumerate(names)) for e in elems]
    b1 = [sum(thermo[s][0].get(e, 0) * n1[j] for j, s in enumerate(names)) for e in elems]
    # elements absent from the mixture, and the species made of them, take no part
    absent = {e for k, e in enumerate(elems) if b0[k] == 0.0}
    keep = [j for j, s in enumerate(names) if not absent & set(thermo[s][0])]
    names = [names[j] for j in keep]
    x0 = [x0[j] for j in keep]
    x1 = [x1[j] for j in keep]
    n0 = [n0[j] for j in keep]
    n1 = [n1[j] for j in keep]
    b0 = [b for k, b in enumerate(b0) if elems[k] not in absent]
    b1 = [b for k, b in enumerate(b1) if elems[k] not in absent]
    elems = [e for e in elems if e not in absent]
    print(f'elements {elems}')
    print('element totals in 1 m3 at start / end (per m3 of its own volume):')
    for k, e in enumerate(elems):
        print(f'  {e:3s} {b0[k]:.10e} {b1[k]:.10e}')
    h0 = enthalpy(names, thermo, n0, t0)        # J per m3 of initial gas
    u0 = h0 - sum(n0) * R * t0
    # equilibrium of the initial amounts (1 m3 of initial gas)
    if a.mode == 'tp':
        teq = t1
        neq = equilibrate(names, thermo, elems, b0, teq, p=p1)
    elif a.mode == 'tv':
        teq = t1
        neq = equilibrate(names, thermo, elems, b0, teq, vol=1.0)
    else:
        lo, hi = 300.0, 4500.0
        for _ in range(100):
            teq = 0.5 * (lo + hi)
            if a.mode == 'hp':
                n = equilibrate(names, thermo, elems, b0, teq, p=p0)
                f = enthalpy(names, thermo, n, teq) - h0
            else:
                n = equilibrate(names, thermo, elems, b0, teq, vol=1.0)
                f = enthalpy(names, thermo, n, teq) - sum(n) * R * teq - u0
            if f > 0:
                hi = teq
            else:
                lo = teq
            if hi - lo < 1e-7:
                break
        neq = n
    ntot = sum(neq)
    xeq = [v / ntot for v in neq]
    peq = ntot * R * teq / 1.0 if a.mode in ('uv', 'tv') else p0
    print(f'T   run {t1:.6f} K   equilibrium {teq:.6f} K   diff {t1 - teq:+.4f} K')
    print(f'P   run {p1 / 1e5:.6f} bar equilibrium {peq / 1e5:.6f} bar')
    print(f'{"species":8s} {"x run":>13s} {"x equil":>13s} {"ratio":>10s}')
    worst = []
    for j, s in enumerate(names):
        if max(x1[j], xeq[j]) > a.show:
            r = x1[j] / xeq[j] if xeq[j] > 0 else float('inf')
            print(f'{s:8s} {x1[j]:13.6e} {xeq[j]:13.6e} {r:10.6f}')
            if max(x1[j], xeq[j]) > 1e-8:
                worst.append((abs(math.log(r)) if r > 0 else 99, s, r))
    worst.sort(reverse=True)
    print('largest |ln ratio| (x > 1e-8):', ', '.join(f'{s} {r:.5f}' for _, s, r in worst[:6]))


if __name__ == '__main__':
    main()
