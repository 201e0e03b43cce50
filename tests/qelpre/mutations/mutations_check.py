#!/usr/bin/env python3
"""mutations_check.py BUILD SOURCE [--sample N] [--timeout S]: every input
file that qelpre reads, changed the way a hand slips, is refused or read as
written.

The inputs are every example (each fort.2 variant, the tutorial studies, the
relaxation with its fort.1, the table run of the sensitivity example) and the
fixtures beside this script, which hold what no example has: the two-line
form, the "$" and "@" lines and a COMP block of fort.4 and a COLL block in
fort.2 (mechanism-forms), every control key and profiles of CONDITIONS and a
COMMENT block (conditions-forms), the engine with retained exhaust gas,
fort.32 and fort.33 (engine-egr), an Update Limits block and a CHAR point
(manifold-char).  A data file shared by several input sets (the hydrogen-air
fort.4, fort.9 and fort.1) is changed in one set only.

Every number and every name of a line (a run of letters, digits and
' ( ) % * - _ . beginning with a letter; a number as a Fortran edit reads
it, also where two numbers touch) is changed so:

  shift      moved 1, 2 or 3 columns left or right into blank columns (it may
             then touch its neighbour);
  split      a number cut in two by a blank at each place inside it, the
             head moved one column left or the tail one column right;
  nopoint    the decimal point taken out and the value kept (1.01325 as
             101325E-5, 1000. as 1000), standing where the number began or
             where it ended;
  point      a point added to a number without one (99 as 99.);

and every line so:

  repeat     a keyword line written twice (fort.2 lines outside the vector
             and list blocks, the COLL lines, fort.1, fort.32 and fort.33
             records, whole fort.9 records);
  repeat2    an item line of a fort.2 block written twice, the copy with
             another value: one of the two values is left unused, so this
             must be refused;
  overnext   an item line written over the next item line of its block;
  noend      an END line taken out.

qelpre must refuse the change (exit status not 0) or write a problem file
fort.3 byte for byte the same as without it; a repeat2 must be refused.  A
crash, a hang, a sanitizer report, or an abnormal end with exit status 0 is
a failure as well.  Each failure is printed with the input set, the file,
the line, the change, the changed line and what qelpre did.

The sample: all changes are listed in a fixed order and a fixed number of
them is drawn with a fixed seed, spread over the kinds of line and of
change (every kind at least a few times), the same on every machine.
Environment (for local use):

  QELKIN_MUTATIONS=all        every change (the full sweep; tens of minutes)
  QELKIN_MUTATIONS=N          a sample of N changes
  QELKIN_MUTATIONS_SEED=S     another seed for the sample
  QELKIN_MUTATIONS_ONLY=RE    only input sets/files matching RE ("h2-air/fort.4")
  QELKIN_MUTATIONS_JOBS=J     J runs at a time (default 4)
  QELKIN_MUTATIONS_KEEP=DIR   keep the inputs of every failure in DIR
"""
import argparse
import collections
import concurrent.futures
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading

RECORD = 80  # columns of a record of the input files

NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[EeDd][+-]?\d+)?")
NAME_CHARS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'()%*-_.")

# fort.2 blocks whose lines are items "name = value": repeats are refused.
ITEM_BLOCKS = {"CONDITIONS", "HEATTRANS", "MULTIZONE", "ENGINESIMULATION", "Tabu", "FUEL", "MIXP", "CHAR"}
# fort.2 blocks whose lines are vectors or lists: a repeated line is a new entry.
LIST_BLOCKS = {"Parametrization", "Limiting values", "Update Limits", "QUAS", "ZERO", "PART", "SPECIES"}


# ---- The input sets ----------------------------------------------------------------------

class InputSet:
    def __init__(self, name, files, mutate, stdin=None):
        self.name = name
        self.files = files        # file name in the run folder -> source path
        self.mutate = mutate      # file names changed in this set
        self.stdin = stdin        # path of the standard input, or None
        self.base = None          # fort.3 of the unchanged run


