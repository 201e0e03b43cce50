#!/usr/bin/env python3
"""guide_texts_check.py BUILD SOURCE: statements of docs/ and the example
READMEs about what a run prints, each checked against a run of the
hydrogen-air examples: what option STOMech tables, the sum of the zone
shares, a species name begun right of its field, the files of the zone
example, a comma in fort.9, the width of the listings with and without TSO,
the causes of code -8, the refusals of a reaction line that the message
index explains, and the minus the listing prints.  Every run is a small one
(the hydrogen mechanism, short end times): the whole check takes a few
seconds.

One process reads every listing and file; it starts nothing but qelpre and
qelsim.  The edits of the examples' files are those of sed's s command,
line by line (sed_lines), so that the guide's lines stand as a reader who
edits with sed would have them.
"""
import atexit
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

build, src = (os.path.abspath(a) for a in sys.argv[1:3])
pre = os.path.join(build, "qelpre", "qelpre")
sim = os.path.join(build, "qelsim", "qelsim")
ex = os.path.join(src, "examples")
work = tempfile.mkdtemp()
atexit.register(shutil.rmtree, work, True)
failures = 0


def fail(text):
    global failures
    failures += 1
    print(f"FAIL: {text}", flush=True)


def ok(text):
    print(f"ok: {text}", flush=True)


def text_of(path, encoding="latin-1"):
    """The file's text, or None when it cannot be read."""
    try:
        with open(path, encoding=encoding, errors="replace", newline="") as f:
            return f.read()
    except OSError:
        return None


def lines_of(path):
    """The lines of a file as grep and awk see them (split at line feeds only)."""
    t = text_of(path)
    if t is None:
        return None
    ls = t.split("\n")
    if ls and ls[-1] == "":
        ls.pop()
    return ls


def count(pattern, path):
    """grep -c: the lines of PATH that PATTERN (a Python regex) finds; "" when
    the file cannot be read."""
    ls = lines_of(path)
    return "" if ls is None else sum(1 for l in ls if re.search(pattern, l))


def first(pattern, path):
    """The first line that PATTERN finds, "" when none."""
    return next((l for l in lines_of(path) or [] if re.search(pattern, l)), "")


def has(pattern, path):
    return any(re.search(pattern, l) for l in lines_of(path) or [])


def widest(path):
    ls = lines_of(path)
    return "" if ls is None else max((len(l) for l in ls), default=0)


def says(page, text):
    """PAGE (under the source) holds TEXT, as written."""
    if text not in (text_of(os.path.join(src, page), "utf-8") or ""):
        fail(f'{page} no longer says "{text}"')


def sed_lines(path, subs, only_line=None, between=None):
    """sed's s commands SUBS, (regex, replacement) each, on every line of PATH
    in turn (the pattern space: a replacement may hold line feeds), or on line
    ONLY_LINE, or on the lines of the ranges that BETWEEN's two regexes open
    and close."""
    t = text_of(path)
    ls = t.split("\n")
    end = ls.pop() if ls[-1] == "" else None
    out, on = [], False
    for n, l in enumerate(ls, 1):
        chosen = True
        if only_line is not None:
            chosen = n == only_line
        elif between is not None:
            if not on and re.search(between[0], l):
                on, chosen = True, True
            elif on:
                chosen = True
                if re.search(between[1], l):
                    on = False
            else:
                chosen = False
        if chosen:
            for pattern, repl in subs:
                l = re.sub(pattern, lambda m: m.expand(repl), l, count=1)
        out.append(l)
    if end is not None:
        out.append(end)
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write("\n".join(out))


def case_of(name, example, fort2=None, fort4=None):
    """A copy of the example in a folder NAME, its fort.2 and fort.4 edited
    (a list of s commands each)."""
    d = os.path.join(work, name)
    os.makedirs(d, exist_ok=True)
    for f in ("fort.2", "fort.4", "fort.9"):
        if os.path.exists(os.path.join(ex, example, f)):
            shutil.copy(os.path.join(ex, example, f), d)
    if fort2:
        sed_lines(os.path.join(d, "fort.2"), fort2)
    if fort4:
        sed_lines(os.path.join(d, "fort.4"), fort4)
    return d


