#!/usr/bin/env python3
"""Accuracy of the hydrogen-air ILDM tables of examples/h2-air-ildm.

Runs the 1-D, the 2-D, the 2-D-from-1-D table and the 1-D table of the global
quasi-linearisation (examples/h2-air-ildm/run.sh) and, with the example's own NASA polynomials (fort.9) and the mixing point of
the configuration (H2:O2:N2 = 2:1:3.76 at 1000 K and 1 atm), reports per table:

- vertices and their codes: solved (0), boundary (-1), outside the domain
  (-7), failed (any other);
- the largest distance in temperature between the table and the engine's own
  ignition trajectory (fort.21) after ignition, at equal table coordinates
  (H2O, and OH in 2-D): the table's temperature column interpolated in the
  cells whose corners are all solved (linear in 1-D, bilinear in 2-D), the
  trajectory's temperature computed here from its enthalpy and composition;
- the largest deviation of the solved vertices from the element composition
  and the enthalpy of the mixing point (state enthalpy, and the enthalpy of
  the vertex's composition at its listed temperature);
- the smallest specific mole number and the temperature range of the solved
  vertices;
and compares the quasi-linearisation table with the ILDM table of the same
configuration at equal H2O.

Usage: bench/ildm_accuracy.py [build directory]   (default build/release)
"""

import math
import os
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
R = 8.3143  # J/(mol K), the gas constant of the engine
ATOM = {"H": 1.00794, "O": 15.9994, "N": 14.0067, "AR": 39.948}


def read_thermo(path):
    """NASA 7-coefficient polynomials: name -> (elements, tlo, thi, tmid, high, low)."""
    out = {}
    with open(path) as f:
        lines = [l.rstrip("\n") for l in f if not l.startswith("*")]
    i = 0
    while i + 3 < len(lines):
        l1 = lines[i]
        name = l1[:16].split()[0]
        elems = {}
        for k in range(4):
            sym = l1[24 + 5 * k:26 + 5 * k].strip()
            cnt = l1[26 + 5 * k:29 + 5 * k].strip()
            if sym and cnt and int(cnt) > 0:
                elems[sym.upper()] = int(cnt)
        tlo, thi, tmid = (float(x) for x in l1[45:].split()[:3])
        text = lines[i + 1][:75] + lines[i + 2][:75] + lines[i + 3][:60]
        coef = [float(text[15 * k:15 * k + 15]) for k in range(14)]
        out[name] = (elems, tlo, thi, tmid, coef[:7], coef[7:])
        i += 4
    return out


def h_molar(th, t):
    """J/mol at T."""
    _, _, _, tmid, high, low = th
    a = high if t > tmid else low
    return R * t * (a[0] + a[1] * t / 2 + a[2] * t ** 2 / 3 + a[3] * t ** 3 / 4 + a[4] * t ** 4 / 5 + a[5] / t)


def cp_molar(th, t):
    _, _, _, tmid, high, low = th
    a = high if t > tmid else low
    return R * (a[0] + a[1] * t + a[2] * t ** 2 + a[3] * t ** 3 + a[4] * t ** 4)


def enthalpy(thermo, species, phi, t):
    return sum(p * h_molar(thermo[s], t) for s, p in zip(species, phi))


def temperature(thermo, species, phi, h, t0=1500.0):
    t = t0
    for _ in range(100):
        f = enthalpy(thermo, species, phi, t) - h
        d = sum(p * cp_molar(thermo[s], t) for s, p in zip(species, phi))
        step = f / d
        t = min(max(t - step, 50.0), 10000.0)
        if abs(step) < 1e-9 * t:
            break
    return t


def field(s):
    s = s.strip()
    if "E" not in s.upper():
        k = max(s.rfind("-"), s.rfind("+"))
        if k > 0:
            s = s[:k] + "E" + s[k:]
    return float(s)