def input_sets(src):
    ex = os.path.join(src, "examples")
    h2 = os.path.join(ex, "h2-air")
    here = os.path.dirname(os.path.abspath(__file__))
    sets = []
    owners = {}  # content of a data file -> the set that changes it

    def add(name, fort2, folder, stdin=None):
        files = {"fort.2": fort2}
        for f in ("fort.4", "fort.9"):
            own = os.path.join(folder, f)
            files[f] = own if os.path.exists(own) else os.path.join(h2, f)
        for f in ("fort.1", "fort.93", "fort.32", "fort.33"):
            own = os.path.join(folder, f)
            if os.path.exists(own):
                files[f] = own
        if "fort.1" not in files and reads_transport(fort2):
            files["fort.1"] = os.path.join(h2, "fort.1")
        mutate = ["fort.2"]
        for f in ("fort.4", "fort.9", "fort.1", "fort.32", "fort.33"):
            if f not in files:
                continue
            if f == "fort.1" and not reads_transport(fort2):
                continue
            with open(files[f], "rb") as fh:
                key = (f, fh.read())
            if key not in owners:
                owners[key] = name
                mutate.append(f)
        sets.append(InputSet(name, files, mutate, stdin))

    # The hydrogen-air example first: it changes the shared data files.
    add("h2-air", os.path.join(h2, "fort.2"), h2)
    add("h2-air-relax", os.path.join(ex, "h2-air-relax", "fort.2"), os.path.join(ex, "h2-air-relax"),
        stdin=os.path.join(ex, "h2-air-relax", "answers"))
    for folder in sorted(glob.glob(os.path.join(ex, "*"))):
        name = os.path.basename(folder)
        if name in ("h2-air", "h2-air-relax", "tutorial"):
            continue
        for fort2 in sorted(glob.glob(os.path.join(folder, "fort.2*"))):
            suffix = os.path.basename(fort2)[len("fort.2"):]
            add(name + suffix.replace(".", "/"), fort2, folder)
    for folder in sorted(glob.glob(os.path.join(ex, "tutorial", "*"))):
        if os.path.exists(os.path.join(folder, "fort.2")):
            add("tutorial/" + os.path.basename(folder), os.path.join(folder, "fort.2"), folder)
    for folder in sorted(glob.glob(os.path.join(here, "*"))):
        if os.path.isdir(folder):
            add("fixture/" + os.path.basename(folder), os.path.join(folder, "fort.2"), folder)
    return sets


def shared_lines(s, fname, sets):
    """The lines of a data file that an earlier set changes already (a
    fixture's fort.9 that adds records to the hydrogen-air one)."""
    if fname == "fort.2":
        return frozenset()
    out = set()
    for other in sets:
        if other is s:
            break
        if fname in other.mutate:
            with open(other.files[fname], encoding="latin-1") as fh:
                out.update(fh.read().splitlines())
    return frozenset(out)


def reads_transport(fort2):
    with open(fort2, encoding="latin-1") as f:
        text = f.read()
    m = re.search(r"^OPTI.*?\n(.*?)^END", text, re.S | re.M)
    return bool(m and re.search(r"(^|/)TRAN", m.group(1), re.M))


# ---- Lines and their parts --------------------------------------------------------------

def tokens(line):
    """(kind, first, end) of every number and name of a line, 0-based, end
    exclusive."""
    out = []
    i, n, last_number_end = 0, len(line), -1
    while i < n:
        c = line[i]
        if c.isspace():
            i += 1
            continue
        prev = line[i - 1] if i > 0 else " "
        if i == last_number_end or not (prev.isalnum() or prev in ".'"):
            m = NUMBER.match(line, i)
            if m and any(ch.isdigit() for ch in m.group()):
                out.append(("number", i, m.end()))
                i = last_number_end = m.end()
                continue
        if c.isalpha():
            j = i
            while j < n and line[j] in NAME_CHARS:
                j += 1
            out.append(("name", i, j))
            i = j
            continue
        i += 1
    return out