def status(program, d, listing):
    """The exit status of PROGRAM in D, its output in LISTING (as a shell gives it)."""
    with open(os.path.join(d, listing), "wb") as out:
        rc = subprocess.run([program], cwd=d, stdin=subprocess.DEVNULL, stdout=out,
                            stderr=subprocess.STDOUT).returncode
    return 128 - rc if rc < 0 else rc


def qelpre(d):
    return status(pre, d, "qelpre.log")


def both(d):
    """qelpre and qelsim; the exit status of the one that stopped, or "ok"."""
    rc = qelpre(d)
    if rc != 0:
        return f"qelpre {rc}"
    rc = status(sim, d, "qelsim.log")
    if rc != 0:
        return f"qelsim {rc}"
    return "ok"


def literal(text):
    """A regex of TEXT as grep reads a basic expression of plain words: its
    points stand for any character."""
    return ".".join(re.escape(p) for p in text.split("."))


def option(o):
    return [(r"^TIGN   99/MOLE     /         /", "TIGN   99/MOLE     /" + o.replace("\\", "\\\\") + "/")]


def a_of_branching(a):
    return [(r"^(H       \+O2      =O       \+OH                 )2.650E\+16", r"\g<1>" + a)]


def pressure(p):
    return [(r"^P       =   1.01325 ", "P       =%10s " % p)]


TSO = dict(subs=[(r"^END$", "TSO      /\nEND")], between=(r"^OPTIONS$", r"^END$"))


def with_tso(name, example):
    d = case_of(name, example)
    sed_lines(os.path.join(d, "fort.2"), **TSO)
    return d


def refused(d, taken, text, says_it, does_not):
    """qelpre in D refuses its input (TAKEN fails when not) with TEXT in its listing."""
    if qelpre(d) == 0:
        fail(taken)
    ok(says_it) if text in (text_of(f"{d}/qelpre.log") or "") else fail(does_not)


# ---- STOMech 1 to 4 (configuration.md 2.4 and 2.7, models.md) -------------------
# 1: the integrated rates at the end; 2: the integrated rates at every output
# time; 3: the rates and the integrated rates at the end; 4: both at every
# output time.  fort.29 has a row at the start and one per output time.
RATES = r"\*\*\*\*            Rates of Formation and Consumption at Time"
INTEGRATED = r"\*\*\*\* Integrated Rates of Formation and Consumption at Time"
for m in 1, 2, 3, 4:
    d = case_of(f"stom{m}", "h2-air", option(f"STOM    {m}"))
    if both(d) != "ok":
        fail(f"STOMech {m} on examples/h2-air does not run")
        continue
    rows = (count(r"^  [0-9]", f"{d}/fort.29") or 0) - 1
    rates = count(RATES, f"{d}/qelsim.log")
    integ = count(INTEGRATED, f"{d}/qelsim.log")
    want = {1: "0 1", 2: f"0 {rows}", 3: "1 1", 4: f"{rows} {rows}"}[m]
    if f"{rates} {integ}" == want and rows > 10:
        ok(f"STOMech {m}: {rates} tables of the rates, {integ} of the integrated rates ({rows} output times)")
    else:
        fail(f"STOMech {m}: {rates} tables of the rates and {integ} of the integrated rates over {rows} output times; "
             f"the guide says {want}")
    if m == 2:
        says("docs/configuration.md", f"({integ} tables in examples/h2-air)")
    if m == 4:
        says("docs/configuration.md", f"({rates + integ} tables in examples/h2-air)")
    if m == 3:
        if has(RATES + literal(" =  1.000E-03 S"), f"{d}/qelsim.log"):
            ok("STOMech 3: the rates at the end time")
        else:
            fail("STOMech 3: no table of the rates at the end time 1.000E-03 s")
refused(case_of("stom5", "h2-air", option("STOM    5")), "STOMech 5 is taken",
        "ERROR - Option STOMech   5 is no value of the option (flow analysis of 1 integrated rates at the end, "
        "2 integrated rates at every output time, 3 rates and integrated rates at the end, 4 both at every output time)",
        "STOMech 5: the refusal says what 1 to 4 do", "STOMech 5: the refusal does not say what 1 to 4 do")

