#!/usr/bin/env python3
"""differential_campaign.py BUILD SOURCE [--per N] [--seed S] [--jobs J] [--report FILE]:
is every value that qelpre and qelsim accept read as it is written?

The inputs are those of the mutation check (tests/qelpre/mutations): every
example, the tutorial studies and the fixtures beside that check (fort.2,
fort.4, fort.9, fort.1, fort.32, fort.33), and the problem file fort.3 that
qelpre writes for the hydrogen-air example, run by qelsim over a short time
(TEND 1.0E-4 s, 10 output times).  Each number of a line is changed within
the field its line kind reads it with (as tests/qelpre_kinds describes the
kinds), and each change has its oracle:

  respell   the value written otherwise: without an exponent, 1.0E+03,
            10.00E+02 (two digits before the point), a lower-case e, D, the
            point first.  It must give the same problem file byte for byte
            (qelsim: the same listing and result files); a refusal is a fault.
  digit     the last non-zero digit changed: another value.  The same new
            value is written a second way (respelt as above) and both runs
            must end alike: both refused, or both with the same problem file
            (qelsim: the same outputs).  A run that reads one of the two
            spellings as another number gives two different files.
  split     a blank inserted into the number: refused (no field reads two
            numbers as one); where the tail moves into the next field, the
            fields read what they hold, so refused or the same file.
  shift     the number moved 1 or 2 columns: inside its field it is the same
            number (the same file, where it has a point or an exponent),
            across the field's edge it must be refused.
  comma     a comma written right after the number: refused, or the same file.
  remark    a remark "!x" right after the last number of a line: the same
            file where the kind lets a remark begin there, else refused or
            the same file.
  extra     a number (7.5) written past the last field of a line, in blank
            columns: refused (a value that no field reads is never dropped
            without a word).

qelsim's problem file is changed the same way (respell, digit; its numbers
are the E fields the writer writes).  A crash, a hang or an abnormal end with
exit status 0 is a fault too.  The sample takes at most --per changes of each
(file, line kind, change kind), drawn with a fixed seed; --per 0 runs every
change.  The report counts the changes by file and kind and lists every
fault: an accepted input read otherwise than it is written.
"""
import argparse
import collections
import concurrent.futures
import decimal
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "qelpre", "mutations"))
import mutations_check as mc  # noqa: E402

NOISE = re.compile(r"CPU|TIME|[0-9]{2}:[0-9]{2}:[0-9]{2}|DATE|[Ss]econds")


# ---- Spellings of one value -----------------------------------------------------------------

def parts(text):
    """(sign, digits, x) with value = sign 0.d1d2... * 10**(x+1), d1 != 0,
    or None for a text that is no number with a point or an exponent."""
    m = re.fullmatch(r"([+-]?)(\d*\.?\d*)(?:[EeDd]([+-]?\d+))?", text)
    if not m or not any(c.isdigit() for c in m.group(2)) or ("." not in m.group(2) and not m.group(3)):
        return None
    v = decimal.Decimal(m.group(2) + ("E" + m.group(3) if m.group(3) else ""))
    if v == 0:
        return m.group(1), "0", 0
    t = v.normalize().as_tuple()
    digits = "".join(map(str, t.digits))
    return ("-" if m.group(1) == "-" else ""), digits, t.exponent + len(t.digits) - 1


def respellings(text, edit):
    """Other spellings of the number `text` that keep its value digit for
    digit: those of the mutation check and two more, 10.00E+02 (two digits
    before the point) and a lower-case e."""
    out = list(mc.spellings(text, edit))
    p = parts(text)
    if p is not None:
        sign, digits, x = p
        if digits != "0":
            d = digits.ljust(2, "0")
            out.append(f"{sign}{d[:2]}.{d[2:] or '0'}E{x - 1:+03d}")
            out.append(f"{sign}{digits[0]}.{digits[1:] or '0'}e{x:+03d}")
    seen, res = set(), []
    for o in out:
        if o != text and o not in seen:
            seen.add(o)
            res.append(o)
    return res


