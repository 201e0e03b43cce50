#!/usr/bin/env python3
"""snippets_check.py BUILD SOURCE: every input snippet of docs/*.md runs as shown.

Each fenced block of the guide (without a language word) that holds lines of
fort.2 or fort.4 is taken out of the page and run through qelpre:

- a whole configuration (it begins with OPTIONS) with the hydrogen-air
  mechanism and data of examples/h2-air, through qelpre and qelsim;
- a part of one (an option line, the species lines, item lines of a
  CONDITIONS block, a HEATTRANS, MULTIZONE, ENGINESIMULATION or manifold
  block) set into the configuration of examples/h2-air (the manifold blocks
  into examples/h2-air-ildm/fort.2.1d), with the option the block needs;
- lines of fort.4 (a reaction line, a fall-off reaction, a COLL block) set
  into the mechanism of examples/h2-air in place of the lines they stand for.

qelpre must end with success, and the numbers of the snippet, read in the
columns the guide gives for them, must be the numbers qelpre took: the
profile points of CONDITIONS lines in the listing, A, b and E of a reaction
line in the listing, the fall-off parameters in the problem file fort.3, the
efficiencies of a COLL block in the listing.

A configuration shown with abbreviations (lines with "..." or in
parentheses) is not run here: guide_check.sh compares its lines with the
example file it shows and runs that file.

Blocks of listings, messages and result files of the reference pages are
made by the runs that LISTINGS names for them, and must show their lines.
The shell commands of README.md, docs/*.md and examples/*/README.md are run
as a reader types them, page by page, in a scratch copy of the repository's
top whose build/release is BUILD; the output they print must be the output
the page shows after them (see "Shell blocks" below).  With --inputs-only
only the input snippets are run.
"""
import glob
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

build, src = (os.path.abspath(a) for a in sys.argv[1:3])
qelpre = os.path.join(build, "qelpre", "qelpre")
qelsim = os.path.join(build, "qelsim", "qelsim")
h2air = os.path.join(src, "examples", "h2-air")
ildm = os.path.join(src, "examples", "h2-air-ildm", "fort.2.1d")
work = tempfile.mkdtemp(prefix="snippets.")
failures = 0
checked = 0


def fail(where, text):
    global failures
    failures += 1
    print(f"FAIL: {where}: {text}")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def lines_of(path):
    return read(path).splitlines()


def field(line, first, last):
    """Columns first..last (1-based) of a line, blank-padded."""
    return line.ljust(last)[first - 1:last]


def number(text):
    """A number as a Fortran E or F edit reads a field that holds a point
    or an exponent (the guide writes its numbers so); None for a blank."""
    t = text.strip()
    if not t:
        return 0.0
    return float(t.replace("D", "E").replace("d", "e"))


def near(a, b, rel):
    return abs(a - b) <= rel * max(abs(a), abs(b), 1e-300)


# ---- The snippets --------------------------------------------------------------------

def snippets():
    for path in sorted(glob.glob(os.path.join(src, "docs", "*.md"))):
        text = read(path)
        # A block may stand indented in a list item: its lines lose the indent.
        for m in re.finditer(r"^( *)```(\w*)\n(.*?)^\1```", text, re.S | re.M):
            if m.group(2):
                continue  # shell commands: guide_check.sh runs those of the tutorial
            line = text[: m.start()].count("\n") + 1
            indent = len(m.group(1))
            yield f"docs/{os.path.basename(path)}:{line}", [l[indent:] for l in m.group(3).splitlines()]


FORT2_HEADINGS = ("HEATTRANS", "MULTIZONE", "ENGINESIMULATION", "PARAMETRIZATION", "LIMITING VALUES",
                  "CONDITIONS", "SPECIES")
OPTION_LINE = re.compile(r"^[A-Za-z][A-Za-z.\- ]{5}[ 0-9-]{3}/")
ITEM_LINE = re.compile(r"^[A-Za-z][A-Za-z0-9()%/.' ]{7}[ =]")
SPECIES_LINE = re.compile(r"^(?=\S)([^=]{8}[*,+>$ ]){0,6}[^=]{1,8}[*,+>$ ]?$")
REACTION_LINE = re.compile(r"^.{44}[ *][ 0-9.E+-]{10}")


def kind(lines):
    """What a block shows; None for a listing, a message or a result file."""
    body = [l for l in lines if l.strip()]
    if not body:
        return None
    first = body[0]
    up = first.upper()
    abbreviated = any("..." in l or l.lstrip().startswith("(") for l in body)
    if up.startswith("OPTIONS"):
        return "abbreviated" if abbreviated else "fort.2"
    if abbreviated:
        return None
    if up.startswith("COLL"):
        return "coll"
    if any(up.startswith(h) for h in FORT2_HEADINGS):
        return "block"
    if OPTION_LINE.match(first) and all(OPTION_LINE.match(l) for l in body):
        return "options"
    if body[-1].upper().startswith("END") and len(body) > 1 \
            and all(SPECIES_LINE.match(l.rstrip()) for l in body[:-1]):
        return "species"
    if REACTION_LINE.match(first) and any(field(first, c, c) in ("=", ">") for c in (9, 18, 27, 36)) \
            and (all(l.startswith("#") for l in body[1:]) or (len(body) == 2 and body[1][:1] in "$@")):
        return "reaction"
    if all(ITEM_LINE.match(l) and "=" in field(l, 9, 9) for l in body):
        return "items"
    return None