# ---- Zone shares sum to 1 (messages.md 3.4) -------------------------------------
d = case_of("shares50", "h2-air-multizone", [(r"^REACTOR   2$", "REACTOR   1\nV%      =      50.\nREACTOR   2"),
                                             (r"^V%      =      0.5 $", "V%      =      50.")])
if count(r"^V%      =      50.$", f"{d}/fort.2") != 2:
    fail("messages.md 3.4: no two V% lines of 50. to write")
refused(d, "messages.md 3.4: V% 50 and 50 are taken", "ERROR - TOTAL VOLUME OF REACTORS EXCEEDS 100%",
        "V% 50. and 50. draw EXCEEDS 100%", "messages.md 3.4: V% 50. and 50. do not draw EXCEEDS 100%")
says("docs/messages.md", "`50.` and `50.` sum to 100 and draw this message")
d = case_of("shares05", "h2-air-multizone", [(r"^REACTOR   2$", "REACTOR   1\nV%      =      0.5\nREACTOR   2")])
if both(d) == "ok":
    ok("V% 0.5 and 0.5 run")
else:
    fail("messages.md 3.4: V% 0.5 and 0.5 do not run")
# examples/h2-air-multizone/README.md: fort.29 the averaged rows, one per
# output time; fort.48 a ZONE of two rows per output time, fort.49 a ZONE per zone.
d = case_of("zones", "h2-air-multizone")
if both(d) == "ok":
    rows = count(r"^  [0-9]", f"{d}/fort.29")
    z48 = count(r"^ZONE I=   2, J=1, F=POINT", f"{d}/fort.48")
    z49 = count(r"^ZONE", f"{d}/fort.49")
    title = first(r"^%     t\(s\)", f"{d}/fort.29")
    cols = len(title.split()) - 1 if title else ""
    if str(rows) == str(z48) and z49 == 2 and cols == 16:
        ok(f"fort.29 of the zone example: {rows} averaged rows of {cols} columns; fort.48 {z48} zones of two rows, "
           "fort.49 two zones")
    else:
        fail(f"zone example: fort.29 {rows} rows of {cols} columns, fort.48 {z48} two-row zones, fort.49 {z49} zones")
    says("examples/h2-air-multizone/README.md", "fort.29 holds one row per output time of the mass-averaged state")
else:
    fail("examples/h2-air-multizone does not run")

# ---- A species name begun right of its field (configuration.md 3) ---------------
d = case_of("name-right", "h2-air", [(r"^H2      \*O2      \*H       ,O       ,OH      \*",
                                      "H2      *O2      *H       ,O       , OH     *")])
if qelpre(d) == 0:
    fail("configuration.md 3: OH from column 38 is taken")
for q in ('SPECIES block, line 14 of fort.2, columns 37-44: " OH"',
          "the name begins in column 38, right of its field: a name is written from the first column of its field, 37, "
          "as the records of fort.9 name it from column 1"):
    says("docs/configuration.md", f"`{q}`")
    if q in (text_of(f"{d}/qelpre.log") or ""):
        ok(f'configuration.md 3: the listing says "{q[:40]}..."')
    else:
        fail(f'configuration.md 3: the listing does not say "{q}"')

# ---- A comma in fort.9 (development.md) ------------------------------------------
d = case_of("comma9", "h2-air")
sed_lines(f"{d}/fort.9", [(r"^ 3.33727920E\+00", " 3.337,7920E+0")], only_line=4)
if not has(r"^ 3.337,7920E\+0-", f"{d}/fort.9"):
    fail("development.md: no coefficient of H2 in fort.9 to write with a comma")
refused(d, "development.md: a number with a comma in fort.9 is taken", "has a decimal comma",
        'fort.9: a number with a comma is refused ("has a decimal comma")',
        'development.md: a comma in fort.9 is not refused with "has a decimal comma"')
says("docs/development.md", "written with a comma is refused, as fort.2 refuses it")


