#!/usr/bin/env python3
"""Rewrites CHEMKIN-layout mechanism and thermodynamic data (GRI-Mech 3.0)
into Qelkin's own input layouts, fort.4 (mechanism) and fort.9 (NASA data).

This script is the record of how the example inputs were made:

  python3 convert_gri.py GRI_DIR OUT_DIR [SPECIES ...]

GRI_DIR holds the two files under the names GRI-Mech 3.0 publishes them
with: mechanism.inp (the mechanism) and thermo.dat (the NASA data); files
of other names are to be renamed (or linked) to those.

With a species list only the reactions among those species are kept (the
H2/O2 subset for the hydrogen example); without one the whole mechanism is
converted.  What is rewritten, field by field:

  mechanism: fixed columns "(5(A8,A1),E10.3,F7.1,F10.1)": species fields of
  8 characters, separators '+', '=' (reversible) or '>' (one way); A in
  cm, mol, s; b; E in kJ/mol (GRI gives cal/mol: times 4.184e-3).  A third
  body "+M" with efficiencies becomes a named third-body symbol (M', M'',
  ...) on both sides, one symbol per distinct efficiency set, listed in the
  COLL block (a TROE line there sets the default efficiency 1.0 as in the
  common layout).  A fall-off reaction "(+M)" carries the LOW parameters on
  the reaction line and two '#' continuation lines: the high-pressure A, b,
  E, then T***, T*, T**, alpha and a fixed broadening factor (1.0 for a
  Lindemann form without TROE parameters, else 0).

  thermodynamic data: four lines per species with the name in columns 1-8,
  the element slots in columns 25-44, the lower, upper and switch
  temperatures in columns 47-56, 57-66, 67-74, then the 14 coefficients in
  the usual 5E15.8 lines.
"""
import re
import sys
from pathlib import Path

CAL = 4.184e-3  # kJ per cal

THIRD = ["M", "M'", "M''", "M'''", "M''''", "M'''''", "M''''''", "M'''''''", "M*", "M**", "M***",
         "M****", "M*****", "M******", "M*******", "M(1)", "M(2)", "M(3)", "M(4)", "M(5)", "M(6)",
         "M(7)", "M(8)", "M(9)", "M(10)", "M(11)", "M(12)"]


def num(x, width, decimals_max):
    """A fixed-point number with a decimal point that fits `width` columns."""
    for d in range(decimals_max, -1, -1):
        s = f"{x:{width}.{d}f}"
        if len(s) <= width and (d > 0 or "." in s):
            return s
    s = f"{x:{width}.{max(width - 7, 1)}E}"
    if len(s) > width:
        raise ValueError(f"{x} does not fit {width} columns")
    return s


def expo(x, width=10):
    s = f"{x:{width}.3E}"
    if len(s) > width:
        raise ValueError(f"{x} does not fit {width} columns")
    return s


def parse_side(side):
    """Species of one side, repeated by their coefficients; third body flag."""
    fall = "(+M)" in side.replace(" ", "").upper()
    side = re.sub(r"\(\+M\)", "", side, flags=re.I)
    terms = [t for t in side.split("+") if t]
    species, third = [], False
    for t in terms:
        t = t.strip()
        if t.upper() == "M":
            third = True
            continue
        m = re.match(r"^(\d+)(.+)$", t)
        if m and not t[0].isalpha():
            species += [m.group(2)] * int(m.group(1))
        else:
            species.append(t)
    return species, third, fall


def read_mechanism(path):
    lines = Path(path).read_text().splitlines()
    out, cur, in_reac = [], None, False
    for raw in lines:
        line = raw.split("!")[0].rstrip()
        if not line.strip():
            continue
        up = line.strip().upper()
        if up.startswith("REACTIONS"):
            in_reac = True
            continue
        if not in_reac:
            continue
        if up == "END":
            break
        if "=" in line and not up.startswith(("LOW", "TROE", "SRI", "REV", "DUP")):
            parts = line.split()
            a, b, e = float(parts[-3]), float(parts[-2]), float(parts[-1])
            eq = "".join(parts[:-3])
            if "<=>" in eq:
                lhs, rhs, rev = *eq.split("<=>"), True
            elif "=>" in eq:
                lhs, rhs, rev = *eq.split("=>"), False
            else:
                lhs, rhs, rev = *eq.split("="), True
            el, tl, fl = parse_side(lhs)
            pr, tr, fr = parse_side(rhs)
            cur = dict(eq=eq, educts=el, products=pr, third=tl or fl, fall=fl, rev=rev, a=a, b=b, e=e,
                       low=None, troe=None, eff={})
            out.append(cur)
            continue
        # Auxiliary line of the current reaction.
        for key, vals in re.findall(r"([A-Za-z][A-Za-z0-9()\-*]*)\s*/([^/]*)/", line):
            k = key.upper()
            v = [float(x) for x in vals.split()]
            if k == "LOW":
                cur["low"] = v
            elif k == "TROE":
                cur["troe"] = v
            elif k in ("DUP", "DUPLICATE"):
                pass
            else:
                cur["eff"][key] = v[0]
        if up.startswith("DUP"):
            continue
    return out


def read_thermo(path):
    lines = [l for l in Path(path).read_text().splitlines()]
    recs, i = {}, 0
    while i < len(lines):
        l = lines[i]
        if len(l) >= 80 and l[79] == "1":
            name = l[:18].split()[0]
            recs[name.upper()] = (l, lines[i + 1], lines[i + 2], lines[i + 3])
            i += 4
        else:
            i += 1
    return recs