# ---- Runs ----------------------------------------------------------------------------

def run_dir(name, fort2, fort4=None):
    d = os.path.join(work, name)
    os.makedirs(d)
    for f in ("fort.4", "fort.9"):
        shutil.copy(os.path.join(h2air, f), d)
    with open(os.path.join(d, "fort.2"), "w") as f:
        f.write("\n".join(fort2) + "\n")
    if fort4 is not None:
        with open(os.path.join(d, "fort.4"), "w") as f:
            f.write("\n".join(fort4) + "\n")
    return d


def run(where, d, program=qelpre):
    with open(os.path.join(d, os.path.basename(program) + ".log"), "w") as log:
        rc = subprocess.run([program], cwd=d, stdin=subprocess.DEVNULL, stdout=log,
                            stderr=subprocess.STDOUT, timeout=600).returncode
    listing = read(os.path.join(d, os.path.basename(program) + ".log"))
    ok = rc == 0 and "Anormal End" not in listing and "ABNORMAL END" not in listing
    if not ok:
        errors = [l.strip() for l in listing.splitlines() if "ERROR" in l][:3]
        fail(where, f"{os.path.basename(program)} refuses the snippet (exit {rc}): {errors}")
    return ok, listing


base_fort2 = [l.rstrip() for l in lines_of(os.path.join(h2air, "fort.2"))]
base_fort4 = lines_of(os.path.join(h2air, "fort.4"))


def block_span(lines, heading):
    """First and last index (the END line) of the block whose heading begins
    with `heading`."""
    for i, l in enumerate(lines):
        if l.upper().startswith(heading.upper()):
            for j in range(i + 1, len(lines)):
                if lines[j].upper().startswith("END"):
                    return i, j
    raise LookupError(heading)


def with_option(fort2, item):
    """The configuration with one more option item on its option line."""
    i, _ = block_span(fort2, "OPTIONS")
    line = fort2[i + 1].ljust(70)
    for k in range(0, 70, 10):
        if not line[k:k + 9].strip():
            fort2 = list(fort2)
            fort2[i + 1] = (line[:k] + item.ljust(9)[:9] + "/" + line[k + 10:]).rstrip()
            return fort2
    raise ValueError("option line full")


def profile_points(listing):
    """(variable, value, time) of the listing's profile lines."""
    return [(m.group(1), float(m.group(2)), float(m.group(3)))
            for m in re.finditer(r"^\s+([PVT]) : ([-0-9.E+]+) \S+\s+at t = ([-0-9.E+]+) s", listing, re.M)]


def check_items(where, body, listing):
    """Profile lines of a CONDITIONS snippet, read in the guide's columns
    (value 10-19, time 34-43), against the listing's profile points."""
    listed = profile_points(listing)
    for l in body:
        key = field(l, 1, 8).strip().upper()
        if key not in ("P", "V", "T"):
            continue
        value, time = number(field(l, 10, 19)), number(field(l, 34, 43))
        if not any(v == key and near(x, value, 5e-4) and (near(t, time, 5e-4) or t == time == 0)
                   for v, x, t in listed):
            fail(where, f"{l.strip()!r}: {key} {value:g} at t = {time:g} s (columns 10-19 and 34-43) "
                        f"is not among the listed points {[(v, x, t) for v, x, t in listed if v == key]}")