# ---- The width of the listings (configuration.md 2.3, TSO) ----------------------
# Without TSO: qelpre 133 characters (the carriage-control character and
# 132 columns), qelsim's TOLERANCES line 158.  With TSO: qelpre 80, the
# rules of qelsim 80, and the only wider lines of qelsim those the guide
# names (TOLERANCES, the reverse-rate warnings and the line after them).
def wider(path, width, named, most):
    """The first MOST lines of PATH wider than WIDTH that the regex NAMED does not find."""
    return "\n".join([l for l in lines_of(path) or [] if len(l) > width and not re.search(named, l)][:most])


wide = case_of("wide", "h2-air")
narrow = with_tso("narrow", "h2-air")
if not has(r"^TSO      /$", f"{narrow}/fort.2"):
    fail("TSO: no option line to add")
if both(wide) == "ok" and both(narrow) == "ok":
    w = widest(f"{wide}/qelpre.log")
    ok("qelpre without TSO: 133 characters") if w == 133 else fail(f"qelpre without TSO: {w} characters")
    w = widest(f"{narrow}/qelpre.log")
    ok("qelpre with TSO: 80 characters") if w == 80 else fail(f"qelpre with TSO: {w} characters")
    for d in wide, narrow:
        t = first("TOLERANCES: RTOL", f"{d}/qelsim.log")
        if len(t) != 158:
            fail(f"the TOLERANCES line is {len(t)} characters wide, the guide says 158")
        n = first(r"\(FITTED REVERSE RATES; OPTION RevSim", f"{d}/qelsim.log")
        if len(n) != 108:
            fail(f"the line after the reverse-rate warnings is {len(n)} characters wide, the guide says 108")
    others = wider(f"{narrow}/qelsim.log", 80,
                   "TOLERANCES: RTOL|WARNING - REVERSE RATE OF REACTION|FITTED REVERSE RATES; OPTION RevSim", 3)
    if not others:
        ok("qelsim with TSO: the lines wider than 80 are those the guide names")
    else:
        fail(f"qelsim with TSO: lines wider than 80 that the guide does not name: {others}")
    rule = first(r"^ \*\*\*\*\*", f"{narrow}/qelsim.log")
    ok("qelsim with TSO: rules of 80 characters") if len(rule) == 80 else fail(f"qelsim with TSO: a rule of {len(rule)} characters")
    w = max((len(l) for l in lines_of(f"{wide}/qelsim.log") or [] if "WARNING - REVERSE RATE OF REACTION" in l), default=0)
    if 106 <= w <= 129:
        ok(f"reverse-rate warnings up to {w} characters")
    else:
        fail(f"reverse-rate warnings {w} characters wide, the guide says 106 to 129")
says("docs/configuration.md", "`qelsim`'s `TOLERANCES:` line (158 characters")
# qelpre's warnings keep their width with TSO (the wall example: 104).
d = with_tso("wall-narrow", "h2-air-wall")
if qelpre(d) != 0:
    fail("examples/h2-air-wall with TSO: qelpre fails")
tignit = "WARNING - Option TIgnit. gives no ignition delay"
w = "\n".join(str(len(l)) for l in lines_of(f"{d}/qelpre.log") or []
              if re.search(literal(tignit + " in the zone models"), l))
others = wider(f"{d}/qelpre.log", 80, literal(tignit), 2)
if w == "104" and not others:
    ok("qelpre with TSO: the TIgnit. warning of the wall example 104 characters, every other line 80 or fewer")
else:
    fail(f"qelpre with TSO on examples/h2-air-wall: the TIgnit. warning {w or 'absent'} characters wide; "
         f"other wide lines: {others}")
