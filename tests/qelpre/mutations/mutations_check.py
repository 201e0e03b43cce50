#!/usr/bin/env python3
"""mutations_check.py BUILD SOURCE [--sample N] [--least K] [--timeout S]:
every input file that qelpre reads, changed the way a hand slips, is refused
or read as written, and written otherwise with the same meaning, is read the
same.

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

Changes of structure, each refused or read to the same fort.3:

  block2     a block that stands once (OPTIONS, SPECIES, COLL, the manifold
             blocks) written twice; with another value in the copy it must
             be refused;
  option2    an option written twice on its line; with another value it
             must be refused;
  order      a block and the next one swapped (not two of the blocks of
             data sets of one kind, whose order is the order of the runs);
  blank      a blank line inside a block (fort.2, fort.4), inside a record
             of fort.9, between records (fort.1, fort.32, fort.33);
  after      a line of the file written again after an END line (fort.2,
             fort.4) or after the end record of fort.32, or the first lines
             of the last record after it (fort.9): no reader takes it, so
             it must be refused;
  byte       a NUL or a UTF-8 character inside a name or right after it.

Changes that keep what is written, each read to the same fort.3 (a
refusal is a fault as well):

  respell    a number written otherwise within its own field (the fields of
             every file as qelpre describes its line kinds, printed by the
             helper tests/qelpre_kinds): without an exponent (not where a
             scale factor 1P divides such a number), with E and an exponent
             of one or two digits and a sign, with D, with the point
             first, each placed at the left and at the right of the field,
             the decimal value kept digit for digit and no new neighbour
             touched;
  remark     a remark ("! 79 per cent") at every column where one may begin
             on a fort.2 item line (from the second column after its last
             number up to the card columns, over the time field of a P, T
             or V line without a time too); the same on the lines of
             fort.4, fort.32 and fort.33 from the first column the kind
             allows one ("! ref 2" in the card columns of a reaction line);
             a remark after the last field of a line of fort.1, column 70
             (where the guide allows one);
  lower      a keyword of fort.2 in lower case (headings, END, options,
             keys of item lines; species names are left alone);
  crlf       the whole file with carriage returns before the line feeds;
  trailing   blanks after every line, up to column 80;
  bom        a UTF-8 byte-order mark before the first line.

The problem file fort.3 that qelpre wrote is changed for qelsim as well:

  range      a value out of its physical range (a molar mass of a species
             or an element of 1.0E-320, 0 or below 0, a negative mole
             fraction (-1.0E-04) with the sum kept, a pressure, volume or temperature
             point of 0 or 1.0E-320): qelsim must end abnormally with exit
             status not 0.  The sample runs every such change of the sets of
             QELSIM_SETS, the full sweep those of every set.

Which block, role and line kind each line of every input file is, the
script takes from the program (tests/qelpre_kinds lines FILE PATH, the
description the readers decide by); a file the program does not describe
is an error.

qelpre must refuse a change (exit status not 0) or write a problem file
fort.3 byte for byte the same as without it, as each kind says.  A crash, a
hang, a sanitizer report, or an abnormal end with exit status 0 is a
failure as well.  Each failure is printed with the input set, the file, the
line, the change, the changed line and what qelpre (or qelsim) did; at the
end a table counts the changes by file, line kind and change kind.

The sample: all changes are listed in a fixed order and a fixed number of
them is drawn with a fixed seed, spread over the kinds of line and of
change (every kind at least a few times), the same on every machine.
Environment (for local use):

  QELKIN_MUTATIONS=all        every change (the full sweep; a quarter of an hour on three cores)
  QELKIN_MUTATIONS=N          a sample of N changes
  QELKIN_MUTATIONS_SEED=S     another seed for the sample
  QELKIN_MUTATIONS_ONLY=RE    only input sets/files matching RE ("h2-air/fort.4")
  QELKIN_MUTATIONS_KINDS=RE   only change kinds matching RE ("respell|bom")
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

# The blocks of fort.2 as qelpre's block table describes them (printed by
# tests/qelpre_kinds; load_kinds fills these):
# blocks whose lines are items "name = value": repeats are refused;
ITEM_BLOCKS = set()
# blocks whose lines are vectors or lists (read with the vector, species
# list and reaction terms kinds): a repeated line is a new entry;
LIST_BLOCKS = set()
# the manifold vector blocks (the vector kind);
VECTOR_BLOCKS = set()
# blocks that stand once in fort.2, and those that may stand again (each
# one more data set or stream: two of them swapped are another input).
ONCE_BLOCKS = set()
REPEATABLE_BLOCKS = set()
LIST_KINDS = {"vector", "species_list", "reaction_terms"}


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

# Every line of a file as qelpre takes it: the block it stands in, what it
# is there (heading, end, item, mark, comment, title, blank, stray) and the
# line kind its reader reads it with ("-" for none).
Line = collections.namedtuple("Line", "block role kind")
# Lines that no reader takes as data: nothing of theirs is changed.
PASSED_OVER = {"comment", "title", "blank", "stray"}
# The lines of a file, by its path and name (a data file shared by several
# input sets is described once).
_LINES = {}
# The helper that prints how qelpre takes each line (tests/qelpre_kinds).
KINDS_TOOL = None


def lines_of(fname, path, lines):
    """The description of every line of the text (`lines`, of file `path` read as
    input file `fname`), as qelpre describes it: the helper's mode `lines`
    prints one line per line of the file, after the comment-free copy the
    program makes first (a line the copy drops is a comment line).  The
    lines of the data files stand outside every block ("-"): a line that a
    kind reads is an "item" of that kind (fort.9 "thermo_first",
    "thermo_five", "thermo_four"; fort.1 "transport"; fort.32 "exhaust";
    fort.33 "zone_count", "zone_share"); fort.32's header and end record
    are its "heading" and "end"."""
    key = (fname, path)
    if key not in _LINES:
        r = subprocess.run([KINDS_TOOL, "lines", fname, path], capture_output=True)
        if r.returncode != 0:
            raise SystemExit(f"tests/qelpre_kinds lines {fname} {path}: exit {r.returncode}: "
                             f"{r.stderr.decode('latin-1').strip()}")
        out = []
        for row in r.stdout.decode("latin-1").splitlines():
            number, block, role, kind = row.split("\t")
            if int(number) != len(out) + 1:
                raise SystemExit(f"tests/qelpre_kinds lines {fname} {path}: line {number} out of order")
            out.append(Line(block, role, kind))
        _LINES[key] = out
    out = _LINES[key]
    if len(out) != len(lines):
        raise SystemExit(f"tests/qelpre_kinds lines {fname} {path}: {len(out)} lines described, the file has "
                         f"{len(lines)}")
    return out


# ---- The changes --------------------------------------------------------------------------

class Change:
    """Lines first .. first+count-1 (0-based) of a file replaced by `new`,
    or the whole text changed by `whole` (line ends, a byte-order mark).
    `verdict`: 'either' (refused or the same fort.3), 'refuse' (must be
    refused), 'same' (must give the same fort.3: a refusal is a fault) or
    'abend' (qelsim must end abnormally with a non-zero exit status)."""
    __slots__ = ("set", "file", "line", "group", "kind", "what", "lines", "first", "count", "new", "verdict",
                 "whole", "shown")

    def __init__(self, s, fname, lines, first, count, new, group, kind, what, must_refuse=False, verdict=None,
                 whole=None):
        self.set, self.file, self.lines, self.first, self.count, self.new = s, fname, lines, first, count, new
        self.line, self.group, self.kind, self.what = first + 1, group, kind, what
        self.verdict = verdict or ("refuse" if must_refuse else "either")
        self.whole = whole
        self.shown = None   # the line to print, where it is not the first changed one

    @property
    def must_refuse(self):
        return self.verdict == "refuse"

    @property
    def text(self):
        if self.whole is not None:
            return self.whole(self.lines)
        return "\n".join(self.lines[:self.first] + self.new + self.lines[self.first + self.count:]) + "\n"

    @property
    def new_line(self):
        if self.shown is not None:
            return self.shown
        if self.whole is not None:
            return "(every line)"
        if not self.new:
            return "(line taken out)"
        # The line that differs from the one it stands for.
        for k, l in enumerate(self.new):
            old = self.lines[self.first + k] if k < self.count else None
            if l != old:
                return l
        return self.new[-1]

    def key(self):
        return (self.set.name, self.file, self.first, self.count, tuple(self.new), self.kind if self.whole else None)


def group_of(fname, k):
    """The line kind of a line in the table of the changes."""
    return f"{fname} {k.block} {k.kind if k.kind != '-' else k.role}"


def changes_of(s, fname, text, skip=frozenset()):
    """The changes of one file; lines in `skip` (changed in another set
    already) are left alone."""
    lines = text.splitlines()
    kinds = lines_of(fname, s.files[fname], lines)
    out = []

    for i, (line, ln) in enumerate(zip(lines, kinds)):
        block, kind = ln.block, ln.role
        if kind in PASSED_OVER or line in skip:
            continue
        group = group_of(fname, ln)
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
        elif fname in ("fort.1", "fort.32", "fort.33"):
            repeatable = ln.kind != "zone_count"
        if block == "COLL" and kind == "mark":
            repeatable = True   # the TROE line
        if ln.kind == "third_bodies" and i + 1 < len(lines):
            pair = lines[i:i + 2]
            out.append(Change(s, fname, lines, i, 2, pair + pair, group, "repeat",
                              "third body and its efficiencies written twice"))
        if ln.kind == "thermo_first" and i + 4 <= len(lines):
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
            if i + 1 < len(lines) and kinds[i + 1][:2] == (block, "item") and lines[i + 1] != line:
                out.append(Change(s, fname, lines, i, 2, [line, line], group, "overnext",
                                  f"line written over line {i + 2}"))
    return out + structure_changes(s, fname, lines, kinds, skip)


# ---- Fields: where a number of a line kind is read, and with which edit ---------------------

# The line kinds of every input file as qelpre describes them: the helper
# tests/qelpre_kinds prints each kind from the format string its reader
# reads it with (and the layout that checks it), with its fields (role,
# first and last column, 1-based, and edit), its card and remark columns.
# A number is re-spelled only inside a number field of the kind that reads
# its line; which kind reads a line the helper says as well (lines_of).
# kind name -> {"file": file, "card": column, "remark": column, "fields": [(role, first, last, edit)],
# "blocks": [...]}
LINE_KINDS = {}
# The roles of the fields of a layout that hold no number.
NOT_NUMBERS = {"TEXT", "SIGN", "MARK", "NAME"}


def load_kinds(build):
    """The line kinds of the input files as qelpre describes them (tests/qelpre_kinds)."""
    global KINDS_TOOL
    KINDS_TOOL = os.path.join(os.path.abspath(build), "tests", "qelpre_kinds")
    out = subprocess.run([KINDS_TOOL], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        w = line.split()
        if w[0] == "kind":
            words = dict(zip(w[2:8:2], w[3:9:2]))
            blocks = line.split(" blocks ", 1)[1].split(" format ", 1)[0].split("|")
            LINE_KINDS[w[1]] = {"file": words["file"], "card": int(words["card"]), "remark": int(words["remark"]),
                                "fields": [], "blocks": blocks, "format": line.split(" format ", 1)[1]}
        elif w[0] == "field":
            LINE_KINDS[w[1]]["fields"].append((w[2].replace("_", " "), int(w[3]), int(w[4]), w[5]))
        elif w[0] == "block":
            words = dict(zip(w[1:9:2], w[2:10:2]))
            name = line.split(" name ", 1)[1]
            if words["items"] == "1":
                ITEM_BLOCKS.add(name)
            if words["kind"] in LIST_KINDS:
                LIST_BLOCKS.add(name)
            if words["kind"] == "vector":
                VECTOR_BLOCKS.add(name)
            (ONCE_BLOCKS if words["often"] == "once" else REPEATABLE_BLOCKS).add(name)
    if not ITEM_BLOCKS or not LIST_BLOCKS or not VECTOR_BLOCKS or not ONCE_BLOCKS or not REPEATABLE_BLOCKS:
        raise SystemExit("tests/qelpre_kinds describes no block of items, lists, vectors, or blocks once and again")
    for fname in ("fort.2", "fort.4", "fort.9", "fort.1", "fort.32", "fort.33"):
        if not any(k["file"] == fname for k in LINE_KINDS.values()):
            raise SystemExit(f"tests/qelpre_kinds describes no line kind of {fname}")


def kind_numbers(name):
    """The number fields (first, last, edit) of a line kind."""
    return [(a, b, e) for (role, a, b, e) in LINE_KINDS[name]["fields"]
            if role not in NOT_NUMBERS and not e.lstrip("0123456789P").startswith("A")]


# Input sets whose problem file qelsim reads, changed, in the sample.
QELSIM_SETS = ("h2-air", "fixture/engine-egr")


def fields_of(fname, ln):
    """The number fields of the kind that reads a line (none for the zone
    count of fort.33, a whole number: nothing to re-spell)."""
    if ln.role != "item" or ln.kind == "-" or ln.kind not in LINE_KINDS or ln.kind == "zone_count":
        return []
    return kind_numbers(ln.kind)


def spellings(text, edit):
    """Other spellings of the number `text` that the edit must read as the
    same value: the decimal value kept digit for digit.  A scale factor
    (1P) divides a number without an exponent, so there only spellings with
    an exponent belong; a number written without a point is left alone (an
    E or F edit gives it implied decimals)."""
    import decimal
    m = re.fullmatch(r"([+-]?)(\d*\.\d*)(?:[EeDd]([+-]?\d+))?", text)
    if not m or not any(ch.isdigit() for ch in m.group(2)):
        return []
    sign = "-" if m.group(1) == "-" else ""
    value = decimal.Decimal(m.group(2) + ("E" + m.group(3) if m.group(3) else ""))
    t = value.normalize().as_tuple()
    digits = "".join(map(str, t.digits)).lstrip("0") or "0"
    if digits == "0":
        lead, rest, x = "0", "", 0
    else:
        x = t.exponent + len(t.digits) - 1   # value = d1.d2d3... * 10**x
        lead, rest = digits[0], digits[1:]
    out = []
    if "P" not in edit:
        plain = format(abs(value).normalize(), "f")
        out.append(plain if "." in plain else plain + ".")
    out.append(f"{lead}.{rest or '0'}E{x}")
    out.append(f"{lead}.{rest or '0'}E{x:+03d}")
    out.append(f"{lead}.{rest}D{x}")
    out.append(f".{digits}E{x + 1}" if digits != "0" else ".0E0")
    seen, res = set(), []
    for o in out:
        o = sign + o
        if o != text and o not in seen:
            seen.add(o)
            res.append(o)
    return res


def species_of(lines, kinds):
    """The species names of the SPECIES block (nine-column slots)."""
    out = set()
    for line, ln in zip(lines, kinds):
        if ln.block == "SPECIES" and ln.role == "item":
            for k in range(0, len(line), 9):
                name = line[k:k + 8].strip()
                if name:
                    out.add(name.upper())
    return out


def blocks_of(kinds):
    """(block, heading line, END line) of every block, 0-based."""
    out, start = [], None
    for i, (block, kind, _) in enumerate(kinds):
        if kind == "heading":
            start = (block, i)
        elif kind == "end" and start is not None:
            out.append((start[0], start[1], i))
            start = None
    return out


UTF8 = "\xc3\xa9"   # the two bytes of a UTF-8 character, as latin-1 text


def crlf(lines):
    return "\r\n".join(lines) + "\r\n"


def with_bom(lines):
    return "\xef\xbb\xbf" + "\n".join(lines) + "\n"


def trailing(lines):
    return "\n".join(l + " " * max(0, min(3, RECORD - len(l))) for l in lines) + "\n"


def structure_changes(s, fname, lines, kinds, skip):
    """Changes of structure (refused or the same fort.3; a repeat with
    another value refused) and changes that keep what is written (the
    same fort.3; a refusal is a fault)."""
    out = []
    species = species_of(lines, kinds) if fname == "fort.2" else set()
    mine = [i for i, l in enumerate(lines) if l not in skip]
    mine_set = set(mine)

    def add(i, count, new, kind, what, verdict="either", shown=None):
        group = group_of(fname, kinds[i]) if i < len(kinds) else f"{fname} - -"
        out.append(Change(s, fname, lines, i, count, new, group, kind, what, verdict=verdict))
        out[-1].shown = shown

    # The whole file: line ends, trailing blanks, a byte-order mark.
    if fname != "fort.2" and not mine:
        pass
    else:
        for kind, fn, what in (("crlf", crlf, "every line ended by a carriage return and a line feed"),
                               ("trailing", trailing, "blanks after every line (up to column 80)"),
                               ("bom", with_bom, "a UTF-8 byte-order mark at the start")):
            out.append(Change(s, fname, lines, 0, 0, [], f"{fname} file whole", kind, what, verdict="same",
                              whole=fn))

    for i in mine:
        line = lines[i]
        ln = kinds[i]
        block, kind = ln.block, ln.role
        if kind in PASSED_OVER:
            continue
        # Every number re-spelled in its own field, placed left and right.
        for first, last, edit in fields_of(fname, ln):
            if len(line) < first:
                continue
            seg = line[first - 1:last]
            nums = [(tk, a, b) for tk, a, b in tokens(line) if tk == "number" and first - 1 <= a and b <= last]
            if len(nums) != 1:
                continue
            _, a, b = nums[0]
            if seg.strip() != line[a:b]:
                continue
            for sp in spellings(line[a:b], edit):
                for at, side in ((first - 1, "left"), (last - len(sp), "right")):
                    if len(sp) > last - first + 1:
                        continue
                    new = place(line, a, b, sp, at)
                    if new is not None and not keeps_neighbours(line, a, b, new, at, at + len(sp)):
                        new = None
                    if new is not None and new != line:
                        add(i, 1, [new], "respell", f"{line[a:b]!r} in columns {a + 1}-{b} written {sp!r} at the "
                            f"{side} of its field, columns {first}-{last} ({edit})", "same")
        # A stray byte in a name.
        for tk, a, b in tokens(line):
            if tk != "name":
                continue
            t = line[a:b]
            if b - a >= 2:
                add(i, 1, [line[:a + 1] + "\x00" + line[a + 2:]], "byte",
                    f"{t!r} in columns {a + 1}-{b}: a NUL in column {a + 2}")
            if b - a >= 3:
                add(i, 1, [line[:a + 1] + UTF8 + line[a + 3:]], "byte",
                    f"{t!r} in columns {a + 1}-{b}: a UTF-8 character in columns {a + 2}-{a + 3}")
            if line[b:b + 2] in ("  ", " ", "") and b + 2 <= RECORD:
                new = (line[:b] + UTF8 + line[b + 2:]) if len(line) >= b + 2 else line[:b] + UTF8
                add(i, 1, [new], "byte", f"{t!r} in columns {a + 1}-{b}: a UTF-8 character after it, columns "
                    f"{b + 1}-{b + 2}")
        # A blank line inside a block or record.
        inside = (fname in ("fort.2", "fort.4") and kind not in ("heading",)) or \
                 (fname == "fort.9" and ln.kind in ("thermo_five", "thermo_four")) or \
                 (fname in ("fort.1", "fort.32", "fort.33") and i > 0)
        if inside and i > 0 and kinds[i - 1].role not in PASSED_OVER and \
                not (fname == "fort.2" and kinds[i - 1].role == "end"):
            add(i, 1, ["", line], "blank", f"a blank line before line {i + 1}")
        # A remark at every column where one may begin: from the second
        # column after the last number of the line up to the card columns,
        # over a P, T or V line's time field too (a time in a remark is no
        # time, so a line without one reads the same).
        if fname == "fort.2" and kind == "item" and block in ITEM_BLOCKS and not re.search(r"\S", line[72:]):
            end = len(line.rstrip())
            k = LINE_KINDS[ln.kind]
            card = k["card"] or 81
            remark = "! 79 per cent"
            for at in range(max(end + 2, k["remark"]), card - len(remark) + 1):
                new = line.rstrip().ljust(at - 1) + remark
                add(i, 1, [new], "remark", f"the remark '{remark}' from column {at}", "same")
        # A remark at every column where one may begin on a line of fort.4,
        # fort.32 and fort.33, as its kind says, after the last thing
        # written, up to its card columns (or column 80): in the card
        # columns themselves a short one.
        k = ln.kind if fname in ("fort.4", "fort.32", "fort.33") and ln.kind in LINE_KINDS else None
        if k and LINE_KINDS[k]["remark"] <= RECORD:
            d = LINE_KINDS[k]
            limit = d["card"] - 1 if d["card"] > d["remark"] else RECORD
            end = len(line.rstrip())
            first = max(end + 2, d["remark"])
            if not re.search(r"\S", line[limit:]):
                for remark in ("! 79 per cent", "! ref 2"):
                    places = range(first, limit - len(remark) + 2)
                    for at in places:
                        new = line.rstrip().ljust(at - 1) + remark
                        add(i, 1, [new], "remark", f"the remark '{remark}' from column {at}", "same")
                    if places:
                        break
        # A remark in the columns after the last field of a line of fort.1,
        # which no edit reads (where the guide allows one).
        if fname == "fort.1":
            after = max(last for _, _, last, _ in LINE_KINDS["transport"]["fields"]) + 1
            if len(line.rstrip()) < after:
                add(i, 1, [line.rstrip().ljust(after) + " ref 2"], "remark",
                    f"the remark 'ref 2' in columns {after + 2}-{after + 6}", "same")
        # Keys in lower case.
        if fname == "fort.2":
            low = None
            if kind in ("heading", "end"):
                low = line.lower()
            elif kind == "item" and block == "OPTIONS":
                low = line.lower()
            elif kind == "item" and block in ITEM_BLOCKS:
                key = line[:8].strip()
                if key and key.upper() not in species and not key.upper().startswith("ELE"):
                    low = line[:8].lower() + line[8:]
            if low is not None and low != line:
                add(i, 1, [low], "lower", "the key in lower case", "same")

    if fname == "fort.2":
        blocks = blocks_of(kinds)
        for n, (block, h, e) in enumerate(blocks):
            if h not in mine_set:
                continue
            body = lines[h:e + 1]
            # A block written twice; with another value it must be refused.
            if block in ONCE_BLOCKS:
                add(h, e - h + 1, body + body, "block2", f"the {block} block of lines {h + 1}-{e + 1} written twice")
                for j in range(h + 1, e):
                    nums = [(a, b) for tk, a, b in tokens(lines[j]) if tk == "number"]
                    if nums:
                        a, b = nums[-1] if block in VECTOR_BLOCKS else nums[0]
                        v = other_value(lines[j][a:b])
                        if v is not None:
                            copy = list(body)
                            copy[j - h] = lines[j][:a] + v + lines[j][b:]
                            add(h, e - h + 1, body + copy, "block2",
                                f"the {block} block written twice, the copy with {v!r} for {lines[j][a:b]!r} "
                                f"(line {j + 1})", "refuse", copy[j - h])
                            break
            # Text after the END line: the first item line of the block again.
            if e + 1 <= len(lines) and e - h >= 2:
                add(e, 1, [lines[e], lines[h + 1]], "after", f"line {h + 2} written again after the END line", "refuse",
                    lines[h + 1])
            # Blocks in another order: this block and the next one swapped.
            if n + 1 < len(blocks) and block != "OPTIONS":
                nb, nh, ne = blocks[n + 1]
                if not (block == nb and block in REPEATABLE_BLOCKS):
                    new = lines[nh:ne + 1] + lines[e + 1:nh] + body
                    add(h, ne - h + 1, new, "order", f"the {block} block (lines {h + 1}-{e + 1}) and the {nb} "
                        f"block (lines {nh + 1}-{ne + 1}) swapped")
        # An option written twice; with another value it must be refused.
        for i in mine:
            if kinds[i][:2] != ("OPTIONS", "item"):
                continue
            line = lines[i].ljust(70)
            items = [line[k:k + 10] for k in range(0, 70, 10)]
            free = [k for k, it in enumerate(items) if not it[:9].strip()]
            for k, it in enumerate(items):
                if not it[:6].strip() or not free:
                    continue
                f = free[0]
                for val, verdict, what in ((it[6:9], "either", "the same value"),
                                           (other_option_value(it[6:9]), "refuse", "another value")):
                    if val is None:
                        continue
                    copy = it[:6] + val + "/"
                    new = (line[:10 * f] + copy + line[10 * f + 10:]).rstrip()
                    add(i, 1, [new], "option2", f"option {it[:9].strip()!r} written twice, in columns "
                        f"{10 * f + 1}-{10 * f + 10}, with {what} ({val.strip() or 'blank'})", verdict)
    elif fname == "fort.4":
        # Text after the mechanism: a reaction line after the last END.
        ends = [i for i, ln in enumerate(kinds) if ln.role == "end"]
        react = [i for i, ln in enumerate(kinds) if ln.kind == "reaction"]
        if ends and react and lines[react[0]] not in skip:
            for e in ends:
                add(e, 1, [lines[e], lines[react[0]]], "after",
                    f"reaction line {react[0] + 1} written again after the END line", "refuse",
                    lines[react[0]])
    elif fname == "fort.9":
        heads = [i for i, ln in enumerate(kinds) if ln.kind == "thermo_first"]
        if heads and lines[heads[-1]] not in skip:
            last = heads[-1]
            tail = len(lines) - 1
            for n in (1, 2, 3):
                add(tail, 1, [lines[tail]] + lines[last:last + n], "after",
                    f"the first {n} line(s) of the last record written again after it", "refuse",
                    lines[last + n - 1])
    elif fname == "fort.32":
        # A record written again after the end record "<".
        ends = [i for i, ln in enumerate(kinds) if ln.role == "end"]
        items = [i for i, ln in enumerate(kinds) if ln.kind == "exhaust"]
        if ends and items and lines[items[0]] not in skip:
            e = ends[-1]
            add(e, 1, [lines[e], lines[items[0]]], "after",
                f"record {items[0] + 1} written again after the end record", "refuse", lines[items[0]])
    return out


def keeps_neighbours(line, a, b, new, first, end):
    """Whether the number written in columns first..end-1 of `new` touches a
    neighbour only where the number in columns a..b-1 of `line` touched the
    same one (numbers that touch at a field edge are refused by design)."""
    def at(text, k):
        return text[k] if 0 <= k < len(text) else " "
    left = at(new, first - 1) == " " or (first == a and at(line, a - 1) != " ")
    right = at(new, end) == " " or (end == b and at(line, b) != " ")
    return left and right


def other_option_value(text):
    v = text.strip()
    if not v:
        return "  2"
    if v.lstrip("-").isdigit():
        n = int(v)
        o = n - 1 if n > 1 else n + 1
        if o == 0:
            o = 2
        return f"{o:3d}" if len(str(o)) <= 3 else None
    return None


def fortran_e(v, d):
    """v as a 1PEw.d edit writes it (an exponent of three digits without its letter)."""
    t = f"{v:.{d}E}"
    mant, exp = t.split("E")
    return mant + ("E" + exp if abs(int(exp)) < 100 else exp)


# ---- The problem file of qelsim: values out of their physical range -----------------------

def fort3_value_changes(s):
    """Records of the problem file with one value beyond its physical range:
    qelsim must end abnormally (exit status not 0), never in success."""
    lines = s.base.decode("latin-1").splitlines()
    out = []

    def add(i, new, what):
        out.append(Change(s, "fort.3", lines, i, 1, [new], "fort.3 " + label(lines[i]), "range", what,
                          verdict="abend"))

    def label(line):
        return line[:12].strip() or "values"

    for i, line in enumerate(lines):
        head = line[:12]
        if head.startswith(" XMOL") or head.startswith(" EMOL"):
            m = re.search(r"\d\.\d{13}E[+-]\d\d", line)
            if m:
                a, b = m.span()
                for v, what in (("1.000000000000E-320", "a molar mass of 1.0E-320"),
                                ("-" + line[a:b - 4] + line[b - 4:], "a negative molar mass"),
                                ("0.0000000000000E+00", "a molar mass of 0")):
                    new = line[:b - len(v)] + v + line[b:]
                    add(i, new, f"{head.strip()}: {line[a:b]!r} in columns {a + 1}-{b} written {v!r}, "
                        f"{what}")
        if head.startswith(" XU "):
            vals = [(m.start(), m.end()) for m in re.finditer(r"-?\d\.\d{13}E[+-]\d\d", line)]
            nz = [(a, b) for a, b in vals if float(line[a:b]) > 0.2]
            z = [(a, b) for a, b in vals if float(line[a:b]) == 0.0]
            if nz and z:
                (a, b), (c, d) = nz[0], z[0]
                x = float(line[a:b]) + 1.0e-4
                new = list(line)
                big, neg = f"{x:.13E}", "-1.0000000000000E-04"
                new[b - len(big):b] = big
                new[d - len(neg):d] = neg
                add(i, "".join(new), f"XU: a negative mole fraction, -1.0E-04 in columns {d - len(neg) + 1}-{d}, "
                    f"the sum kept by {big} in columns {b - len(big) + 1}-{b}")
        for tag in (" P(PA)", " V(REL.)", " T(K)"):
            # The record holds the value twice: 1PE9.3 in columns 13-21 and
            # 1PE24.16 in columns 46-69; both are changed alike.
            if head.startswith(tag) and len(line) >= 69:
                for v in (0.0, 1.0e-320):
                    short = fortran_e(v, 3).rjust(9)
                    full = fortran_e(v, 16).rjust(25)
                    new = line[:12] + short + line[21:44] + full + line[69:]
                    add(i, new, f"{tag.strip()}: the first point's value written {v:.4g} (columns 13-21 and 46-69)")
    return out


# ---- Running qelpre ------------------------------------------------------------------------

SANITIZER = re.compile(r"Sanitizer|runtime error:")


def run(qelpre, folder, stdin, timeout, keep_fort3=False):
    """(status, listing, problem file or None); status None on a hang."""
    p = os.path.join(folder, "fort.3")
    if not keep_fort3 and os.path.exists(p):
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
    program = "qelsim" if change.verdict == "abend" else "qelpre"
    if status is None:
        return f"no end: {program} still ran when the time was up"
    if SANITIZER.search(listing):
        m = SANITIZER.search(listing)
        return "sanitizer report: " + listing[max(0, m.start() - 80):m.start() + 160].replace("\n", " | ")
    if status < 0:
        return f"crash: ended by signal {-status}"
    if status != 0:
        if change.verdict == "same":
            return "refused, although it means what the input before the change means"
        return None
    if "Anormal End" in listing:
        return "abnormal end with exit status 0"
    if change.verdict == "abend":
        return "qelsim ended with exit status 0: the value out of range was taken"
    if fort3 is None:
        return "exit status 0 without a problem file fort.3"
    if change.must_refuse:
        same = "the same fort.3" if fort3 == base else first_difference(base, fort3)
        return f"accepted ({same}): a value, a block or a line that is written is left unused"
    if fort3 != base:
        return "accepted and read as another value: " + first_difference(base, fort3)
    return None


# ---- The sample ----------------------------------------------------------------------------

def sample(changes, size, seed, least=3):
    """A fixed sample of about `size` changes: every (line kind, change
    kind) at least min(least, all of it), the rest in proportion, drawn
    with the seed."""
    rng = random.Random(seed)
    groups = collections.OrderedDict()
    for c in changes:
        groups.setdefault((c.group, c.kind), []).append(c)
    floor = {k: min(least, len(v)) for k, v in groups.items()}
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
    ap.add_argument("--least", type=int, default=3, help="changes of every line kind and change kind in the sample")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds one run of qelpre may take")
    args = ap.parse_args()
    load_kinds(args.build)
    qelpre = os.path.join(os.path.abspath(args.build), "qelpre", "qelpre")
    qelsim = os.path.join(os.path.abspath(args.build), "qelsim", "qelsim")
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
        # The problem file as qelsim reads it: a few quick runs in the sample,
        # every input set in the full sweep.
        if (want.lower() == "all" or s.name in QELSIM_SETS) and not (only and not re.search(only, f"{s.name}/fort.3")):
            changes += fort3_value_changes(s)
    # The same text of a file in the same set is run once.
    seen, unique = set(), []
    for c in changes:
        key = c.key()
        if key not in seen:
            seen.add(key)
            unique.append(c)
    changes = unique
    kinds = os.environ.get("QELKIN_MUTATIONS_KINDS")
    if kinds:
        changes = [c for c in changes if re.fullmatch(kinds, c.kind)]
    total = len(changes)
    if want.lower() != "all":
        # qelsim's changes (a few sets) run whole; the sample is drawn from the rest.
        sim = [c for c in changes if c.file == "fort.3"]
        changes = sim + sample([c for c in changes if c.file != "fort.3"], int(want) if want else args.sample,
                               seed, args.least)
    print(f"{len(sets)} input sets, {total} changes, {len(changes)} run "
          f"({'all' if want.lower() == 'all' else f'sample, seed {seed}'}), {jobs} at a time", flush=True)

    tally = collections.defaultdict(collections.Counter)

    local = threading.local()

    def one_qelsim(k, c):
        folder = os.path.join(work, f"sim-{threading.get_ident()}")
        prepare(folder, c.set)
        with open(os.path.join(folder, "fort.3"), "w", encoding="latin-1", newline="") as fh:
            fh.write(c.text)
        status, listing, _ = run(qelsim, folder, c.set.stdin, args.timeout, keep_fort3=True)
        fault = judge(c, status, listing, None, None)
        outcome = "refused" if fault is None else "FAILED"
        if fault and keep:
            os.makedirs(keep, exist_ok=True)
            dest = os.path.join(keep, f"{c.set.name.replace('/', '-')}-{c.file}-{c.line}-{k}")
            shutil.copytree(folder, dest, dirs_exist_ok=True)
            with open(os.path.join(dest, "change.txt"), "w") as fh:
                fh.write(f"{c.set.name} {c.file} line {c.line}: {c.kind}: {c.what}\n{fault}\n")
        said = f"exit {status}: {last_message(listing)}" if fault else ""
        return c, outcome, fault, said

    def one(k, c):
        if c.file == "fort.3":
            return one_qelsim(k, c)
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

    print("\nchanges by file, line kind and change: run / refused (qelsim: ended abnormally) / read as written "
          "(same fort.3) / failed")
    for key in sorted(tally):
        t = tally[key]
        n = sum(t.values())
        print(f"  {key[0]:8s} {key[1]:32s} {key[2]:9s} {n:6d} {t['refused']:6d} {t['read as written']:6d} {t['FAILED']:6d}")
    shutil.rmtree(work, ignore_errors=True)
    if faults:
        print(f"\n{len(faults)} of {len(changes)} changes failed")
        for m in faults:
            if m.startswith("FAIL") and ": the unchanged input is not accepted" in m:
                print(m)
        return 1
    print(f"\nall {len(changes)} changes refused or read as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