def check_reaction(where, body, listing, fort3):
    r = body[0]
    A, b, E = number(field(r, 46, 55)), number(field(r, 56, 62)), number(field(r, 63, 72))
    names = [field(r, k, k + 7).strip() for k in (1, 10, 19, 28, 37)]
    educts = []
    for k, n in zip((9, 18, 27, 36), names):
        educts.append(n)
        if field(r, k, k) in "=>":
            break
    pattern = r"\s+\d+\s+:\s+" + r"\s+\+\s+".join(re.escape(n) for n in educts) + r"\s+->"
    hit = None
    for l in listing.splitlines():
        if re.match(pattern, l):
            hit = l
            break
    if hit is None:
        fail(where, f"the reaction {' + '.join(educts)} is not in qelpre's listing")
        return
    if len(body) == 2 and body[1][:1] in "$@":
        check_special(where, body, educts, fort3)
        return
    nums = re.findall(r"[-0-9.]+E[+-]\d+|-?\d+\.\d+", hit.split("->")[1])
    if len(body) == 1:
        if len(nums) < 3 or not (near(float(nums[-3]), A, 6e-3) and abs(float(nums[-2]) - b) < 6e-3
                                 and abs(float(nums[-1]) - E) < 6e-3):
            fail(where, f"A, b, E read in columns 46-55, 56-62, 63-72 are {A:g}, {b:g}, {E:g}; "
                        f"qelpre lists {nums[-3:]}")
        return
    # Fall-off: the low-pressure limit on the reaction line, the high-pressure
    # limit (columns 7-16, 19-24, 27-36) and the broadening (7-40 three
    # numbers, 43-52, 55-60) in the records after the reaction in fort.3.
    hi, br = body[1], body[2]
    want_hi = [number(field(hi, 7, 16)), number(field(hi, 19, 24)), 1000 * number(field(hi, 27, 36))]
    t3 = field(br, 7, 40).split()
    want_br = [float(x) for x in t3] + [number(field(br, 43, 52)), number(field(br, 55, 60))]
    rec = re.search(r"^\s+\d+\s+\d+\s+\d+\s+\d+\s+\d+\s+\d+\s+[-0-9.E+]+\s+" + re.escape(f"{b:.4E}")
                    + r"\s+" + re.escape(f"{1000 * E:.4E}") + r"\n.*\n(.*)\n(.*)\n", fort3, re.M)
    if rec is None:
        fail(where, f"no record of the fall-off reaction with b {b} and E {E} kJ/mol in fort.3")
        return
    got_hi = [float(x) for x in rec.group(1).split()]
    got_br = [float(x) for x in rec.group(2).split()]
    if len(got_hi) != 3 or not all(near(g, w, 1e-4) or g == w for g, w in zip(got_hi, want_hi)):
        fail(where, f"high-pressure limit read in the guide's columns {want_hi}, fort.3 holds {got_hi}")
    if len(got_br) != 5 or not all(near(g, w, 6e-3) or g == w for g, w in zip(got_br, want_br)):
        fail(where, f"broadening read in the guide's columns {want_br}, fort.3 holds {got_br}")


def check_special(where, body, educts, fort3):
    """A reaction with a "$" (VT form, code 1) or "@" line (special form,
    code 4): its record in fort.3 holds A in m, mol, s, b, E in J/mol, the
    code and the three values of the continuation line in the guide's
    columns ("$": 46-55, 56-62, 63-72, the third times 1000; "@": 7-16,
    19-24, 27-36, as written)."""
    r, c = body[0], body[1]
    A, b, E = number(field(r, 46, 55)), number(field(r, 56, 62)), number(field(r, 63, 72))
    if c[0] == "$":
        code, x = 1, [number(field(c, 46, 55)), number(field(c, 56, 62)), 1000 * number(field(c, 63, 72))]
    else:
        code, x = 4, [number(field(c, 7, 16)), number(field(c, 19, 24)), number(field(c, 27, 36))]
    a_si = A * 1e-6 ** (len([n for n in educts if n]) - 1)
    for m in re.finditer(r"^(?: +-?\d+){6} +(\S+) +(\S+) +(\S+)\n +(-?\d+) +(\S+) +(\S+) +(\S+) *$", fort3, re.M):
        got = [float(v) for v in m.group(1, 2, 3, 5, 6, 7)]
        if int(m.group(4)) == code and near(got[0], a_si, 1e-4) and abs(got[1] - b) < 1e-4 \
                and abs(got[2] - 1000 * E) < 0.5:
            if not all(near(g, w, 1e-3) or g == w for g, w in zip(got[3:], x)):
                fail(where, f"the values of the {c[0]} line read in the guide's columns are {x}, fort.3 holds {got[3:]}")
            return
    fail(where, f"no record of type code {code} with A {a_si:.4E} (m, mol, s), b {b} and E {1000 * E} J/mol in fort.3")


def check_coll(where, body, listing):
    """Efficiencies: symbol in columns 1-8, names and F8.3 values in nine-column
    fields from column 10."""
    for i, l in enumerate(body):
        if not l.startswith("M"):
            continue
        symbol = field(l, 1, 8).strip()
        names = [field(l, k, k + 7).strip() for k in range(10, 10 + 9 * 15, 9)]
        values = [field(body[i + 1], k, k + 7) for k in range(10, 10 + 9 * 15, 9)]
        want = {n: number(v) for n, v in zip(names, values) if n}
        m = re.search(r"^\s+" + re.escape(symbol) + r"\s+=\s+(.*)$", listing, re.M)
        got = dict((n, float(v)) for v, n in re.findall(r"([0-9.]+) (\S+)", m.group(1))) if m else {}
        if not all(n in got and abs(got[n] - v) < 6e-3 for n, v in want.items()):
            fail(where, f"efficiencies of {symbol} read in the guide's columns {want}, qelpre lists {got}")


# Where qelpre's listing shows the values of a block's lines: the key as
# written, the listing's label before the value.
ENGINE_LABELS = {"ENGINE-SPEED": "Engine-speed", "COMPUTATION-START": "Computation Start",
                 "COMPUTATION-END": "Computation End", "DISPLACEMENT": "Displacement",
                 "COMPRESSION-RATIO": "Compression-ratio", "CONNECTING-ROD": "Connecting-rod",
                 "BORE": "Bore", "STROKE": "Stroke"}


