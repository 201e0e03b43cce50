#!/usr/bin/env python3
"""Checks an ILDM table against the ignition it was built from.

Reads, in the current folder, the table's Tecplot view fort.85 and the
result table fort.29 of the run (mass fractions: option State). For every
output point of the ignition whose temperature lies above 1500 K and whose
H2O lies inside the solved part of the table, it interpolates the table's
temperature at the point's specific mole number of H2O (the table
coordinate; column H2O of fort.85, in mol/kg) linearly between the solved
vertices and prints the difference.  Usage: check_table.py [folder]
"""
import os
import sys

W_H2O = 2 * 0.0010079 + 0.0159994  # kg/mol, the element masses of qelpre


def tecplot_nodes(path):
    text = open(path).read()
    head, body = text.split("ZONE", 1)
    names = [n.strip() for n in head.replace("VARIABLES =", "").replace("\n", "").split('","')]
    names = [n.strip('"').strip() for n in names]
    zone, data = body.split("\n", 1)
    n = int(zone.split("N=")[1].split(",")[0])
    values = [float(v) for v in data.split()]
    width = len(names)
    return [dict(zip(names, values[k * width:(k + 1) * width])) for k in range(n)]


def result_rows(path):
    rows, names = [], None
    for line in open(path):
        words = line.split()
        if not words or words[0].startswith(("<", ">")):
            continue
        if words[0] == "t(s)":
            names = words
            continue
        rows.append(dict(zip(names, map(float, words))))
    return rows


def main():
    os.chdir(sys.argv[1] if len(sys.argv) > 1 else ".")
    nodes = tecplot_nodes("fort.85")
    solved = sorted((n["H2O"], n["T(K)"]) for n in nodes if n["Flag"] == 0)
    codes = {}
    for n in nodes:
        codes[int(n["Flag"])] = codes.get(int(n["Flag"]), 0) + 1
    print("vertices:", len(nodes), " codes:", ", ".join(f"{c}: {k}" for c, k in sorted(codes.items())))
    print(f"solved vertices: H2O {solved[0][0]:.3f} to {solved[-1][0]:.3f} mol/kg, "
          f"T {solved[0][1]:.1f} K to {solved[-1][1]:.1f} K")
    worst = 0.0
    for row in result_rows("fort.29"):
        phi = row["H2O"] / W_H2O
        if row["T(K)"] < 1500.0 or not solved[0][0] <= phi <= solved[-1][0]:
            continue
        for (x0, t0), (x1, t1) in zip(solved, solved[1:]):
            if x0 <= phi <= x1:
                t_table = t0 + (t1 - t0) * (phi - x0) / (x1 - x0)
                break
        d = t_table - row["T(K)"]
        worst = max(worst, abs(d))
        print(f"t = {row['t(s)']:.4e} s  H2O = {phi:.4f} mol/kg  T(run) = {row['T(K)']:.1f} K  "
              f"T(table) = {t_table:.1f} K  difference {d:+.2f} K")
    print(f"largest difference: {worst:.2f} K")


main()