def place(line, first, end, text, at):
    """The line with columns first..end-1 blanked and text written from
    column at, or None where text would cover another character or run
    past the record."""
    if at < 0 or at + len(text) > RECORD:
        return None
    chars = list(line.ljust(max(len(line), at + len(text))))
    for k in range(first, end):
        chars[k] = " "
    for k in range(at, at + len(text)):
        if chars[k] != " ":
            return None
        chars[k] = text[k - at]
    out = "".join(chars)
    return out if line != line.rstrip() else out.rstrip()


def without_point(text):
    """The number with its point taken out and its value kept."""
    m = re.fullmatch(r"([+-]?)(\d*)\.(\d*)(?:([EeDd])([+-]?\d+))?", text)
    if not m:
        return None
    sign, whole, frac, letter, exp = m.groups()
    if not frac:
        return sign + (whole or "0") + ((letter + exp) if letter else "")
    digits = (whole + frac).lstrip("0") or "0"
    power = (int(exp) if exp else 0) - len(frac)
    return f"{sign}{digits}{letter or 'E'}{power}"


def with_point(text):
    m = re.fullmatch(r"([+-]?)(\d+)([EeDd][+-]?\d+)?", text)
    if not m:
        return None
    return m.group(1) + m.group(2) + "." + (m.group(3) or "")


def other_value(text):
    """The number with its last non-zero digit changed: another value in
    the same columns."""
    m = re.fullmatch(r"([+-]?[\d.]*?)(\d)(0*)((?:[EeDd][+-]?\d+)?)", text)
    if not m or not any(ch.isdigit() for ch in text):
        return None
    mant, digit, zeros, exp = m.groups()
    d = int(digit)
    if "." not in mant + zeros and not exp and d == 0:
        return None
    new = str(d + 1) if d < 9 else "8"
    return mant + new + zeros + exp


# ---- What kind of line ------------------------------------------------------------------

def fort2_kinds(lines):
    """(block, kind) of every line of fort.2: kind 'heading', 'end',
    'comment' or 'item'."""
    out, block = [], None
    for line in lines:
        head = line[:20]
        if line.startswith("****") or line.startswith("----") or line.upper().startswith("COMM"):
            out.append((block or "-", "comment"))
            continue
        if block is None:
            word = heading_of(head)
            out.append((word or "-", "heading" if word else "comment"))
            if word:
                block = word
            continue
        if line[:3].upper() == "END":
            out.append((block, "end"))
            block = None
            continue
        out.append((block, "item"))
    return out


def heading_of(head):
    u = head.upper()
    for word, key in (("OPTIONS", "OPTI"), ("SPECIES", "SPEC"), ("CONDITIONS", "COND"), ("HEATTRANS", "HEAT"),
                      ("MULTIZONE", "MULT"), ("ENGINESIMULATION", "ENGI"), ("FUEL", "FUEL"), ("MIXP", "MIXP"),
                      ("CHAR", "CHAR"), ("QUAS", "QUAS"), ("ZERO", "ZERO"), ("PART", "PART"), ("COLL", "COLL")):
        if u.startswith(key):
            return word
    for word in ("Parametrization", "Limiting values", "Update Limits", "UpLimits", "Tabu"):
        if head.startswith(word[:4]):
            return "Update Limits" if word == "UpLimits" else word
    return None