# The bar charts of GSens.: 138 to 141 characters without TSO, 80 or fewer with
# it; the sensitivities' tolerance line 110; the detonation model's trace 371.
d = case_of("gsens-wide", "h2-air-gsens")
n = with_tso("gsens-narrow", "h2-air-gsens")
if both(d) == "ok" and both(n) == "ok":
    charts = [len(l) for l in lines_of(f"{d}/qelsim.log") or [] if re.search(r"^ Reaction +[0-9]+:.* S = ", l)]
    span = f"{min(charts)}-{max(charts)}" if charts else "-"
    widest_chart = max((len(l) for l in lines_of(f"{d}/qelsim.log") or []
                        if len(l) > 132 and "TOLERANCES: RTOL" not in l), default=0)
    if span == "138-138" and widest_chart == 141:
        ok("GSens. charts without TSO: lines of 138 and 141 characters")
    else:
        fail(f"GSens. charts without TSO: reaction lines {span}, widest {widest_chart} characters; "
             "the guide says 138 to 141")
    others = wider(f"{n}/qelsim.log", 80,
                   "TOLERANCES|WARNING - REVERSE RATE OF REACTION|FITTED REVERSE RATES; OPTION RevSim", 2)
    ok("GSens. charts with TSO: 80 characters or fewer") if not others else fail(f"GSens. with TSO: wider lines {others}")
    s = first("TOLERANCES OF THE SENSITIVITIES: RTOS", f"{n}/qelsim.log")
    if len(s) == 110:
        ok("the sensitivities' tolerance line: 110 characters")
    else:
        fail(f"the sensitivities' tolerance line is {len(s)} characters wide, the guide says 110")
else:
    fail("examples/h2-air-gsens with or without TSO does not run")
d = case_of("detonation", "h2-air-detonation")
if both(d) == "ok" and widest(f"{d}/qelsim.log") == 371:
    ok("the detonation model's trace: 371 characters")
else:
    fail(f"examples/h2-air-detonation: the widest line is {widest(f'{d}/qelsim.log')} characters, the guide says 371")


# ---- Code -8 (messages.md 2) ------------------------------------------------------
# The two inputs of the table: A of H + O2 = O + OH 2.650E+38, and the start
# at 5.0E+7 and 1.0E+8 bar; below them they run (2.650E+37, 1.0E+7 bar) and
# 2.0E+7 bar ends with -6; LIMEX integrates both.
def eight(name, want, fort2, fort4=None):
    d = case_of(name, "h2-air", fort2, fort4)
    got = both(d)
    if want == "ok":
        ok(f"code -8 table: {name} runs") if got == "ok" else fail(f"messages.md, code -8: {name} does not run ({got})")
    elif has(literal(f"ERROR - INTEGRATION FAILED IN DATA SET NO.   1 AT T = 0.00000E+00 S (CODE   {want})"),
             f"{d}/qelsim.log"):
        ok(f"code -8 table: {name} fails with {want} at T = 0")
        if want == "-8" and not has(literal("R2 =  0.1562500000000D-12"), f"{d}/qelsim.log"):
            fail(f"messages.md, code -8: {name} fails at another step than 1.5625E-13 s")
    else:
        fail(f"messages.md, code -8: {name} does not fail with code {want} at T = 0 ({got})")


eight("A-2.650E+38", "-8", None, a_of_branching("2.650E+38"))
eight("A-2.650E+37", "ok", None, a_of_branching("2.650E+37"))
eight("P-1.0E+8", "-8", pressure("1.0E+8"))
eight("P-5.0E+7", "-8", pressure("5.0E+7"))
eight("P-1.0E+7", "ok", pressure("1.0E+7"))
eight("A-2.650E+38-LIMEX", "ok", option("EXTR    1"), a_of_branching("2.650E+38"))
eight("P-1.0E+8-LIMEX", "ok", pressure("1.0E+8") + option("EXTR    1"))
d = case_of("P-2.0E+7", "h2-air", pressure("2.0E+7"))
both(d)
if has(r"\(CODE   -6\)", f"{d}/qelsim.log"):
    ok("code -8 table: 2.0E+7 bar ends with -6")
else:
    fail("messages.md, code -8: 2.0E+7 bar does not end with -6")
says("docs/messages.md", "A of H + O2 = O + OH written 2.650E+38 or larger in place of 2.650E+16 (2.650E+37 runs), "
     "or a start pressure `P` of 5.0E+7 or 1.0E+8 bar (1.0E+7 runs, 2.0E+7 ends with code -6)")

# ---- Refusals of a reaction line and their entries (messages.md 4.1) -------------
# Each slip is refused, and the line of the listing that says why is an
# entry of the message index (its "…" standing for what changes).
index = open(os.path.join(src, "docs", "messages.md"), encoding="utf-8").read()
keys = [m.group(1) for m in re.finditer(r"^\s*- `([^`]+)`", index, re.M)]
pats = [(k, re.compile(r"\s*".join(re.escape(w) if w != "…" else ".*?"
                                    for w in re.split(r"\s+|(…)", k) if w))) for k in keys]


