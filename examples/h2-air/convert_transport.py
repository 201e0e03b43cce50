#!/usr/bin/env python3
"""Rewrites a CHEMKIN-layout transport database (GRI-Mech 3.0 transport.dat)
into Qelkin's transport database fort.1.

  python3 convert_transport.py GRI_DIR OUT_FILE [SPECIES ...]

GRI_DIR holds the files under the names GRI-Mech 3.0 publishes them with:
transport.dat (the transport data) and thermo.dat (the NASA data, for the
molar masses); files of other names are to be renamed (or linked) to those.

fort.1 holds one line per species in the fixed columns "(A8,I2,6F10.3)":
name (columns 1-8), geometry index 0 atom, 1 linear, 2 nonlinear (9-10),
molar mass in g/mol (11-20), well depth epsilon/k in K (21-30), collision
diameter sigma in Angstrom (31-40), dipole moment in Debye (41-50),
polarizability in cubic Angstrom (51-60) and the rotational relaxation
collision number at 298 K (61-70).  The CHEMKIN file gives everything but
the molar mass, which is formed from the element counts of the species'
NASA record in thermo.dat.  Every number is written with a decimal point.
Without a species list every species of transport.dat that has a NASA
record is written.
"""
import sys
from pathlib import Path

MASS = {"H": 1.00797, "O": 15.9994, "N": 14.0067, "C": 12.01115, "AR": 39.948, "HE": 4.0026}


def molar_masses(thermo):
    """Molar mass (g/mol) of every species of a CHEMKIN thermo file."""
    out = {}
    lines = Path(thermo).read_text().splitlines()
    for line in lines:
        if len(line) >= 80 and line[79] == "1":
            name = line[:18].split()[0]
            m = 0.0
            for k in range(4):
                sym = line[24 + 5 * k:26 + 5 * k].strip().upper()
                cnt = line[26 + 5 * k:29 + 5 * k].strip()
                if sym and cnt and sym != "0":
                    m += MASS[sym] * float(cnt)
            out[name.upper()] = m
    return out


def convert(gri, out, keep):
    masses = molar_masses(Path(gri) / "thermo.dat")
    rows = {}
    for line in (Path(gri) / "transport.dat").read_text().splitlines():
        data = line.split("!")[0].split()
        if len(data) < 7:
            continue
        name = data[0]
        if name.upper() not in masses:
            continue
        geo = int(data[1])
        eps, sig, dip, pol, zrot = (float(x) for x in data[2:7])
        if len(name) > 8:
            raise ValueError(f"{name}: longer than 8 characters")
        rows[name.upper()] = (f"{name:<8s}{geo:2d}{masses[name.upper()]:10.3f}{eps:10.3f}{sig:10.3f}"
                              f"{dip:10.3f}{pol:10.3f}{zrot:10.3f}")
    names = [k.upper() for k in keep] if keep else list(rows)
    missing = [n for n in names if n not in rows]
    if missing:
        raise SystemExit(f"not in the transport database: {' '.join(missing)}")
    Path(out).write_text("".join(rows[n] + "\n" for n in names))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    missing = [n for n in ("transport.dat", "thermo.dat") if not Path(sys.argv[1], n).is_file()]
    if missing:
        raise SystemExit(f"{sys.argv[0]}: {sys.argv[1]} holds no file {' and no file '.join(missing)}: the folder "
                         f"must hold the GRI-Mech files under the names they are published with (transport.dat, "
                         f"thermo.dat); rename or link yours to those names")
    convert(sys.argv[1], sys.argv[2], sys.argv[3:])
