#!/usr/bin/env python3
"""messages_check.py SOURCE [--list]: every message of the programs has its
entry in docs/messages.md.

A message is a string literal of the sources of qelpre/, qelsim/ and diviva/
(.cpp and .h files; adjacent literals joined as the compiler joins them)
that holds one of the words ERROR, Error, WARNING or Warning (also inside a
longer word: I/O-ERROR, Errors). A literal with a quote character (') is a
Fortran format, or a piece of one: its quoted texts and Hollerith texts are
the words the listing shows, X edits are blanks, "/" starts a new line, and
every other edit (A, I4, 1PE11.4, F8.1 ...) is a value, written "…" here. A
literal without a quote character is the text itself. The message's key is
the line of it that holds the marker word, its blanks run together, without
a carriage-control character (1, 0 or a blank) at its start.

The refusals of a reaction line that hold none of those words (MORE THAN 3
EDUCTS IN THE FOLLOWING REACTION:, THIRD BODIES NOT BALANCED IN REACTION,
UNKNOWN SPECIES -...-IN THE FOLLOWING REACTION) are messages too: a literal
with one of the phrases of UNMARKED is taken as if it held the word.

docs/messages.md must hold every key as an entry: in backticks at the head
of a list item ("- `KEY` ..."), or in backticks in a row of a table, with
its runs of blanks taken as one. A key quoted only in the running text is
no entry, unless IN_PROSE names it with the place that explains it. The
literals in IGNORED are no message a user meets (a name of a library
function, a column title): each needs its reason there.

With --list the keys are printed, one per line, with the files they come
from (to write a new entry).
"""
import os
import re
import sys

# Phrases of messages without a marker word: the refusals of a reaction line.
UNMARKED = ("IN THE FOLLOWING REACTION", "NOT BALANCED IN REACTION")
MARKER = re.compile(r"ERROR|Error|WARNING|Warning|" + "|".join(re.escape(p) for p in UNMARKED))
# Keys of literals that are no message a user meets, and why.
IGNORED = {
    "XSetErrorHandler": "a function of the X library that the plot routines look up",
    "XSetIOErrorHandler": "a function of the X library that the plot routines look up",
    "T(K) V(EXACT) V(FITTED) ERROR": "the column titles of the table of a transport fit",
    "#### ITER ERROR ####": "the column titles of the Newton iteration report (Output 3)",
}

# Keys that docs/messages.md explains in its running text rather than in an
# entry of their own, and where.
IN_PROSE = {
    "ERROR - Wrong symbol in reaction conditions : …...": "the introduction of section 3.3",
    "ERROR - Data on reaction conditions incomplete": "the introduction of section 3.3",
    "WARNING: REACTION … IS EQUAL TO REACTION …": "the introduction of section 4.1",
    "WARNING - NO EGR INPUT FILE FOUND !!!": "section 3.5, the exhaust files",
    "ERROR - INTEGRATION FAILED IN DATA SET NO.… AT T =… S (CODE…)": "section 2, the table of codes",
    "ERROR - INTEGRATION FAILED IN DATA SET NO.… AT X =… M (CODE…)": "section 2, the table of codes (the detonation model)",
    "Error in -AUTPAR-, IERR=…": "section 7, the manifold stages",
    "### ERROR CODE FROM LIMEX :… ###": "section 2, the table of codes",
    "PNTNXT-ERROR= … Stepsize below Minimum": "section 7, the manifold stages",
    "I/O-ERROR= … lrw .ge. … required": "section 7, the manifold stages",
    "DASSL-- ERROR TEST FAILED REPEATEDLY.": "section 2, after the table of codes",
    "*Workspace Error*": "section 7, the manifold stages",
    "… - ERROR - MORE THAN NSTMAX=… INTEGRATION STEPS": "section 2, after the table of codes (EULEX)",
    "… - WARNING - DESIRED TOLERANCE … TOO SMALL.": "section 2, after the table of codes (EULEX)",
}


def literals(text):
    """The string literals of a C++ text, adjacent ones joined (comments skipped)."""
    out = []
    i, n = 0, len(text)
    joined = None  # the literal being joined, and where its last piece ended
    last_end = -1
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if c == "'":  # a character literal
            m = re.match(r"'(\\.|[^\\'])*'", text[i:])
            i += m.end() if m else 1
            continue
        if c == '"':
            raw = re.match(r'R"([^(]*)\(', text[i - 1:i + 20]) if i > 0 and text[i - 1] == "R" else None
            if raw:
                end = text.find(")" + raw.group(1) + '"', i)
                piece = text[i + len(raw.group(1)) + 2:end]
                j = end + len(raw.group(1)) + 2
            else:
                j = i + 1
                while j < n and text[j] != '"':
                    j += 2 if text[j] == "\\" else 1
                piece = bytes(text[i + 1:j], "utf-8").decode("unicode_escape", errors="replace")
                j += 1
            if joined is not None and not text[last_end:i].strip():
                joined += piece
            else:
                if joined is not None:
                    out.append(joined)
                joined = piece
            last_end = j
            i = j
            continue
        i += 1
    if joined is not None:
        out.append(joined)
    return out