def listed_value(listing, label, after=None):
    """The number after `label =` or `label :` in the listing (after the
    line holding `after`, when given)."""
    if after is not None:
        at = listing.find(after)
        if at < 0:
            return None
        listing = listing[at:]
    m = re.search(r"^\s+" + re.escape(label) + r"\s*[=:]\s*([-0-9.]+E[+-]\d+)", listing, re.M)
    return float(m.group(1)) if m else None


def check_block(where, body, listing):
    """Values of HEATTRANS (value columns 10-19), MULTIZONE (10-19) and
    ENGINESIMULATION (19-32) lines against the listing."""
    head = body[0].upper()
    wanted = []  # (line, value read in the guide's columns, value listed)
    if head.startswith("HEATTRANS"):
        for l in body[1:-1]:
            key = field(l, 1, 8).strip().upper()
            label = {"TSURR": "Temperature of surrounding", "CHT1": "Constant in Newtons law"}.get(key)
            if label:
                wanted.append((l, number(field(l, 10, 19)), listed_value(listing, label)))
    elif head.startswith("MULTIZONE"):
        zone = 1
        for l in body[1:-1]:
            key = field(l, 1, 8).strip().upper()
            if key == "REACTOR":
                zone = int(field(l, 10, 12).strip() or 1)
            elif key in ("V%", "T"):
                wanted.append((l, number(field(l, 10, 19)),
                               listed_value(listing, key[0], f"DATA FOR REACTOR{zone:2d}")))
    elif head.startswith("ENGINESIMULATION"):
        for l in body[1:-1]:
            label = ENGINE_LABELS.get(field(l, 1, 17).strip().upper())
            if label:
                wanted.append((l, number(field(l, 19, 32)), listed_value(listing, label)))
    for l, want, got in wanted:
        if got is None or not near(got, want, 6e-4):
            fail(where, f"{l.strip()!r}: read in the guide's columns {want:g}, qelpre lists {got}")


def substitute_mechanism(body):
    """The h2-air mechanism with the snippet's reaction (and its # lines) in
    place of the same reaction."""
    mech = list(base_fort4)
    # The same reaction, reversible or one-way ("=" or ">").
    key = field(body[0], 1, 44).replace(">", "=")
    for i, l in enumerate(mech):
        if field(l, 1, 44).replace(">", "=") == key:
            n = 1
            while i + n < len(mech) and mech[i + n][:1] in ("#", "$", "@"):
                n += 1
            return mech[:i] + body + mech[i + n:]
    return None


def substitute_coll(body):
    mech = list(base_fort4)
    for i, l in enumerate(body):
        if not l.startswith("M"):
            continue
        symbol = field(l, 1, 8)
        c = next(k for k, m in enumerate(mech) if m.upper().startswith("COLL"))
        j = next((k for k in range(c, len(mech)) if field(mech[k], 1, 8) == symbol), None)
        if j is None:
            return None
        mech[j:j + 2] = body[i:i + 2]
    return mech


for where, lines in snippets():
    k = kind(lines)
    if k is None:
        continue
    body = [l for l in lines if l.strip()]
    name = re.sub(r"[^A-Za-z0-9]", "_", where)
    checked += 1
    if k == "abbreviated":
        print(f"{where}: a configuration with abbreviations; guide_check.sh compares it with its example")
        continue
    if k == "fort.2":
        d = run_dir(name, lines)
        ok, _ = run(where, d)
        if ok:
            ok, listing = run(where, d, qelsim)
            if ok and "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL" not in listing:
                fail(where, "qelsim ends without the success banner")
        print(f"{where}: a whole configuration, run by qelpre and qelsim: {'ok' if ok else 'refused'}")
        continue
    fort2, fort4 = list(base_fort2), None
    if k == "options":
        i, j = block_span(fort2, "OPTIONS")
        fort2[i + 1:j] = body
    elif k == "species":
        i, j = block_span(fort2, "SPECIES")
        fort2[i + 1:j + 1] = body
    elif k == "items":
        i, j = block_span(fort2, "CONDITIONS")
        keys = {field(l, 1, 8).strip().upper() for l in body}
        kept = [l for l in fort2[i + 1:j] if field(l, 1, 8).strip().upper() not in keys]
        fort2[i + 1:j] = kept + body
    elif k == "block":
        up = body[0].upper()
        if up.startswith(("PARAMETRIZATION", "LIMITING VALUES")):
            fort2 = [l.rstrip() for l in lines_of(ildm)]
            heads = []
            for h in range(len(body)):
                if not body[h].upper().startswith(("END", " ")):
                    heads.append(body[h])
            for h in heads:
                i, j = block_span(fort2, h.strip())
                e = next(e for e in range(body.index(h), len(body)) if body[e].upper().startswith("END"))
                fort2[i:j + 1] = body[body.index(h):e + 1]
        elif up.startswith("CONDITIONS"):
            i, j = block_span(fort2, "CONDITIONS")
            fort2[i:j + 1] = body
        elif up.startswith("SPECIES"):
            i, j = block_span(fort2, "SPECIES")
            fort2[i:j + 1] = body
        else:
            if up.startswith("HEATTRANS"):
                fort2 = with_option(fort2, "WALL    1")
            elif up.startswith("MULTIZONE"):
                zones = [int(field(l, 10, 12) or 1) for l in body if l.upper().startswith("REACTOR")]
                fort2 = with_option(fort2, f"MULZ{max(zones + [1]):5d}")
            elif up.startswith("ENGINESIMULATION"):
                fort2 = with_option(fort2, "ENGI    1")
            fort2 += body
    elif k == "reaction":
        fort4 = substitute_mechanism(body)
        if fort4 is None:
            fail(where, "the reaction is not one of examples/h2-air/fort.4, which the check runs it in")
            continue
    elif k == "coll":
        fort4 = substitute_coll(body)
        if fort4 is None:
            fail(where, "a third body that examples/h2-air/fort.4 does not use")
            continue
    d = run_dir(name, fort2, fort4)
    ok, listing = run(where, d)
    if ok and k == "items":
        check_items(where, body, listing)
    if ok and k == "reaction":
        check_reaction(where, body, listing, read(os.path.join(d, "fort.3")))
        if len(body) == 2 and body[1][:1] in "$@":
            # A rate form of its own: the hydrogen-air run goes through with it.
            ok, sim = run(where, d, qelsim)
            if ok and "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL" not in sim:
                fail(where, "qelsim ends without the success banner")
    if ok and k == "coll":
        check_coll(where, body, listing)
    if ok and k == "block":
        check_block(where, body, listing)
    print(f"{where}: {k} snippet set into an example's input, run by qelpre: {'ok' if ok else 'refused'}")