def fort4_kinds(lines):
    out, state, pending = [], "preamble", 0
    for line in lines:
        if line.startswith("****") or line.startswith("----"):
            out.append(("comment", "comment"))
            continue
        u = line[:4].upper()
        if state == "preamble":
            if u == "MECH":
                state = "mech"
                out.append(("MECHANISM", "heading"))
            else:
                out.append(("comment", "comment"))
            continue
        if u == "COLL":
            state, pending = "coll", 0
            out.append(("COLL", "heading"))
            continue
        if u == "COMP":
            state, pending = "comp", 0
            out.append(("COMP", "heading"))
            continue
        if line[:3].upper() == "END":
            out.append((state.upper() if state != "mech" else "MECHANISM", "end"))
            state = "after"
            continue
        if state == "mech":
            if u == "MAXI":
                out.append(("two-line form", "heading"))
                pending = 2
            elif pending:
                out.append(("two-line form", f"line {3 - pending}"))
                pending -= 1
            elif line.startswith("#"):
                out.append(("fall-off #", "item"))
            elif line.startswith("$"):
                out.append(("$ line", "item"))
            elif line.startswith("@"):
                out.append(("@ line", "item"))
            else:
                out.append(("reaction", "item"))
        elif state == "coll":
            if u == "TROE":
                out.append(("COLL", "TROE"))
            else:
                out.append(("COLL", "names" if pending % 2 == 0 else "efficiencies"))
                pending += 1
        elif state == "comp":
            out.append(("COMP", "count" if pending == 0 else ("line 1" if pending % 2 else "line 2")))
            pending += 1
        else:
            out.append(("comment", "comment"))
    return out


def fort9_kinds(lines):
    out, k = [], 0
    for line in lines:
        if line.startswith("****") or not line.strip():
            out.append(("comment", "comment"))
            continue
        out.append(("record", "header" if k % 4 == 0 else "coefficients"))
        k += 1
    return out


def kinds_of(fname, lines):
    if fname == "fort.2":
        return fort2_kinds(lines)
    if fname == "fort.4":
        return fort4_kinds(lines)
    if fname == "fort.9":
        return fort9_kinds(lines)
    if fname == "fort.33":
        return [("fractions", "count" if i == 0 else "value") for i in range(len(lines))]
    return [("records", "item") for _ in lines]


# ---- The changes --------------------------------------------------------------------------

class Change:
    """Lines first .. first+count-1 (0-based) of a file replaced by `new`."""
    __slots__ = ("set", "file", "line", "group", "kind", "what", "lines", "first", "count", "new", "must_refuse")

    def __init__(self, s, fname, lines, first, count, new, group, kind, what, must_refuse=False):
        self.set, self.file, self.lines, self.first, self.count, self.new = s, fname, lines, first, count, new
        self.line, self.group, self.kind, self.what = first + 1, group, kind, what
        self.must_refuse = must_refuse

    @property
    def text(self):
        return "\n".join(self.lines[:self.first] + self.new + self.lines[self.first + self.count:]) + "\n"

    @property
    def new_line(self):
        return self.new[-1] if self.new else "(line taken out)"

    def key(self):
        return (self.set.name, self.file, self.first, self.count, tuple(self.new))