def entry_of(listing):
    """The first line of the index's entries that matches a line of LISTING, "" when none."""
    for line in open(listing, encoding="utf-8", errors="replace"):
        text = " ".join(line[1:].split()) if line[:1] in "01 " else " ".join(line.split())
        if not re.search(r"ERROR|Error|WARNING|Warning|FOLLOWING REACTION|NOT BALANCED", text):
            continue
        for k, p in pats:
            if p.fullmatch(text):
                return k
    return ""


def slip(name, n, edit, want, word=None):
    """Line N of the example's fort.4 changed by EDIT: qelpre refuses it, with
    a line that is an entry of the index beginning WANT (and saying WORD)."""
    d = case_of(name, "h2-air")
    path = f"{d}/fort.4"
    lines = open(path).read().split("\n")
    lines[n - 1] = edit(lines[n - 1])
    open(path, "w").write("\n".join(lines))
    if qelpre(d) == 0:
        fail(f"messages.md 4.1: {name} is taken")
        return
    k = entry_of(f"{d}/qelpre.log")
    if not k:
        fail(f"messages.md 4.1: {name}: no line of the refusal is an entry")
        print("\n".join([l for l in lines_of(f"{d}/qelpre.log") if re.search("ERROR|REACTION", l)][:3]), flush=True)
    elif k.startswith(want):
        ok(f"{name}: refused, with the entry `{k}`")
        if word and not any(word in l for l in index.split("\n") if f"- `{k}`" in l):
            fail(f'messages.md 4.1: the entry `{k}` does not say "{word}"')
    else:
        fail(f'messages.md 4.1: {name}: the refusal has no entry beginning "{want}" (found: "{k}")')


# A character other than +, = or > in a separator column is refused where it
# stands; a line whose separators are all + is one side of four species.
slip("a - typed as the arrow", 16, lambda l: l[:17] + "-" + l[18:], "ERROR - …: COLUMN … (SEPARATOR …) HOLDS",
     "separator column")
slip("a + typed as the arrow", 16, lambda l: l[:17] + "+" + l[18:], "MORE THAN 3 EDUCTS IN THE FOLLOWING REACTION:")
slip("a third body on one side", 6, lambda l: l[:35] + " " * 10 + l[45:], "THIRD BODIES NOT BALANCED IN REACTION")
# >= begun a column early: the name field before it holds the >; whatever
# line the refusal begins with, its entry names the separator columns.
slip(">= typed into a name field", 16, lambda l: l[:16] + ">=" + l[18:], "", "separator")


# ---- The minus the listing prints (docs/) ----------------------------------------
# Codes and values a user types or a listing prints are written with "-",
# not the typographic minus, so that a search for "-6" finds them.
def numbered(paths, pattern, most):
    """grep -n: the first MOST lines that PATTERN finds, with their numbers
    (and files, when there are several)."""
    found = []
    for p in paths:
        for n, l in enumerate((text_of(p, "utf-8") or "").split("\n"), 1):
            if re.search(pattern, l):
                found.append((f"{p}:" if len(paths) > 1 else "") + f"{n}:{l}")
    return "\n".join(found[:most])


bad = numbered([os.path.join(src, "docs", "messages.md")], "\u2212", 3)
ok("messages.md has no typographic minus") if not bad else fail(f"messages.md writes a typographic minus: {bad}")
bad = numbered(sorted(glob.glob(os.path.join(src, "docs", "*.md"))),
               "([Cc]odes?|CODE|IDID|`?NT`?|`?Extrap\\.`?|`?ILDM`?|`?LaLoop`?|`?INMAN`?|`?Complx`?) \u2212[0-9]"
               "|\\| \u2212[0-9]+(\u2026| \\|)", 3)
if not bad:
    ok("docs/ write codes and option values with -")
else:
    fail(f"a code or option value with a typographic minus: {bad}")

print(f"guide_texts_check: {failures} failure(s)")
sys.exit(1 if failures else 0)