# ---- Shell blocks ----------------------------------------------------------------------
# The commands of the README, of docs/*.md and of examples/*/README.md, run as
# a reader types them: the blocks of a page one after the other in one
# session (the working folder and the variables a block sets carry over to
# the next), in a copy of the repository's top whose build/release is the
# build under test, with /tmp/ inside the scratch folder.  Every block must
# run without a message on standard error; a block ending in `echo $?` must
# print 0.  A listing block right after a command block is its output: the
# output must end with its lines.  A listing block further on (after some
# text) shows lines of the output or of a file the commands wrote: each of
# its lines must begin a line of the output or of a file of the folder the
# commands left the session in (a line of "..." or in parentheses is the
# guide's abbreviation).

# Commands the check does not run: they install, build or open a window.
NOT_RUN = {
    "scripts/run-example.sh": "installs packages and builds",
    "scripts/test.sh": "installs packages, builds and runs every test",
    "cmake --install": "installs the programs",
    "qelgui": "opens the front end",
    "gnuplot": "opens a plot window",
    "convert_gri.py": "reads the published GRI-Mech files",
}


def shell_pages():
    yield "README.md"
    for path in sorted(glob.glob(os.path.join(src, "docs", "*.md"))):
        yield os.path.relpath(path, src)
    for path in sorted(glob.glob(os.path.join(src, "examples", "*", "README.md"))):
        yield os.path.relpath(path, src)


def page_blocks(page):
    """(line, 'sh' or 'text', lines) of every fenced block of the page, and in
    the READMEs of examples/ the indented blocks (commands)."""
    text = read(os.path.join(src, page))
    blocks = []
    for m in re.finditer(r"^( *)```(\w*)\n(.*?)^\1```", text, re.S | re.M):
        indent = len(m.group(1))
        kind_ = "sh" if m.group(2) in ("sh", "bash", "shell") else ("text" if not m.group(2) else None)
        if kind_:
            blocks.append((text[: m.start()].count("\n") + 1, kind_, [l[indent:] for l in m.group(3).splitlines()],
                           m.start(), m.end()))
    if page.startswith("examples/"):
        lines = text.splitlines()
        i = 0
        while i < len(lines):
            if lines[i].startswith("    ") and lines[i].strip() and (i == 0 or not lines[i - 1].strip()):
                j = i
                while j < len(lines) and (lines[j].startswith("    ") or not lines[j].strip()):
                    j += 1
                body = [l[4:] for l in lines[i:j]]
                while body and not body[-1].strip():
                    body.pop()
                start = len("\n".join(lines[:i])) + 1
                blocks.append((i + 1, "sh", body, start, start + len("\n".join(lines[i:j]))))
                i = j
            else:
                i += 1
    blocks.sort()
    # Whether a block follows the one before it with nothing but blank lines between.
    out = []
    for k, (line, kind_, body, start, end) in enumerate(blocks):
        right_after = k > 0 and not text[blocks[k - 1][4]:start].strip()
        out.append((line, kind_, body, right_after))
    return out