def thermo_record(name, rec):
    l1 = rec[0]
    elements = l1[24:44]
    tlow, thigh, tsw = float(l1[45:55]), float(l1[55:65]), float(l1[65:73])
    head = f"{name:<8s}{'GRI-Mech 3.0':<16s}{elements:<20s}  {tlow:10.3f}{thigh:10.3f}{tsw:8.2f}"
    return [head] + [r[:75].rstrip() for r in rec[1:]]


def field(name):
    if len(name) > 8:
        raise ValueError(f"name {name} longer than 8 characters")
    return f"{name:<8s}"


def reaction_lines(r, tb):
    ed = list(r["educts"]) + ([tb] if tb else [])
    pr = list(r["products"]) + ([tb] if tb else [])
    if len(ed) > 3 or len(pr) > 3 or len(ed) + len(pr) > 5:
        raise ValueError(f"reaction {r['eq']} does not fit the five species fields")
    fields = ed + pr
    seps = []
    for k in range(len(fields)):
        if k == len(ed) - 1:
            seps.append("=" if r["rev"] else ">")
        elif k < len(fields) - 1:
            seps.append("+")
        else:
            seps.append(" ")
    fields += [""] * (5 - len(fields))
    seps += [" "] * (5 - len(seps))
    text = "".join(field(f) + s for f, s in zip(fields, seps))
    if r["fall"]:
        a, b, e = r["low"]
    else:
        a, b, e = r["a"], r["b"], r["e"]
    text += expo(a) + num(b, 7, 4) + num(e * CAL, 10, 4)
    lines = [text]
    if r["fall"]:
        lines.append("#     " + expo(r["a"]) + "  " + num(r["b"], 6, 3) + "  " + num(r["e"] * CAL, 10, 4))
        t = r["troe"]
        if t:
            alpha, t3, t1 = t[0], t[1], t[2]
            t2 = t[3] if len(t) > 3 else 0.0
            fix = 0.0
        else:
            alpha = t3 = t1 = t2 = 0.0
            fix = 1.0
        lines.append("#     " + "".join(expo(v) + "  " for v in (t3, t1, t2, alpha)) + num(fix, 6, 2))
    return lines


def convert(gri, out, keep):
    mech = read_mechanism(Path(gri) / "mechanism.inp")
    thermo = read_thermo(Path(gri) / "thermo.dat")
    spec_line = Path(gri, "mechanism.inp").read_text()
    all_species = re.search(r"SPECIES(.*?)END", spec_line, re.S).group(1).split()
    species = keep if keep else all_species
    sset = {s.upper() for s in species}
    reactions = [r for r in mech if all(s.upper() in sset for s in r["educts"] + r["products"])]
    # Third-body symbols: one per distinct efficiency set (restricted to the kept species).
    sets, symbols = [], {}
    for r in reactions:
        if not r["third"]:
            continue
        eff = tuple(sorted((k.upper(), v) for k, v in r["eff"].items() if k.upper() in sset and v != 1.0))
        if not eff:
            r["tb"] = "M"
            continue
        if eff not in symbols:
            if len(sets) + 1 >= len(THIRD):
                raise ValueError("more efficiency sets than third-body symbols")
            sets.append(eff)
            symbols[eff] = THIRD[len(sets)]
        r["tb"] = symbols[eff]
    name_of = {s.upper(): s for s in species}
    m4 = ["**** Mechanism: GRI-Mech 3.0 (G. P. Smith, D. M. Golden, M. Frenklach et al.,",
          "**** http://combustion.berkeley.edu/gri-mech/, release of 30 July 1999),",
          "**** rewritten into fixed columns by convert_gri.py: A in cm, mol, s; E in kJ/mol.",
          f"**** {len(reactions)} reactions among {len(species)} species.",
          "MECHANISM"]
    for r in reactions:
        m4 += reaction_lines(r, r.get("tb"))
    m4.append("END")
    m4.append("COLL")
    m4.append("TROE")
    for eff in sets:
        names = [name_of[k] for k, _ in eff]
        vals = [v for _, v in eff]
        if len(names) > 8:
            # An entry line holds eight names within the 80 columns that the
            # comment-free copy keeps.
            raise ValueError("more than 8 efficiencies in one set")
        m4.append(field(symbols[eff]) + " " + "".join(field(n) + " " for n in names).rstrip())
        m4.append(" " * 9 + "".join(f"{v:8.3f} " for v in vals).rstrip())
    m4.append("END")
    Path(out, "fort.4").write_text("\n".join(m4) + "\n")

    t9 = ["**** Thermodynamic data: GRI-Mech 3.0 thermo.dat (NASA 7-coefficient polynomials),",
          "**** rewritten into Qelkin's columns by convert_gri.py."]
    for s in species:
        t9 += thermo_record(s, thermo[s.upper()])
    Path(out, "fort.9").write_text("\n".join(t9) + "\n")
    return species, reactions, sets


def needed_files(gri, names):
    """Ends with a message naming the files of `names` that folder `gri` lacks."""
    missing = [n for n in names if not Path(gri, n).is_file()]
    if missing:
        raise SystemExit(f"{sys.argv[0]}: {gri} holds no file {' and no file '.join(missing)}: the folder must hold "
                         f"the GRI-Mech files under the names they are published with ({', '.join(names)}); "
                         f"rename or link yours to those names")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(f"usage: {sys.argv[0]} GRI_DIR OUT_DIR [SPECIES ...] "
                         f"(GRI_DIR holds mechanism.inp and thermo.dat)")
    gri, out, keep = sys.argv[1], sys.argv[2], sys.argv[3:]
    needed_files(gri, ["mechanism.inp", "thermo.dat"])
    species, reactions, sets = convert(gri, out, keep)
    print(f"{len(species)} species, {len(reactions)} reactions, {len(sets)} third-body efficiency sets")