def rendered(literal):
    """The lines a literal shows: a Fortran format (or a piece of one) rendered,
    values as "…"; a plain text as it is."""
    if "'" not in literal:
        return literal.split("\n")
    lines, cur = [], ""
    i, n = 0, len(literal)
    while i < n:
        c = literal[i]
        if c == "'":
            j = i + 1
            s = ""
            while j < n:
                if literal[j] == "'" and literal[j + 1:j + 2] == "'":
                    s += "'"
                    j += 2
                elif literal[j] == "'":
                    break
                else:
                    s += literal[j]
                    j += 1
            cur += s
            i = j + 1
            continue
        m = re.match(r"(\d+)H", literal[i:])
        if m and (i == 0 or not literal[i - 1].isalnum()):
            k = int(m.group(1))
            start = i + m.end()
            cur += literal[start:start + k]
            i = start + k
            continue
        m = re.match(r"(\d*)X", literal[i:])
        if m and (i == 0 or not literal[i - 1].isalnum()):
            cur += " " * int(m.group(1) or 1)
            i += m.end()
            continue
        if c == "/":
            lines.append(cur)
            cur = ""
            i += 1
            continue
        m = re.match(r"(\d+P|\d+)?(SP|SS|[AIFEDGLZ])(\d+(\.\d+)?)?", literal[i:])
        if m and m.group(0) and (i == 0 or not literal[i - 1].isalnum()):
            cur += "…"
            i += m.end()
            continue
        i += 1
    lines.append(cur)
    return lines


def key_of(literal):
    whole_format = "'" in literal and literal.lstrip().startswith("(")
    for number, line in enumerate(rendered(literal)):
        if whole_format and number == 0 and line[:1] in "10 +":
            line = line[1:]  # the carriage-control character of the record
        if MARKER.search(line):
            return re.sub(r"…( ?…)+", "…", " ".join(line.split()))
    return None


def messages(src):
    found = {}
    for top in ("qelpre", "qelsim", "diviva"):
        for folder, _, files in os.walk(os.path.join(src, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                text = open(path, encoding="utf-8", errors="replace").read()
                for lit in literals(text):
                    if not MARKER.search(lit):
                        continue
                    k = key_of(lit)
                    if k:
                        found.setdefault(k, set()).add(os.path.relpath(path, src))
    return found


def normal(text):
    return " ".join(text.split())


def main():
    src = os.path.abspath(sys.argv[1])
    found = messages(src)
    if "--list" in sys.argv:
        for k in sorted(found):
            print(f"{k}\t{', '.join(sorted(found[k]))}")
        return 0
    index_path = os.path.join(src, "docs", "messages.md")
    index = open(index_path, encoding="utf-8").read()
    quoted = {normal(q) for q in re.findall(r"`([^`\n]+)`", index)}
    entries = set()
    for line in index.splitlines():
        head = re.match(r"\s*- `([^`]+)`", line)
        if head:
            entries.add(normal(head.group(1)))
        if line.lstrip().startswith("|"):
            entries |= {normal(q) for q in re.findall(r"`([^`\n]+)`", line)}
    missing = [k for k in sorted(found) if k not in IGNORED and k not in quoted]
    for k in missing:
        print(f"FAIL: docs/messages.md has no entry for `{k}` ({', '.join(sorted(found[k]))})")
    prose_only = [k for k in sorted(found) if k in quoted and k not in entries and k not in IN_PROSE]
    for k in prose_only:
        print(f"FAIL: docs/messages.md quotes `{k}` in its text but gives it no entry "
              f"(a list item \"- `…` — …\" or a row of a table) ({', '.join(sorted(found[k]))})")
    missing += prose_only
    stale = [k for k in IGNORED if k not in found]
    stale += [k for k in IN_PROSE if k not in found or k in entries or k not in quoted]
    for k in stale:
        print(f"FAIL: messages_check.py ignores or lets `{k}` stand in the text, which no source holds any more, "
              "or which has an entry now, or which docs/messages.md no longer quotes")
    for phrase in UNMARKED:
        if not any(phrase in k for k in found):
            print(f"FAIL: messages_check.py looks for messages with \"{phrase}\", which no source holds any more")
            stale.append(phrase)
    print(f"messages_check: {len(found)} message texts in the sources, {len(missing)} without an entry")
    if len(found) < 300:
        print("messages_check: fewer message texts found than the sources hold; the extraction broke")
        return 1
    return 1 if missing or stale else 0


if __name__ == "__main__":
    sys.exit(main())