def shown_in(want, lines):
    """Whether a line of a listing block stands among `lines`: the same text
    apart from blanks at either end and a carriage-control character (0 or 1)
    before it, or (a line cut at the right, 20 characters or more, or ending
    in " ...") the beginning of such a line; a line of "..." alone or in
    parentheses is the guide's abbreviation and stands for anything."""
    w = want.strip()
    if not w or w == "..." or w.startswith("("):
        return True
    if "..." in w and not w.endswith(" ..."):
        return True
    prefix = w.endswith(" ...") or len(w) >= 20
    if w.endswith(" ..."):
        w = w[:-4].rstrip()
    for line in lines:
        for o in (line.strip(), line[1:].strip() if line[:1] in "01" else None):
            if o is not None and (o == w or (prefix and o.startswith(w))):
                return True
    return False


def shown(lines):
    """The lines a listing block shows, without the guide's abbreviations."""
    return [l.rstrip() for l in lines
            if l.strip() and "..." not in l and not l.lstrip().startswith("(")]


def scratch_top():
    """A copy of the repository's top: links to its folders, build/release the build."""
    top = os.path.join(work, "top")
    os.makedirs(os.path.join(top, "build"))
    for e in os.listdir(src):
        if e not in ("build", ".git"):
            os.symlink(os.path.join(src, e), os.path.join(top, e))
    os.symlink(build, os.path.join(top, "build", "release"))
    os.makedirs(os.path.join(work, "tmp"))
    return top


def text_files(folder):
    for name in sorted(os.listdir(folder)):
        p = os.path.join(folder, name)
        if os.path.isfile(p) and os.path.getsize(p) < 50_000_000:
            yield name, read(p).splitlines()


def run_shell_page(page, top):
    global checked
    blocks = page_blocks(page)
    if not any(k == "sh" for _, k, _, _ in blocks):
        return
    env = dict(os.environ, LC_ALL="C")
    cwd = top
    if page.startswith("examples/") and not any("examples/" in "\n".join(b) for _, k, b, _ in blocks if k == "sh"):
        # "copy the files into an empty folder" / "run in a copy of this folder"
        cwd = os.path.join(work, "copy-" + os.path.basename(os.path.dirname(page)))
        shutil.copytree(os.path.join(src, os.path.dirname(page)), cwd)
        env["PATH"] = os.pathsep.join([os.path.join(build, "qelpre"), os.path.join(build, "qelsim"), env["PATH"]])
    state = os.path.join(work, "state")
    variables = ""
    last = None  # (stdout, folder) of the last block run
    for line, kind_, body, right_after in blocks:
        where = f"{page}:{line}"
        if kind_ == "text":
            if last is None or kind(body) is not None:
                continue
            out, folder = last
            want = shown(body)
            if right_after and len(want) == len([l for l in body if l.strip()]):
                got = [l.rstrip() for l in out.splitlines()]
                while got and not got[-1]:
                    got.pop()
                if got[-len(want):] != want:
                    fail(where, "the commands before it print\n    " + "\n    ".join(got[-len(want) - 2:])
                         + "\n  and not the lines shown\n    " + "\n    ".join(want))
                else:
                    print(f"{where}: the output of the commands before it, as shown")
                continue
            sources = [("the output", out.splitlines())] + list(text_files(folder))
            missing = [w for w in body if not shown_in(w, [l for _, ls in sources for l in ls])]
            if missing:
                fail(where, f"lines in neither the output nor a file of {os.path.relpath(folder, work)}: {missing}")
            else:
                print(f"{where}: lines of the output or of files written ({len(want)} lines)")
            continue
        command = "\n".join(body)
        skip = next((why for word, why in NOT_RUN.items() if word in command), None)
        if skip:
            print(f"{where}: not run ({skip})")
            last = None
            continue
        checked += 1
        command = command.replace("/tmp/", os.path.join(work, "tmp") + "/")
        names = sorted(set(re.findall(r"(?m)^\s*([A-Za-z_]\w*)=", command)) | set(re.findall(r"declare -- (\w+)", variables)))
        script = (f"cd {cwd!r}\n{variables}\n{command}\n__rc=$?\npwd > {state}.cwd\n"
                  + (f"declare -p {' '.join(names)} > {state}.vars 2>/dev/null\n" if names else f": > {state}.vars\n")
                  + "exit $__rc\n")
        started = time.monotonic()
        r = subprocess.run(["bash", "-c", script], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           env=env, timeout=1200, errors="replace")
        cwd = read(state + ".cwd").strip()
        variables = read(state + ".vars")
        last = (r.stdout, cwd)
        problems = []
        # The programs may write notes to standard error; the shell's own
        # complaints (a command or file not found, a syntax error) fail.
        shell_errors = [l for l in r.stderr.splitlines()
                        if re.search(r"^(ba)?sh: |command not found|No such file or directory|"
                                     r"Permission denied|syntax error|cannot (stat|access|open)", l)]
        if shell_errors:
            problems.append("standard error: " + " | ".join(shell_errors[:4]))
        if r.returncode != 0:
            problems.append(f"exit status {r.returncode}")
        if body[-1].rstrip().endswith("echo $?") and r.stdout.splitlines()[-1:] != ["0"]:
            problems.append(f"echo $? prints {r.stdout.splitlines()[-1:]}: the programs did not both succeed")
        if problems:
            fail(where, "; ".join(problems) + "\n  last output lines: " + " | ".join(r.stdout.splitlines()[-4:]))
        else:
            print(f"{where}: commands run ({len(body)} lines, {time.monotonic() - started:.1f} s)")