def changes_of(s, fname, text, skip=frozenset()):
    """The changes of one file; lines in `skip` (changed in another set
    already) are left alone."""
    lines = text.splitlines()
    kinds = kinds_of(fname, lines)
    out = []

    for i, (line, (block, kind)) in enumerate(zip(lines, kinds)):
        if kind == "comment" or line in skip:
            continue
        group = f"{fname} {block} {kind}"
        # Every number and every name.
        for tk, a, b in tokens(line):
            t = line[a:b]
            col = f"{t!r} in columns {a + 1}-{b}"

            def emit(mkind, what, new):
                if new is not None and new != line:
                    out.append(Change(s, fname, lines, i, 1, [new], group, mkind, what))

            for d in (-3, -2, -1, 1, 2, 3):
                emit("shift", f"{tk} {col} moved {d:+d}", place(line, a, b, t, a + d))
            if tk != "number":
                continue
            for k in range(1, len(t)):
                head, tail = t[:k], t[k:]
                emit("split", f"{col} split as {head!r} {tail!r}, tail one column right",
                     place(line, a, b, head + " " + tail, a))
                emit("split", f"{col} split as {head!r} {tail!r}, head one column left",
                     place(line, a, b, head + " " + tail, a - 1))
            if "." in t:
                n = without_point(t)
                if n is not None:
                    emit("nopoint", f"{col} written {n!r} from column {a + 1}", place(line, a, b, n, a))
                    if len(n) != len(t):
                        emit("nopoint", f"{col} written {n!r} ending in column {b}", place(line, a, b, n, b - len(n)))
            else:
                n = with_point(t)
                if n is not None:
                    emit("point", f"{col} written {n!r} from column {a + 1}", place(line, a, b, n, a))
                    emit("point", f"{col} written {n!r} ending in column {b}", place(line, a, b, n, b - len(n)))
        # The line as a whole.
        if kind == "end" and fname in ("fort.2", "fort.4"):
            out.append(Change(s, fname, lines, i, 1, [], group, "noend", "END line taken out"))
            continue
        repeatable = False
        if fname == "fort.2":
            repeatable = kind in ("item", "heading") and block not in LIST_BLOCKS and block != "COLL"
        elif fname == "fort.4":
            repeatable = block == "COLL" and kind == "TROE"
        elif fname in ("fort.1", "fort.32", "fort.33"):
            repeatable = kind != "count"
        if fname == "fort.4" and block == "COLL" and kind == "names" and i + 1 < len(lines):
            pair = lines[i:i + 2]
            out.append(Change(s, fname, lines, i, 2, pair + pair, group, "repeat",
                              "third body and its efficiencies written twice"))
        if fname == "fort.2" and block == "COLL" and kind == "item" and i + 1 < len(lines) \
                and kinds[i + 1][1] == "item" and not line.startswith(" "):
            pair = lines[i:i + 2]
            out.append(Change(s, fname, lines, i, 2, pair + pair, group, "repeat",
                              "third body and its efficiencies written twice"))
        if fname == "fort.9" and kind == "header" and i + 4 <= len(lines):
            rec = lines[i:i + 4]
            out.append(Change(s, fname, lines, i, 4, rec + rec, group, "repeat", "record written twice"))
        if repeatable:
            out.append(Change(s, fname, lines, i, 1, [line, line], group, "repeat", "line written twice"))
        if fname == "fort.2" and kind == "item" and block in ITEM_BLOCKS:
            nums = [(a, b) for tk, a, b in tokens(line) if tk == "number"]
            if nums:
                a, b = nums[0]
                v = other_value(line[a:b])
                if v is not None:
                    copy = line[:a] + v + line[b:]
                    out.append(Change(s, fname, lines, i, 1, [line, copy], group, "repeat2",
                                      f"line written twice, the copy with {v!r} for {line[a:b]!r}",
                                      must_refuse=True))
            if i + 1 < len(lines) and kinds[i + 1] == (block, "item") and lines[i + 1] != line:
                out.append(Change(s, fname, lines, i, 2, [line, line], group, "overnext",
                                  f"line written over line {i + 2}"))
    return out


# ---- Running qelpre ------------------------------------------------------------------------

SANITIZER = re.compile(r"Sanitizer|runtime error:")


def run(qelpre, folder, stdin, timeout):
    """(status, listing, problem file or None); status None on a hang."""
    for f in ("fort.3",):
        p = os.path.join(folder, f)
        if os.path.exists(p):
            os.remove(p)
    try:
        with open(stdin or os.devnull, "rb") as inp:
            r = subprocess.run([qelpre], cwd=folder, stdin=inp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=timeout)
        status, listing = r.returncode, r.stdout.decode("latin-1")
    except subprocess.TimeoutExpired as e:
        status, listing = None, (e.stdout or b"").decode("latin-1")
    p = os.path.join(folder, "fort.3")
    fort3 = open(p, "rb").read() if os.path.exists(p) else None
    return status, listing, fort3