def in_field(line, a, b, new, first, last):
    """Placements of `new` inside columns first..last (1-based) of the line
    in place of columns a..b-1 (0-based), right-justified first, that touch
    no neighbour the old number did not touch."""
    out = []
    for at in (last - len(new), a, first - 1):
        if at < first - 1 or at + len(new) > last:
            continue
        t = mc.place(line, a, b, new, at)
        if t is not None and mc.keeps_neighbours(line, a, b, t, at, at + len(new)) and t not in out:
            out.append(t)
    return out


# ---- The changes ---------------------------------------------------------------------------

class Change:
    """A file of an input set replaced by `text`; `twin`: the text of the
    same value written another way (kind digit); verdict: same, refuse,
    either, or alike (the two runs of a digit change end alike)."""

    def __init__(self, s, fname, line, kind, what, text, verdict, shown, twin=None):
        self.set, self.file, self.line, self.kind, self.what = s, fname, line, kind, what
        self.text, self.verdict, self.shown, self.twin = text, verdict, shown, twin
        self.group = None


def number_field(fields, a, b):
    for first, last, edit in fields:
        if first - 1 <= a and b <= last:
            return first, last, edit
    return None


def changes_of(s, fname, text):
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
        numbers = [(a, b) for tk, a, b in mc.tokens(line) if tk == "number"]

        def add(kind, what, new, verdict, twin=None):
            if new is None or new == line:
                return
            c = Change(s, fname, i + 1, kind, what, whole(i, new), verdict, new,
                       whole(i, twin) if twin is not None else None)
            c.group = group
            out.append(c)

        for a, b in numbers:
            t = line[a:b]
            f = number_field(fields, a, b)
            if f is None:
                continue
            first, last, edit = f
            col = f"{t!r} in columns {a + 1}-{b} (field {first}-{last} {edit})"
            for r in respellings(t, edit):
                for new in in_field(line, a, b, r, first, last)[:1]:
                    add("respell", f"{col} written {r!r}", new, "same")
            other = mc.other_value(t)
            if other is not None:
                moved = in_field(line, a, b, other, first, last)
                twins = [w for r in respellings(other, edit) for w in in_field(line, a, b, r, first, last)]
                if moved and twins:
                    add("digit", f"{col} written {other!r}, its twin {twins[0][first - 1:last].strip()!r}",
                        moved[0], "alike", twins[0])
            for k in range(1, len(t)):
                # A blank inside the field's number is refused; where the
                # tail moves into the next field it is a number of that
                # field (3500.00 01000.00: each field reads what it holds).
                inside = a + len(t) + 1 <= last
                add("split", f"{col} split as {t[:k]!r} {t[k:]!r}",
                    mc.place(line, a, b, t[:k] + " " + t[k:], a), "refuse" if inside else "either")
            for d in (-2, -1, 1, 2):
                new = mc.place(line, a, b, t, a + d)
                if new is None:
                    continue
                inside = first - 1 <= a + d and a + d + len(t) <= last
                touches = not mc.keeps_neighbours(line, a, b, new, a + d, a + d + len(t))
                # Inside its field the number is the one written; across the
                # field's edge it is refused, or read as written where the
                # digits cut off change nothing (1.0 read as 1.).
                verdict = "same" if inside and not touches and parts(t) is not None else "either"
                add("shift", f"{col} moved {d:+d}", new, verdict)
            if b < len(line) and line[b] == " " or b == len(line):
                add("comma", f"{col} followed by a comma", mc.place(line, a, b, t + ",", a), "either")
        if numbers and ln.kind in mc.LINE_KINDS:
            a, b = numbers[-1]
            remark_from = mc.LINE_KINDS[ln.kind]["remark"]
            verdict = "same" if remark_from and b + 1 >= remark_from else "either"
            add("remark", f"a remark right after {line[a:b]!r} (column {b + 1})", mc.place(line, b, b, "!x", b),
                verdict)
        if fields and ln.kind in mc.LINE_KINDS:
            # A number past the last field, with nothing but blanks before it,
            # is refused, in the card columns as well (a card number runs to
            # column 80, and 7.5 stands in columns 74-76 at most); after a
            # word it belongs to a remark (a unit such as [bar]).
            end = max(last for (_, _, last, _) in mc.LINE_KINDS[ln.kind]["fields"])
            for at in sorted({end + 1, 72}):
                if at + 5 > mc.RECORD:
                    continue
                new = mc.place(line, at, at, "7.5", at + 1)
                if new is not None and new[at] == " " and (at + 4 >= len(new) or new[at + 4] == " "):
                    after_word = new[end:at + 1].strip() != ""
                    add("extra", f"7.5 written in columns {at + 2}-{at + 4}, past the last field (column {end})",
                        new, "either" if after_word else "refuse")
    return out