if "--inputs-only" not in sys.argv:
    top = scratch_top()
    for page in shell_pages():
        run_shell_page(page, top)


# ---- Listing blocks of the reference pages ---------------------------------------------
# A block of docs/*.md that shows a message, a listing or a result file (and
# does not follow the commands that make it: those are checked above) is
# made here by the run that the page describes, and each of its lines must
# stand in that run's listing or file (see shown_in).  Every such block needs
# its runs in LISTINGS, keyed by the beginning of its first line: a new one
# fails until it has them.

def edit(*pairs):
    """An edit of fort.2: each (pattern, replacement) must change a line."""
    def apply(lines):
        for pattern, replacement in pairs:
            new = [re.sub(pattern, replacement, l) for l in lines]
            if new == lines:
                raise LookupError(f"no line of fort.2 matches {pattern!r}")
            lines = new
        return lines
    return apply


def three_data_sets_two_walls(lines):
    """The wall example without its comments, as three CONDITIONS blocks and
    two HEATTRANS blocks in turns."""
    lines = [l for l in lines if not l.startswith("****")]
    c0, c1 = block_span(lines, "CONDITIONS")
    h0, h1 = block_span(lines, "HEATTRANS")
    cond, heat = lines[c0:c1 + 1], lines[h0:h1 + 1]
    return lines[:c0] + cond + heat + cond + heat + cond


def engine_block_without_end(lines):
    """The firing engine without its FOUR-STROKE line, the END line of its
    ENGINESIMULATION block written as a second such block."""
    lines = list(lines)
    del lines[lines.index("FOUR-STROKE             1.")]
    e0, e1 = block_span(lines, "ENGINESIMULATION")
    lines[e1] = "ENGINESIMULATION"
    return lines[:e1 + 1] + ["DISPLACEMENT      4.5239E-04", "END"] + lines[e1 + 1:]


# (example folder, edit of its fort.2 or None, last program, file read: None for that program's listing)
LISTINGS = {
    'ERROR - ENGINESIMULATION block, line 34 of fort.2: "ENGINESIMULATION"':
        [("h2-air-engine-firing", engine_block_without_end, "qelpre", None)],
    'ERROR - CONDITIONS block, line 20 of fort.2: "P       =        2.':
        [("h2-air-multizone", edit((r"^P       =   1\.01325 $", "P       =   1.01325 \nP       =        2.              1.0E-3")),
          "qelpre", None)],
    "LIMEX TAKES AT MOST  4000 STEPS":
        [("h2-air-engine-firing", edit((r"^MOLE     /ENGI    1/", "MOLE     /ENGI    1/EXTR    1/"),
                                       (r"^(TEND.*)$", "\\1\nRTOL    =    1.0E-8\nATOL    =   1.0E-14")), "qelsim", None)],
    "ERROR - TOO MUCH MULZON CONDITIONS SPECIFIED":
        [("h2-air-multizone", edit((r"^T       =     1100\.$", "T       =     1100.\nREACTOR   3")), "qelpre", None)],
    "ERROR -    2 HEATTRANS blocks":
        [("h2-air-wall", three_data_sets_two_walls, "qelpre", None)],
    'ERROR - HEATTRANS block, line 29 of fort.2: "CHT1':
        [("h2-air-wall", edit((r"^CHT1    =    1\.0E\+5", "CHT1    =   -1.0E+5")), "qelpre", None),
         ("h2-air-wall", edit((r"^TSURR   =      300\.", "TSURR   =        0.")), "qelpre", None)],
    'ERROR - ENGINESIMULATION block, line 32 of fort.2':
        [("h2-air-engine-firing", edit((r"^ENGINE-SPEED       2\.0E\+03", "ENGINE-SPEED       2000.")), "qelpre", None)],
    'WARNING - ENGINESIMULATION block, line 26 of fort.2: "DISPLACEMENT':
        [("tutorial/3-engine", edit((r"^DISPLACEMENT      4\.5239E-04", "DISPLACEMENT           4.500E-04"),
                                    (r"^BORE               8\.0E-02", "BORE               8.000E-02"),
                                    (r"^STROKE             9\.0E-02", "STROKE             9.000E-02")), "qelpre", None)],
    'ERROR - ENGINESIMULATION block, line 26 of fort.2: "DISPLACEMENT':
        [("tutorial/3-engine", edit((r"^DISPLACEMENT      4\.5239E-04", "DISPLACEMENT      4.7000E-04")), "qelpre", None),
         ("tutorial/3-engine", edit((r"^CONNECTING-ROD     1\.4E-01", "CONNECTING-ROD     4.0E-02")), "qelpre", None)],
    "ANSWER CHECK - THE DATA SET RUN AGAIN AT RTOL 1.00E-05, ATOL":
        [("h2-air-engine-firing", None, "qelsim", None)],
    "ANSWER CHECK - THE DATA SET RUN AGAIN AT RTOL 1.00E-06, ATOL":
        [("h2-air-engine-firing", edit((r"^T       =      400\. $", "T       =    380.75 "),
                                       (r"^H2      =       1\.0 $", "H2      =     0.872 "),
                                       (r"^(TEND.*)$", "\\1\nRTOL    =    1.0E-4")), "qelsim", None)],
    "ZONE  2 IGNITION (DEG)                NONE":
        [("tutorial/3-engine", edit((r"^V%      =      0\.1$", "V%      =     0.02"),
                                    (r"^T       =      450\.$", "T       =     307.6")), "qelsim", None)],
    "WARNING - REVERSE RATE OF REACTION": [("h2-air", None, "qelsim", None)],
    "+++++++++++++++      INPUT DATA FOR ENGINE COMPUTATION":
        [("h2-air-engine-motored", lambda lines: [l for l in lines if not l.startswith("BORE ")], "qelpre", None)],
    "ERROR - MULTIZONE block: reactor  1 gets the volume share  5.000E-07,":
        [("h2-air-multizone", edit((r"^V%      =      0\.5 $", "V%      = 0.9999995")), "qelpre", None)],
    'ERROR - CONDITIONS block, line 21 of fort.2: "ATOL    =        0."':
        [("h2-air", edit((r"^(NT      =.*)$", "\\1\nATOL    =        0.")), "qelpre", None)],
    "ERROR - More than  50 zones requested (option Mulzon  72)":
        [("h2-air-multizone", edit((r"^MOLE     /MULZ    2/", "MOLE     /MULZ   72/")), "qelpre", None)],
    "ERROR - Option TGILM 1 builds the region of realizable compositions of exactly 4 elements;":
        [("h2-air-tgilm", edit((r"^N2      ,AR      ,H2      \*O2      \*H2O     \*OH      \*H       ,$",
                                 "N2      ,H2      *O2      *H2O     *OH      *H       ,O       ,"),
                                (r"^O       ,HO2     ,H2O2    ,", "HO2     ,H2O2    ,")), "qelpre", None)],
    "TOLERANCES:":
        [("h2-air", edit((r"^P       =   1\.01325", "P       =       0.1")), "qelsim", None),
         ("h2-air", edit((r"^P       =   1\.01325", "P       =      10.0")), "qelsim", None)],
    "0.---": [("h2-air", None, "qelsim", None)],
    ">DATA   ": [("h2-air", None, "qelsim", "fort.29")],
    ">DATA": [("h2-air", None, "qelsim", "fort.18")],
    "t_ign": [("h2-air", None, "qelsim", "fort.777")],
}