def prepare(folder, s, replaced=None):
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(folder):
        os.remove(os.path.join(folder, f))
    for f, path in s.files.items():
        shutil.copy(path, os.path.join(folder, f))
    if replaced:
        fname, text = replaced
        with open(os.path.join(folder, fname), "w", encoding="latin-1", newline="") as fh:
            fh.write(text)


def first_difference(a, b):
    la, lb = a.decode("latin-1").splitlines(), b.decode("latin-1").splitlines()
    for k in range(max(len(la), len(lb))):
        x = la[k] if k < len(la) else "(none)"
        y = lb[k] if k < len(lb) else "(none)"
        if x != y:
            return f"fort.3 line {k + 1}: {x.rstrip()!r} became {y.rstrip()!r}"
    return "fort.3 differs"


def last_message(listing):
    for line in listing.splitlines():
        if "ERROR" in line or "Error" in line or "error" in line:
            return line.strip()[:160]
    lines = [l.strip() for l in listing.splitlines() if l.strip() and not set(l.strip()) <= set("*0 ")]
    return lines[-1][:160] if lines else "(no listing)"


def judge(change, status, listing, fort3, base):
    """None when the change was handled as it must be, else the fault."""
    if status is None:
        return "no end: qelpre still ran when the time was up"
    if SANITIZER.search(listing):
        m = SANITIZER.search(listing)
        return "sanitizer report: " + listing[max(0, m.start() - 80):m.start() + 160].replace("\n", " | ")
    if status < 0:
        return f"crash: ended by signal {-status}"
    if status != 0:
        return None
    if "Anormal End" in listing:
        return "abnormal end with exit status 0"
    if fort3 is None:
        return "exit status 0 without a problem file fort.3"
    if change.must_refuse:
        same = "the same fort.3" if fort3 == base else first_difference(base, fort3)
        return f"accepted ({same}): one of the two values is left unused"
    if fort3 != base:
        return "accepted and read as another value: " + first_difference(base, fort3)
    return None


# ---- The sample ----------------------------------------------------------------------------

def sample(changes, size, seed):
    """A fixed sample of about `size` changes: every (line kind, change
    kind) at least min(3, all of it), the rest in proportion, drawn with
    the seed."""
    rng = random.Random(seed)
    groups = collections.OrderedDict()
    for c in changes:
        groups.setdefault((c.group, c.kind), []).append(c)
    floor = {k: min(3, len(v)) for k, v in groups.items()}
    rest = max(0, size - sum(floor.values()))
    pool = sum(len(v) - floor[k] for k, v in groups.items()) or 1
    chosen = []
    for k, v in groups.items():
        n = floor[k] + int(round(rest * (len(v) - floor[k]) / pool))
        chosen += rng.sample(v, min(n, len(v)))
    # Every input set at least a few times.
    by_set = collections.Counter(c.set.name for c in chosen)
    taken = set(map(id, chosen))
    for s in dict.fromkeys(c.set for c in changes):
        mine = [c for c in changes if c.set is s and id(c) not in taken]
        extra = max(0, 5 - by_set[s.name])
        chosen += rng.sample(mine, min(extra, len(mine)))
    order = {id(c): k for k, c in enumerate(changes)}
    return sorted(chosen, key=lambda c: order[id(c)])