def fort3_changes(s, text):
    """Changes of the problem file: its E fields re-spelt and changed."""
    lines = text.splitlines()
    out = []
    num = re.compile(r"-?\d\.\d+(?:E[+-]\d\d|[+-]\d{3})")

    def whole(i, new_line):
        return "\n".join(lines[:i] + [new_line] + lines[i + 1:]) + "\n"

    label = "fort.3 header"
    for i, line in enumerate(lines):
        # The record a line belongs to: the last one whose tag stands in
        # its first columns (values carried on continue it).
        tag = re.match(r" ?([A-Za-z][A-Za-z0-9(),.%/ ]*?)(?: *[:(]| {2,}|$)", line[:12])
        if tag:
            label = "fort.3 " + tag.group(1).strip()
        for m in num.finditer(line):
            a, b = m.span()
            t = m.group()
            if "E" not in t:
                continue
            sign, mant, exp = re.fullmatch(r"(-?)(\d\.\d+)E([+-]\d\d)", t).groups()
            x = int(exp)
            digits = mant.replace(".", "")
            col = f"{t!r} in columns {a + 1}-{b}"

            def add(kind, what, new, verdict, twin=None):
                c = Change(s, "fort.3", i + 1, kind, what, whole(i, new), verdict, new,
                           whole(i, twin) if twin is not None else None)
                c.group = label
                out.append(c)

            # Two digits before the point, the same width.
            ten = f"{sign}{digits[:2]}.{digits[2:]}E{x - 1:+03d}"
            add("respell", f"{col} written {ten!r}", line[:a] + ten + line[b:], "same")
            low = t.replace("E", "e")
            add("respell", f"{col} written {low!r}", line[:a] + low + line[b:], "same")
            # Without an exponent, where the value fits the width digit for digit.
            v = decimal.Decimal(mant + "E" + exp)
            plain = format(v, "f")
            plain = sign + (plain if "." in plain else plain + ".")
            if len(plain) <= b - a and (a == 0 or line[a - 1] == " "):
                add("respell", f"{col} written {plain!r} (no exponent)",
                    line[:a] + plain.rjust(b - a) + line[b:], "either")
            # Another value, and the same value written two digits first.
            o = mc.other_value(mant)
            if o is not None and o != mant:
                od = o.replace(".", "")
                other = f"{sign}{o}E{exp}"
                twin = f"{sign}{od[:2]}.{od[2:]}E{x - 1:+03d}"
                add("digit", f"{col} written {other!r}, its twin {twin!r}", line[:a] + other + line[b:], "alike",
                    line[:a] + twin + line[b:])
    return out


# ---- Running -------------------------------------------------------------------------------

def run_qelpre(exe, folder, stdin, timeout):
    p = os.path.join(folder, "fort.3")
    if os.path.exists(p):
        os.remove(p)
    status, listing = mc.run(exe, folder, stdin, timeout)[:2]
    fort3 = open(p, "rb").read() if os.path.exists(p) else None
    return status, listing, fort3


def sim_outputs(folder):
    """The files qelsim writes, the listing without its times and dates."""
    out = {}
    for f in sorted(os.listdir(folder)):
        if f.startswith("fort.") and f not in ("fort.2", "fort.3", "fort.4", "fort.9", "fort.1"):
            out[f] = open(os.path.join(folder, f), "rb").read()
    return out


def run_qelsim(exe, folder, text, timeout):
    for f in os.listdir(folder):
        if f != "fort.3" and f.startswith("fort.") and f not in ("fort.2", "fort.4", "fort.9", "fort.1"):
            os.remove(os.path.join(folder, f))
    with open(os.path.join(folder, "fort.3"), "w", encoding="latin-1", newline="") as fh:
        fh.write(text)
    try:
        r = subprocess.run([exe], cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=timeout)
        status, listing = r.returncode, r.stdout.decode("latin-1")
    except subprocess.TimeoutExpired as e:
        status, listing = None, (e.stdout or b"").decode("latin-1")
    body = "\n".join(l for l in listing.splitlines() if not NOISE.search(l))
    outputs = sim_outputs(folder)
    outputs["listing"] = body.encode("latin-1")
    return status, listing, outputs


