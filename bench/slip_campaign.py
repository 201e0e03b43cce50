#!/usr/bin/env python3
"""slip_campaign.py BUILD SOURCE [--per N] [--per3 N] [--seed S] [--jobs J] [--report FILE]:
the slips of a hand that the mutation check and the differential campaign
do not make, over every input file of every input set and over the problem
file fort.3 of every input set that qelsim runs.

The input sets are those of tests/qelpre/mutations (every example, the
tutorial studies, the fixtures).  Each number of a line that a line kind
reads (tests/qelpre_kinds) is changed so:

  expdrop   the digits of its exponent left out (1.0E+05 as "1.0E+", and as
            "1.0E"), or "E+" written after a number without an exponent:
            refused;
  sign      the number replaced by a bare sign ("-", "+"): refused;
  tab       the blank before it replaced by a tab: the same fort.3 (a tab in
            place of one blank is read as the blank);

and every blank column of a line that no field of its kind reads (a column
an X edit skips, between two fields) gets a digit:

  skipdigit a "7" standing alone there: refused (after a word on the line,
            where the word may begin a remark: refused or the same fort.3).

The problem file fort.3 that qelpre writes for each set is changed for
qelsim:

  move      a number moved one column left or right into a blank column:
            refused, or the same outputs as the file as written;
  skipdigit a "7" in a blank column beside a number: refused, or run (a
            digit beside a number inside its field is another value, which
            qelsim runs or refuses; the report counts the runs apart); a "7"
            between two numbers or past the last: refused, or the same
            outputs;
  expdrop   the exponent digits of an E field left out: refused;
  sign      an E field replaced by a bare "-": refused.

A crash, a hang, a sanitizer report or an abnormal end with exit status 0 is
a fault as well, and so is a refusal of qelsim that names no line (the
report lists the last line of every distinct qelsim refusal).  --per caps
the changes of each (file, line kind, change kind) of the input files,
--per3 those of each (input set, fort.3 record, change kind); 0 runs every
change.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "qelpre", "mutations"))
import mutations_check as mc  # noqa: E402
import differential_campaign as dc  # noqa: E402

EXP = re.compile(r"([EeDd])([+-]?)(\d+)$")


def input_changes(s, fname, text):
    lines = text.splitlines()
    kinds = mc.lines_of(fname, s.files[fname], lines)
    out = []

    def whole(i, new_line):
        return "\n".join(lines[:i] + [new_line] + lines[i + 1:]) + "\n"

    for i, (line, ln) in enumerate(zip(lines, kinds)):
        if ln.role in mc.PASSED_OVER:
            continue
        fields = mc.fields_of(fname, ln)
        group = mc.group_of(fname, ln)

        def add(kind, what, new, verdict):
            if new is None or new == line:
                return
            c = dc.Change(s, fname, i + 1, kind, what, whole(i, new), verdict, new)
            c.group = group
            out.append(c)

        for tk, a, b in mc.tokens(line):
            if tk != "number":
                continue
            t = line[a:b]
            f = dc.number_field(fields, a, b)
            if f is None:
                continue
            first, last, edit = f
            col = f"{t!r} in columns {a + 1}-{b} (field {first}-{last} {edit})"
            m = EXP.search(t)
            if m:
                head = t[:m.start(3)]
                add("expdrop", f"{col} written {head!r}", line[:a] + head.ljust(b - a) + line[b:], "refuse")
                head = t[:m.start(1) + 1]
                add("expdrop", f"{col} written {head!r}", line[:a] + head.ljust(b - a) + line[b:], "refuse")
            else:
                for at in (a, a - 2):
                    if first - 1 <= at and at + len(t) + 2 <= last:
                        new = mc.place(line, a, b, t + "E+", at)
                        if new is not None:
                            add("expdrop", f"{col} written {t + 'E+'!r}", new, "refuse")
                            break
            for sg in ("-", "+"):
                add("sign", f"{col} written {sg!r}", line[:a] + sg.rjust(b - a) + line[b:], "refuse")
            if a > 0 and line[a - 1] == " ":
                add("tab", f"a tab in column {a} before {col}", line[:a - 1] + "\t" + line[a:], "same")
        if ln.kind in mc.LINE_KINDS and fields:
            k = mc.LINE_KINDS[ln.kind]
            spans = [(fa, fb) for (_, fa, fb, _) in k["fields"]]
            end = max(fb for _, fb in spans)
            for col in range(2, end):  # 1-based column, neighbours on both sides
                if any(fa <= col <= fb for fa, fb in spans):
                    continue
                padded = line.ljust(col + 1)
                if padded[col - 2:col + 1] != "   ":
                    continue
                new = (padded[:col - 1] + "7" + padded[col:]).rstrip() if len(line) < col \
                    else padded[:col - 1] + "7" + padded[col:len(line)]
                after_word = any(ch.isalpha() for ch in line[:col - 1][-20:]) and ln.kind == "thermo_first"
                verdict = "either" if after_word else "refuse"
                add("skipdigit", f"a digit in column {col}, which no field of {ln.kind} reads", new, verdict)
    return out


FORT3_NUMBER = re.compile(r"-?\d*\.?\d+(?:[EeDd][+-]?\d+|[+-]\d{3})?")


def fort3_changes(s, text):
    lines = text.splitlines()
    out = []

    def whole(i, new_line):
        return "\n".join(lines[:i] + [new_line] + lines[i + 1:]) + "\n"

    label = "fort.3 -"
    for i, line in enumerate(lines):
        tag = re.match(r" ?([A-Za-z][A-Za-z0-9(),.%/' ]*?)(?: *[:(]| {2,}|$)", line[:14])
        if tag:
            label = "fort.3 " + tag.group(1).strip()

        def add(kind, what, new, verdict):
            if new is None or new == line:
                return
            c = dc.Change(s, "fort.3", i + 1, kind, what, whole(i, new), verdict, new)
            c.group = label
            out.append(c)

        nums = [m for m in FORT3_NUMBER.finditer(line)
                if (m.start() == 0 or not line[m.start() - 1].isalnum())
                and (m.end() == len(line) or not line[m.end()].isalnum())]
        for m in nums:
            a, b = m.span()
            t = m.group()
            col = f"{t!r} in columns {a + 1}-{b}"
            for d in (-1, 1):
                new = mc.place(line, a, b, t, a + d)
                if new is not None:
                    add("move", f"{col} moved {d:+d}", new, "either")
            for at in (a - 1, b):
                if 0 <= at and (at >= len(line) or line[at] == " "):
                    padded = line.ljust(at + 1)
                    add("skipdigit", f"a digit in column {at + 1}, beside {col}",
                        padded[:at] + "7" + padded[at + 1:], "changed")
            e = EXP.search(t)
            if e:
                head = t[:e.start(3)]
                add("expdrop", f"{col} written {head!r}", line[:a] + head.ljust(b - a) + line[b:], "refuse")
            if "." in t:
                add("sign", f"{col} written '-'", line[:a] + "-".rjust(b - a) + line[b:], "refuse")
        # The middle of every run of blanks between two numbers.
        for m1, m2 in zip(nums, nums[1:]):
            gap = m2.start() - m1.end()
            if gap >= 3:
                at = m1.end() + gap // 2
                add("skipdigit", f"a digit in column {at + 1}, between two numbers",
                    line[:at] + "7" + line[at + 1:], "either")
        if nums and len(line) < 78:
            add("skipdigit", "a digit in column 79, past the last number", line.ljust(78) + "7", "either")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("source")
    ap.add_argument("--per", type=int, default=0)
    ap.add_argument("--per3", type=int, default=0)
    ap.add_argument("--seed", type=int, default=81)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--only", default="", help="regular expression of the files (set/file) changed")
    ap.add_argument("--report")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    src = os.path.abspath(args.source)
    mc.load_kinds(build)
    qelpre = os.path.join(build, "qelpre", "qelpre")
    qelsim = os.path.join(build, "qelsim", "qelsim")
    shm = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="qelkin-slips.", dir=shm)
    only = re.compile(args.only) if args.only else None
    report = []

    def say(text=""):
        print(text, flush=True)
        report.append(text)

    sets = mc.input_sets(src)
    changes, unaccepted, sim_sets = [], [], []
    for s in sets:
        folder = os.path.join(work, "base-" + re.sub(r"\W", "_", s.name))
        mc.prepare(folder, s)
        status, listing, fort3 = dc.run_qelpre(qelpre, folder, s.stdin, args.timeout)
        if status != 0 or fort3 is None:
            unaccepted.append(s.name)
            continue
        s.base = fort3
        for fname in s.mutate:
            if only and not only.search(f"{s.name}/{fname}"):
                continue
            with open(s.files[fname], encoding="latin-1") as fh:
                changes += input_changes(s, fname, fh.read())
        if only and not only.search(f"{s.name}/fort.3"):
            continue
        sim = dc.run_qelsim(qelsim, folder, fort3.decode("latin-1"), args.timeout)
        if sim[0] == 0 and fort3.count(b"\n") < 1000:
            s.sim_base = sim[2]
            s.sim_folder = folder
            sim_sets.append(s.name)
            changes += fort3_changes(s, fort3.decode("latin-1"))
    say(f"{len(sets)} input sets ({len(unaccepted)} not accepted unchanged: {', '.join(unaccepted) or 'none'}); "
        f"fort.3 changed for qelsim in {len(sim_sets)}: {', '.join(sim_sets)}")

    seen, groups = set(), collections.OrderedDict()
    for c in changes:
        key = (c.set.name, c.file, c.text)
        if key in seen:
            continue
        seen.add(key)
        g = (c.set.name if c.file == "fort.3" else "", c.file, c.group, c.kind)
        groups.setdefault(g, []).append(c)
    rng = random.Random(args.seed)
    chosen = []
    for g, cs in groups.items():
        per = args.per3 if g[1] == "fort.3" else args.per
        chosen += cs if per == 0 or len(cs) <= per else rng.sample(cs, per)
    say(f"{len(seen)} changes, {len(chosen)} run")

    local = threading.local()

    def outcome_of(c):
        if c.file == "fort.3":
            folder = os.path.join(work, f"sim-{threading.get_ident()}")
            if getattr(local, "sim", None) is not c.set:
                os.makedirs(folder, exist_ok=True)
                for f in os.listdir(folder):
                    os.remove(os.path.join(folder, f))
                for f in os.listdir(c.set.sim_folder):
                    if f in ("fort.2", "fort.4", "fort.9", "fort.1", "fort.32", "fort.33", "fort.93"):
                        shutil.copy(os.path.join(c.set.sim_folder, f), folder)
                local.sim = c.set
            return dc.run_qelsim(qelsim, folder, c.text, args.timeout)
        folder = os.path.join(work, f"run-{threading.get_ident()}")
        if getattr(local, "set", None) is not c.set:
            mc.prepare(folder, c.set)
            local.set = c.set
        target = os.path.join(folder, c.file)
        with open(target, "w", encoding="latin-1", newline="") as fh:
            fh.write(c.text)
        r = dc.run_qelpre(qelpre, folder, c.set.stdin, args.timeout)
        shutil.copy(c.set.files[c.file], target)
        return r

    def one(c):
        program = "qelsim" if c.file == "fort.3" else "qelpre"
        base = c.set.sim_base if program == "qelsim" else c.set.base
        status, listing, result = outcome_of(c)
        fault = dc.judge_one(status, listing)
        if fault:
            return c, "FAILED", fault, None
        if status != 0:
            last = mc.last_message(listing)
            if c.verdict == "same":
                return c, "FAILED", "refused, although the value is the one written before: " + last, last
            return c, "refused", None, last
        if c.verdict == "changed":
            return c, ("read as written" if result == base else "run with the value changed"), None, None
        if c.verdict == "refuse":
            same = "the same result" if result == base else dc.difference(base, result, program)
            return c, "FAILED", f"accepted ({same}): read otherwise than written, or a value dropped", None
        if result != base:
            return c, "FAILED", "accepted and read as another value: " + dc.difference(base, result, program), None
        return c, "read as written", None, None

    tally = collections.defaultdict(collections.Counter)
    faults, sim_refusals = [], collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for c, outcome, fault, last in pool.map(one, chosen):
            tally[(c.file, c.kind)][outcome] += 1
            if c.file == "fort.3" and last is not None:
                sim_refusals[re.sub(r"\d+", "#", last.strip())[:110]] += 1
            if fault:
                faults.append(f"FAIL {c.set.name} {c.file} line {c.line} ({c.group}): {c.kind}: {c.what}\n"
                              f"      line: {c.shown.rstrip()!r}\n      {fault}")

    say("\nchanges by file and kind: run / refused / read as written (the same result) / run with the value "
        "changed / failed")
    totals = collections.Counter()
    for key in sorted(tally):
        t = tally[key]
        n = sum(t.values())
        ch = t["run with the value changed"]
        totals.update({"run": n, "refused": t["refused"], "read": t["read as written"], "changed": ch,
                       "failed": t["FAILED"]})
        say(f"  {key[0]:8s} {key[1]:10s} {n:6d} {t['refused']:6d} {t['read as written']:6d} {ch:6d} "
            f"{t['FAILED']:6d}")
    say(f"  {'all':8s} {'':10s} {totals['run']:6d} {totals['refused']:6d} {totals['read']:6d} "
        f"{totals['changed']:6d} {totals['failed']:6d}")
    say("\nqelsim's refusals of a changed fort.3 (last line, digits as #), by count:")
    for text, n in sim_refusals.most_common():
        say(f"  {n:6d}  {text}")
    say(f"\n{len(faults)} faults")
    for f in faults:
        say(f)
    shutil.rmtree(work, ignore_errors=True)
    if args.report:
        with open(args.report, "w") as fh:
            fh.write("\n".join(report) + "\n")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