# ---- Main ------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("source")
    ap.add_argument("--sample", type=int, default=1200, help="changes run when QELKIN_MUTATIONS is not set")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds one run of qelpre may take")
    args = ap.parse_args()
    qelpre = os.path.join(os.path.abspath(args.build), "qelpre", "qelpre")
    src = os.path.abspath(args.source)
    want = os.environ.get("QELKIN_MUTATIONS", "").strip()
    seed = int(os.environ.get("QELKIN_MUTATIONS_SEED", "53"))
    only = os.environ.get("QELKIN_MUTATIONS_ONLY")
    jobs = int(os.environ.get("QELKIN_MUTATIONS_JOBS", "4"))
    keep = os.environ.get("QELKIN_MUTATIONS_KEEP")
    shm = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="qelpre-mutations.", dir=shm)
    faults = []

    sets = input_sets(src)
    changes = []
    for s in sets:
        folder = os.path.join(work, "base")
        prepare(folder, s)
        status, listing, fort3 = run(qelpre, folder, s.stdin, args.timeout)
        if status != 0 or fort3 is None:
            faults.append(f"FAIL {s.name}: the unchanged input is not accepted (exit {status}): {last_message(listing)}")
            print(faults[-1], flush=True)
            continue
        s.base = fort3
        for fname in s.mutate:
            if only and not re.search(only, f"{s.name}/{fname}"):
                continue
            with open(s.files[fname], encoding="latin-1") as fh:
                changes += changes_of(s, fname, fh.read(), shared_lines(s, fname, sets))
    # The same text of a file in the same set is run once.
    seen, unique = set(), []
    for c in changes:
        key = c.key()
        if key not in seen:
            seen.add(key)
            unique.append(c)
    changes = unique
    total = len(changes)
    if want.lower() != "all":
        changes = sample(changes, int(want) if want else args.sample, seed)
    print(f"{len(sets)} input sets, {total} changes, {len(changes)} run "
          f"({'all' if want.lower() == 'all' else f'sample, seed {seed}'}), {jobs} at a time", flush=True)

    tally = collections.defaultdict(collections.Counter)

    local = threading.local()

    def one(k, c):
        folder = os.path.join(work, f"run-{threading.get_ident()}")
        if getattr(local, "set", None) is not c.set:
            prepare(folder, c.set)
            local.set = c.set
        target = os.path.join(folder, c.file)
        with open(target, "w", encoding="latin-1", newline="") as fh:
            fh.write(c.text)
        status, listing, fort3 = run(qelpre, folder, c.set.stdin, args.timeout)
        fault = judge(c, status, listing, fort3, c.set.base)
        outcome = "refused" if status not in (None, 0) and fault is None else ("read as written" if fault is None else "FAILED")
        if fault and keep:
            os.makedirs(keep, exist_ok=True)
            dest = os.path.join(keep, f"{c.set.name.replace('/', '-')}-{c.file}-{c.line}-{k}")
            shutil.copytree(folder, dest, dirs_exist_ok=True)
            with open(os.path.join(dest, "change.txt"), "w") as fh:
                fh.write(f"{c.set.name} {c.file} line {c.line}: {c.kind}: {c.what}\n{fault}\n")
        shutil.copy(c.set.files[c.file], target)
        said = f"exit {status}: {last_message(listing)}" if fault and status not in (None, 0) else ""
        return c, outcome, fault, said

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = []
        for k, c in enumerate(changes):
            futures.append(pool.submit(one, k, c))
        for f in futures:
            c, outcome, fault, said = f.result()
            tally[(c.file, c.group.split(" ", 1)[1], c.kind)][outcome] += 1
            if fault:
                where = f"{c.set.name} {c.file} line {c.line}"
                msg = f"FAIL {where}: {c.kind}: {c.what}\n      line: {c.new_line.rstrip()!r}\n      {fault}"
                if said:
                    msg += "\n      " + said
                faults.append(msg)
                print(msg, flush=True)

    print("\nchanges by file, line kind and change: run / refused / read as written (same fort.3) / failed")
    for key in sorted(tally):
        t = tally[key]
        n = sum(t.values())
        print(f"  {key[0]:8s} {key[1]:32s} {key[2]:9s} {n:6d} {t['refused']:6d} {t['read as written']:6d} {t['FAILED']:6d}")
    shutil.rmtree(work, ignore_errors=True)
    if faults:
        print(f"\n{len(faults)} of {len(changes)} changes failed")
        for m in faults:
            if m.startswith("FAIL") and "unchanged input" in m:
                print(m)
        return 1
    print(f"\nall {len(changes)} changes refused or read as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