def judge_one(status, listing):
    if status is None:
        return "no end: still running when the time was up"
    if mc.SANITIZER.search(listing):
        return "sanitizer report"
    if status < 0:
        return f"crash: signal {-status}"
    if status == 0 and ("Anormal End" in listing or "ABNORMAL END" in listing):
        return "abnormal end with exit status 0"
    return None


def difference(a, b, program):
    if program == "qelpre":
        return mc.first_difference(a, b)
    for k in sorted(set(a) | set(b)):
        if a.get(k) != b.get(k):
            la = (a.get(k) or b"").decode("latin-1").splitlines()
            lb = (b.get(k) or b"").decode("latin-1").splitlines()
            for n in range(max(len(la), len(lb))):
                x = la[n] if n < len(la) else "(none)"
                y = lb[n] if n < len(lb) else "(none)"
                if x != y:
                    return f"{k} line {n + 1}: {x.strip()[:70]!r} became {y.strip()[:70]!r}"
            return f"{k} differs"
    return "outputs differ"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("source")
    ap.add_argument("--per", type=int, default=6, help="changes of each file, line kind and change kind (0: all)")
    ap.add_argument("--seed", type=int, default=77)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--report", help="write the report to this file as well")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    src = os.path.abspath(args.source)
    mc.load_kinds(build)
    qelpre = os.path.join(build, "qelpre", "qelpre")
    qelsim = os.path.join(build, "qelsim", "qelsim")
    shm = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="qelkin-differential.", dir=shm)
    report = []

    def say(text=""):
        print(text, flush=True)
        report.append(text)

    sets = mc.input_sets(src)
    changes = []
    unaccepted = []
    for s in sets:
        folder = os.path.join(work, "base")
        mc.prepare(folder, s)
        status, listing, fort3 = run_qelpre(qelpre, folder, s.stdin, args.timeout)
        if status != 0 or fort3 is None:
            unaccepted.append(s.name)
            continue
        s.base = fort3
        for fname in s.mutate:
            with open(s.files[fname], encoding="latin-1") as fh:
                changes += changes_of(s, fname, fh.read())

    # The problem file of the hydrogen-air example over a short time.
    h2 = next(s for s in sets if s.name == "h2-air")
    short = mc.InputSet("h2-air-short", dict(h2.files), [])
    sim_folder = os.path.join(work, "short")
    mc.prepare(sim_folder, h2)
    fort2 = os.path.join(sim_folder, "fort.2")
    text2 = open(fort2, encoding="latin-1").read()
    text2 = text2.replace("TEND    =    1.0E-3 ", "TEND    =    1.0E-4 ").replace("NT      =      100. ",
                                                                                 "NT      =       10. ")
    open(fort2, "w", encoding="latin-1").write(text2)
    short.files["fort.2"] = fort2
    status, listing, fort3 = run_qelpre(qelpre, sim_folder, None, args.timeout)
    if status != 0 or fort3 is None:
        raise SystemExit("the short hydrogen-air run is not accepted by qelpre")
    short.base = fort3
    base_sim = run_qelsim(qelsim, sim_folder, fort3.decode("latin-1"), args.timeout)
    if base_sim[0] != 0:
        raise SystemExit("qelsim refuses the short hydrogen-air problem file")
    short.sim_base = base_sim[2]
    changes += fort3_changes(short, fort3.decode("latin-1"))

    # The same text once; the sample.
    seen, unique = set(), []
    for c in changes:
        key = (c.set.name, c.file, c.text)
        if key not in seen:
            seen.add(key)
            unique.append(c)
    total = len(unique)
    groups = collections.OrderedDict()
    for c in unique:
        groups.setdefault((c.file, c.group, c.kind), []).append(c)
    rng = random.Random(args.seed)
    chosen = []
    for key, cs in groups.items():
        chosen += cs if args.per == 0 or len(cs) <= args.per else rng.sample(cs, args.per)
    say(f"{len(sets)} input sets ({len(unaccepted)} not accepted unchanged: {', '.join(unaccepted) or 'none'}), "
        f"{total} changes, {len(chosen)} run (at most {args.per or 'all'} of each file, line kind and change "
        f"kind, seed {args.seed})")

    local = threading.local()

    def outcome_of(c, text):
        """(status, listing, result): result the problem file (qelpre) or the outputs (qelsim)."""
        if c.file == "fort.3":
            folder = os.path.join(work, f"sim-{threading.get_ident()}")
            if getattr(local, "sim", None) is None:
                os.makedirs(folder, exist_ok=True)
                for f in ("fort.2", "fort.4", "fort.9", "fort.1"):
                    if os.path.exists(os.path.join(sim_folder, f)):
                        shutil.copy(os.path.join(sim_folder, f), folder)
                local.sim = True
            return run_qelsim(qelsim, folder, text, args.timeout)
        folder = os.path.join(work, f"run-{threading.get_ident()}")
        if getattr(local, "set", None) is not c.set:
            mc.prepare(folder, c.set)
            local.set = c.set
        target = os.path.join(folder, c.file)
        with open(target, "w", encoding="latin-1", newline="") as fh:
            fh.write(text)
        r = run_qelpre(qelpre, folder, c.set.stdin, args.timeout)
        shutil.copy(c.set.files[c.file], target)
        return r

    def one(c):
        program = "qelsim" if c.file == "fort.3" else "qelpre"
        base = c.set.sim_base if program == "qelsim" else c.set.base
        status, listing, result = outcome_of(c, c.text)
        fault = judge_one(status, listing)
        if fault:
            return c, "FAILED", fault
        accepted = status == 0
        if c.verdict == "alike":
            s2, l2, r2 = outcome_of(c, c.twin)
            fault = judge_one(s2, l2)
            if fault:
                return c, "FAILED", "the twin: " + fault
            if accepted != (s2 == 0):
                return c, "FAILED", (f"{'accepted' if accepted else 'refused'}, and the same value written the "
                                     f"other way {'accepted' if s2 == 0 else 'refused'}")
            if accepted and result != r2:
                return c, "FAILED", "the two spellings of one value read differently: " + difference(result, r2,
                                                                                                      program)
            if not accepted:
                return c, "refused", None
            return c, ("read as written" if result != base else "read as written (the value is unused)"), None
        if not accepted:
            if c.verdict == "same":
                return c, "FAILED", "refused, although the value is the one written before"
            return c, "refused", None
        if c.verdict == "refuse":
            same = "the same result" if result == base else difference(base, result, program)
            return c, "FAILED", f"accepted ({same}): read otherwise than written, or a value dropped"
        if result != base:
            return c, "FAILED", "accepted and read as another value: " + difference(base, result, program)
        return c, "read as written", None

    tally = collections.defaultdict(collections.Counter)
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for c, outcome, fault in pool.map(one, chosen):
            tally[(c.file, c.group.split(" ", 1)[1] if " " in c.group else c.group, c.kind)][outcome] += 1
            if fault:
                faults.append(f"FAIL {c.set.name} {c.file} line {c.line}: {c.kind}: {c.what}\n"
                              f"      line: {c.shown.rstrip()!r}\n      {fault}")

    say("\nchanges by file, line kind and change: run / refused / read as written / of them the value unused / "
        "failed")
    totals = collections.Counter()
    for key in sorted(tally):
        t = tally[key]
        n = sum(t.values())
        rw = t["read as written"] + t["read as written (the value is unused)"]
        totals.update({"run": n, "refused": t["refused"], "read": rw,
                       "unused": t["read as written (the value is unused)"], "failed": t["FAILED"]})
        say(f"  {key[0]:8s} {key[1]:30s} {key[2]:8s} {n:5d} {t['refused']:5d} {rw:5d} "
            f"{t['read as written (the value is unused)']:5d} {t['FAILED']:5d}")
    say(f"  {'all':8s} {'':30s} {'':8s} {totals['run']:5d} {totals['refused']:5d} {totals['read']:5d} "
        f"{totals['unused']:5d} {totals['failed']:5d}")
    by_kind = collections.Counter()
    for key, t in tally.items():
        by_kind[key[2]] += t["FAILED"]
    say("\nfaults by change kind: " + ", ".join(f"{k} {n}" for k, n in sorted(by_kind.items())))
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