def read_table(path):
    with open(path) as f:
        rec = [l.rstrip("\n") for l in f]
    i = rec.index(">RED")
    nprop = int(rec[i + 1].split()[0])
    names = []
    j = i + 2
    while len(names) < nprop:
        line = rec[j]
        for k in range(0, len(line), 13):
            if len(names) < nprop and line[k:k + 8]:
                names.append(line[k:k + 8].strip())
        j += 1
    t = rec.index(">TAB")
    head = [int(x) for x in rec[t + 1].split()]
    ncel2, nvert, ndim, nprop = head[1], head[2], head[3], head[4]
    ints = []
    k = t + 2

    def take(count):
        nonlocal k
        vals = []
        lines = max(1, -(-count // 10))
        for _ in range(lines):
            vals += [int(rec[k][8 * m:8 * m + 8]) for m in range(len(rec[k]) // 8)]
            k += 1
        return vals[:count]

    iy = take(ndim * ncel2)
    ivert = take((2 ** ndim) * ncel2)
    icord = take(ndim * nvert)
    iret = take(nvert)
    vals = []
    while rec[k] != "<   ":
        line = rec[k]
        vals += [field(line[20 * m:20 * m + 20]) for m in range(len(line) // 20)]
        k += 1
    prop = [vals[nprop * v:nprop * (v + 1)] for v in range(nvert)]
    return dict(names=names, ndim=ndim, ncell=ncel2, nvert=nvert, iy=iy, ivert=ivert, icord=icord, iret=iret,
                prop=prop)


def read_trajectory(path, nhpw):
    nums = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            nums += [field(line[15 * m:15 * m + 15]) for m in range(len(line) // 15 + 1) if line[15 * m:15 * m + 15].strip()]
    per = nhpw + 1
    return [nums[per * r:per * (r + 1)] for r in range(len(nums) // per)]


def bilinear_inverse(c, p):
    """(s, t) with the bilinear map of corners c[0..3] (binary order) at p, or None."""
    s, t = 0.5, 0.5
    for _ in range(50):
        x = [(1 - s) * (1 - t) * c[0][m] + s * (1 - t) * c[1][m] + (1 - s) * t * c[2][m] + s * t * c[3][m]
             for m in range(2)]
        ds = [(1 - t) * (c[1][m] - c[0][m]) + t * (c[3][m] - c[2][m]) for m in range(2)]
        dt = [(1 - s) * (c[2][m] - c[0][m]) + s * (c[3][m] - c[1][m]) for m in range(2)]
        det = ds[0] * dt[1] - ds[1] * dt[0]
        if det == 0:
            return None
        r = [p[m] - x[m] for m in range(2)]
        a = (r[0] * dt[1] - r[1] * dt[0]) / det
        b = (ds[0] * r[1] - ds[1] * r[0]) / det
        s, t = s + a, t + b
        if abs(a) + abs(b) < 1e-12:
            break
    eps = 1e-9
    if -eps <= s <= 1 + eps and -eps <= t <= 1 + eps:
        return s, t
    return None


def state_species(tab):
    names, k = tab["names"], tab["ndim"] + 2
    species = []
    while not names[k].startswith("r"):
        species.append(names[k])
        k += 1
    return species


def compare(label, run_a, run_b):
    """Each solved vertex of the 1-D table A against table B at the same H2O
    (B interpolated linearly in its cells whose corners are both solved)."""
    a, b = (read_table(os.path.join(r, "fort.94")) for r in (run_a, run_b))
    species = state_species(a)
    ist, itemp = a["ndim"], a["names"].index("T(K)")
    ih2o = species.index("H2O")
    cells = []
    for c in range(b["ncell"]):
        v1, v2 = b["ivert"][2 * c] - 1, b["ivert"][2 * c + 1] - 1
        if b["iret"][v1] == 0 and b["iret"][v2] == 0:
            cells.append((b["prop"][v1], b["prop"][v2]))
    print(label)
    dt, dphi, rel, compared, outside = 0.0, {}, 0.0, 0, 0
    for v in range(a["nvert"]):
        if a["iret"][v] != 0:
            continue
        pa = a["prop"][v]
        q = pa[ist + 2 + ih2o]
        pb = None
        for p1, p2 in cells:
            h1, h2 = p1[ist + 2 + ih2o], p2[ist + 2 + ih2o]
            if h1 != h2 and min(h1, h2) <= q <= max(h1, h2):
                s = (q - h1) / (h2 - h1)
                pb = [(1 - s) * x1 + s * x2 for x1, x2 in zip(p1, p2)]
                break
        if pb is None:
            outside += 1
            continue
        compared += 1
        dt = max(dt, abs(pa[itemp] - pb[itemp]))
        for i, sp in enumerate(species):
            d = abs(pa[ist + 2 + i] - pb[ist + 2 + i])
            dphi[sp] = max(dphi.get(sp, 0.0), d)
            if abs(pa[ist + 2 + i]) > 1e-6:
                rel = max(rel, d / abs(pa[ist + 2 + i]))
    print(f"  solved vertices of the first table compared at equal H2O: {compared} ({outside} outside the second)")
    if not compared:
        return
    print(f"  largest |T difference|: {dt:.2f} K")
    print("  largest |specific mole number difference| (mol/kg): " +
          ", ".join(f"{sp} {dphi[sp]:.2e}" for sp in species))
    print(f"  largest relative difference of a species above 1e-6 mol/kg: {rel:.2e}")


def analyse(label, run, thermo):
    tab = read_table(os.path.join(run, "fort.94"))
    names, ndim = tab["names"], tab["ndim"]
    ist = ndim  # 0-based start of the state group
    nhpw = names.index("rH") - ist if "rH" in names else None
    # the state group: H, P, then the species up to the first rate name
    k = ist + 2
    species = []
    while not names[k].startswith("r"):
        species.append(names[k])
        k += 1
    nhpw = 2 + len(species)
    itemp = names.index("T(K)")
    elems = sorted({e for s in species for e in thermo[s][0]})
    # Mixing point: H2:O2:N2 = 2:1:3.76 at 1000 K.
    x = {"H2": 2.0, "O2": 1.0, "N2": 3.76}
    mass = sum(x[s] * sum(ATOM[e] * n for e, n in thermo[s][0].items()) for s in x) / 1000.0  # kg per "mixture mol"
    phi_mp = [x.get(s, 0.0) / mass for s in species]
    h_mp = enthalpy(thermo, species, phi_mp, 1000.0)
    el_mp = {e: sum(p * thermo[s][0].get(e, 0) for s, p in zip(species, phi_mp)) for e in elems}

    codes = tab["iret"]
    solved = [v for v in range(tab["nvert"]) if codes[v] == 0]
    count = {c: codes.count(c) for c in set(codes)}
    n_bnd, n_out = count.get(-1, 0), count.get(-7, 0)
    n_fail = tab["nvert"] - len(solved) - n_bnd - n_out

    dev_el, dev_h, dev_hT, min_phi, tmin, tmax = 0.0, 0.0, 0.0, math.inf, math.inf, -math.inf
    for v in solved:
        p = tab["prop"][v]
        phi = p[ist + 2:ist + nhpw]
        for e in elems:
            amount = sum(q * thermo[s][0].get(e, 0) for s, q in zip(species, phi))
            dev_el = max(dev_el, abs(amount - el_mp[e]) / max(el_mp[e], 1e-300) if el_mp[e] > 0 else abs(amount))
        dev_h = max(dev_h, abs(p[ist] - h_mp))
        dev_hT = max(dev_hT, abs(enthalpy(thermo, species, phi, p[itemp]) - h_mp))
        min_phi = min(min_phi, min(phi))
        tmin, tmax = min(tmin, p[itemp]), max(tmax, p[itemp])

    # The ignition trajectory, after the largest temperature rise per step.
    traj = read_trajectory(os.path.join(run, "fort.21"), nhpw)
    temps = [temperature(thermo, species, r[3:3 + len(species)], r[1], 1000.0 if i == 0 else 1500.0)
             for i, r in enumerate(traj)]
    rise = [(temps[i + 1] - temps[i]) / max(traj[i + 1][0] - traj[i][0], 1e-300) for i in range(len(traj) - 1)]
    ign = max(range(len(rise)), key=lambda i: rise[i]) + 1 if rise else 0
    ih2o, ioh = species.index("H2O"), species.index("OH")

    def coords_of(phi):
        return [phi[ih2o]] if ndim == 1 else [phi[ih2o], phi[ioh]]

    n2 = 2 ** ndim
    cells = []
    for c in range(tab["ncell"]):
        corners = [tab["ivert"][n2 * c + m] - 1 for m in range(n2)]
        if all(codes[v] == 0 for v in corners):
            cells.append(corners)
    dist, compared, outside = 0.0, 0, 0
    for i in range(ign, len(traj)):
        phi = traj[i][3:3 + len(species)]
        q = coords_of(phi)
        t_tab = None
        for corners in cells:
            cc = [coords_of(tab["prop"][v][ist + 2:ist + nhpw]) for v in corners]
            tv = [tab["prop"][v][itemp] for v in corners]
            if ndim == 1:
                a, b = cc[0][0], cc[1][0]
                if min(a, b) <= q[0] <= max(a, b) and a != b:
                    s = (q[0] - a) / (b - a)
                    t_tab = (1 - s) * tv[0] + s * tv[1]
                    break
            else:
                st = bilinear_inverse(cc, q)
                if st is not None:
                    s, t = st
                    t_tab = (1 - s) * (1 - t) * tv[0] + s * (1 - t) * tv[1] + (1 - s) * t * tv[2] + s * t * tv[3]
                    break
        if t_tab is None:
            outside += 1
            continue
        compared += 1
        dist = max(dist, abs(t_tab - temps[i]))

    print(f"{label}")
    print(f"  vertices {tab['nvert']:5d}: solved {len(solved)}, boundary {n_bnd}, outside the domain {n_out},"
          f" failed {n_fail}; cells {tab['ncell']}, all corners solved {len(cells)}")
    print(f"  trajectory: {len(traj)} points, ignition at t = {traj[ign][0]:.4e} s (T = {temps[ign]:.1f} K), "
          f"{compared} points after it inside the table, {outside} outside")
    if compared:
        print(f"  largest |T(table) - T(trajectory)| at equal coordinates after ignition: {dist:.2f} K")
    print(f"  solved vertices: T from {tmin:.1f} K to {tmax:.1f} K, smallest specific mole number {min_phi:.3e} mol/kg")
    print(f"  largest relative element deviation from the mixing point: {dev_el:.3e}")
    print(f"  largest enthalpy deviation: state {dev_h:.3e} J/kg, h(T(K), composition) {dev_hT:.3e} J/kg "
          f"(h of the mixing point {h_mp:.6e} J/kg)")


def missing(run, names):
    """The files of `names` that the run folder lacks."""
    return [n for n in names if not os.path.isfile(os.path.join(run, n))]


def run_case(script, dim, build):
    """Runs examples/h2-air-ildm/run.sh for one case; True when it ended
    with success and left the files read here.  Otherwise says what
    happened, from the script's own words and the end of the listing."""
    run = os.path.join(TOP, "build", f"h2-air-ildm-{dim}")
    try:
        done = subprocess.run([script, dim, build], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    except OSError as e:
        print(f"ildm_accuracy.py: {script} cannot be run: {e}", file=sys.stderr)
        return False
    lack = missing(run, ("fort.94", "fort.21"))
    if done.returncode == 0 and not lack:
        return True
    print(f"ildm_accuracy.py: run.sh {dim} failed (exit status {done.returncode}); "
          f"the {dim} table is not analysed.", file=sys.stderr)
    for line in done.stderr.splitlines():
        print(f"  {line}", file=sys.stderr)
    log = os.path.join(run, "qelsim.log")
    if os.path.isfile(log):
        with open(log, errors="replace") as f:
            tail = [l.rstrip("\n") for l in f][-4:]
        print(f"  the end of {log}:", file=sys.stderr)
        for line in tail:
            print(f"    {line}", file=sys.stderr)
    if lack:
        print(f"  missing in {run}: {', '.join(lack)}", file=sys.stderr)
    return False


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build", "release")
    if not all(os.access(os.path.join(build, p, p), os.X_OK) for p in ("qelpre", "qelsim")):
        print(f"ildm_accuracy.py: no qelpre/qelpre and qelsim/qelsim in the build directory {build}; "
              "build first, or name the build directory: bench/ildm_accuracy.py BUILD", file=sys.stderr)
        return 1
    thermo = read_thermo(os.path.join(TOP, "examples", "h2-air", "fort.9"))
    script = os.path.join(TOP, "examples", "h2-air-ildm", "run.sh")
    ran = {}
    for dim, label in (("1d", "1-D table (fort.2.1d)"), ("2d", "2-D table (fort.2.2d)"),
                       ("2d-from-1d", "2-D table grown from the 1-D table (fort.2.2d-from-1d)"),
                       ("1d-gql", "1-D table with the global quasi-linearisation (fort.2.1d-gql)")):
        ran[dim] = run_case(script, dim, build)
        if ran[dim]:
            analyse(label, os.path.join(TOP, "build", f"h2-air-ildm-{dim}"), thermo)
    if ran["1d"] and ran["1d-gql"]:
        compare("1-D ILDM table against the 1-D quasi-linearisation table",
                os.path.join(TOP, "build", "h2-air-ildm-1d"), os.path.join(TOP, "build", "h2-air-ildm-1d-gql"))
    failed = [d for d, ok in ran.items() if not ok]
    if failed:
        print(f"ildm_accuracy.py: {len(failed)} of {len(ran)} runs failed ({', '.join(failed)}); "
              "the messages above say why", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
