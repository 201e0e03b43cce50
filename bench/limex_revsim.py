#!/usr/bin/env python3
"""limex_revsim.py BUILD [--jobs N] [--rtol R] [--atol A ...] [--example DIR]

Hydrogen-air (examples/h2-air) at constant pressure with option RevSim on
the grid P = 1, 2, 5, 10, 20, 40 bar x T = 1000, 1100, 1300 K, run with
DASSL and with LIMEX (EXTR 1) by the programs of BUILD (a build folder with
qelpre/qelpre and qelsim/qelsim), TEND 2e-2 s, RTOL 1e-4 unless given, for
each ATOL given (default: the default ATOL, then 1e-9, 1e-11, 1e-12).
Prints per case the ignition delay of both (fort.777) and their relative
difference, and ends with exit status 1 when a run fails or LIMEX departs
from DASSL by more than 2 %.  Scratch folders: $QELKIN_BENCH_DIR (default
/tmp/qelkin-compare)/limex-revsim.
"""
import argparse
import concurrent.futures as cf
import os
import pathlib
import shutil
import subprocess
import sys

TOP = pathlib.Path(__file__).resolve().parent.parent
PRESSURES = ["1.", "2.", "5.", "10.", "20.", "40."]
TEMPERATURES = ["1000.", "1100.", "1300."]
LIMIT = 0.02


def line(key, value):
    return "%-8s=%10s " % (key, value)


def configuration(src, options, conditions):
    out, in_options, in_conditions = [], False, False
    for l in src.read_text().splitlines():
        if in_options and not l.startswith("END"):
            out.append(options)
            continue
        if in_conditions:
            if any(l[:8] == c[:8] for c in conditions):
                continue
            if l.startswith("END"):
                out.extend(conditions)
        if l.startswith("END"):
            in_options = in_conditions = False
        if l.startswith("OPTIONS"):
            in_options = True
        if l.startswith("CONDITIONS"):
            in_conditions = True
        out.append(l)
    return "\n".join(out) + "\n"


def run(build, example, folder, options, conditions):
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for f in ("fort.4", "fort.9"):
        shutil.copy(example / f, folder / f)
    (folder / "fort.2").write_text(configuration(example / "fort.2", options, conditions))
    for prog in ("qelpre", "qelsim"):
        with open(folder / (prog + ".log"), "w") as log:
            rc = subprocess.run([str(build / prog / prog)], cwd=folder, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT).returncode
        if rc != 0:
            text = (folder / (prog + ".log")).read_text(errors="replace")
            why = "NSTMAX" if "NSTMAX" in text else "REVREA" if "REVREA" in text else "exit %d" % rc
            return None, "%s %s" % (prog, why)
    lines = (folder / "fort.777").read_text().splitlines() if (folder / "fort.777").exists() else []
    if len(lines) < 2:
        return None, "no t(ign)"
    return float(lines[1][:11]), ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--rtol", default="1.0E-4")
    ap.add_argument("--atol", nargs="*", default=["default", "1.0E-9", "1.0E-11", "1.0E-12"])
    ap.add_argument("--example", default=str(TOP / "examples" / "h2-air"))
    a = ap.parse_args()
    build = pathlib.Path(a.build).resolve()
    example = pathlib.Path(a.example).resolve()
    work = pathlib.Path(os.environ.get("QELKIN_BENCH_DIR", "/tmp/qelkin-compare")) / "limex-revsim"
    cases = [(atol, p, t) for atol in a.atol for p in PRESSURES for t in TEMPERATURES]

    def one(case):
        atol, p, t = case
        cond = [line("T", t), line("P", p), line("TEND", "2.0E-2"), line("RTOL", a.rtol)]
        if atol != "default":
            cond.append(line("ATOL", atol))
        name = "%s-%sbar-%sK" % (atol, p.rstrip("."), t.rstrip("."))
        d = run(build, example, work / ("dassl-" + name), "TIGN   99/MOLE     /REVS     /", cond)
        l = run(build, example, work / ("limex-" + name), "TIGN   99/MOLE     /EXTR    1/REVS     /", cond)
        return case, d, l

    bad = 0
    worst = 0.0
    print("%-8s %6s %6s %11s %11s %9s" % ("ATOL", "P/bar", "T/K", "DASSL", "LIMEX", "rel.diff"))
    with cf.ThreadPoolExecutor(a.jobs) as ex:
        for (atol, p, t), (td, wd), (tl, wl) in ex.map(one, cases):
            if td is None or tl is None:
                bad += 1
                print("%-8s %6s %6s %11s %11s   FAILED" % (atol, p, t, td if td else wd, tl if tl else wl))
                continue
            rel = abs(tl - td) / td
            worst = max(worst, rel)
            flag = "  OFF" if rel > LIMIT else ""
            bad += rel > LIMIT
            print("%-8s %6s %6s %11.3e %11.3e %9.2e%s" % (atol, p, t, td, tl, rel, flag))
    print("largest difference %.2e (limit %.0e); cases failed or off: %d of %d" % (worst, LIMIT, bad, len(cases)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