def listing_run(name, folder, change, program):
    d = os.path.join(work, "listing-" + name)
    os.makedirs(d)
    here = os.path.join(src, "examples", folder)
    for f in ("fort.4", "fort.9"):
        shutil.copy(os.path.join(here if os.path.exists(os.path.join(here, f)) else h2air, f), d)
    fort2 = [l.rstrip("\n") for l in lines_of(os.path.join(here, "fort.2"))]
    with open(os.path.join(d, "fort.2"), "w") as f:
        f.write("\n".join(change(fort2) if change else fort2) + "\n")
    out = ""
    for p in (qelpre, qelsim) if program == "qelsim" else (qelpre,):
        out = subprocess.run([p], cwd=d, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             errors="replace", timeout=600).stdout
    return d, out


if "--inputs-only" not in sys.argv:
    n = 0
    for where, lines in snippets():
        if kind(lines) is not None or not [l for l in lines if l.strip()]:
            continue
        page = where.split(":")[0]
        if page == "docs/tutorial.md":
            continue  # follows its commands: checked with the shell blocks
        first = next(l.strip() for l in lines if l.strip())
        key = max((k for k in LISTINGS if first == k or first.startswith(k)), key=len, default=None)
        if key is None:
            fail(where, f"a listing block ({first[:60]!r}) that no run of LISTINGS makes")
            continue
        checked += 1
        found = []
        try:
            for folder, change, program, file in LISTINGS[key]:
                n += 1
                d, out = listing_run(f"{n}", folder, change, program)
                found += out.splitlines() if file is None else lines_of(os.path.join(d, file))
        except (LookupError, OSError) as e:
            fail(where, f"its run cannot be made: {e}")
            continue
        missing = [l.strip() for l in lines if not shown_in(l, found)]
        if missing:
            fail(where, f"lines that its run ({', '.join(r[0] for r in LISTINGS[key])}) does not show: {missing}")
        else:
            print(f"{where}: a listing block, as its run shows it")

shutil.rmtree(work, ignore_errors=True)
print(f"snippets_check: {checked} snippet(s), {failures} failure(s)")
if checked < 12:
    print("snippets_check: fewer input snippets found than the guide holds")
    failures += 1
sys.exit(1 if failures else 0)
