#!/usr/bin/env python3
"""long_parameter_lists.py [MIN] [DIRS...]: functions declared or defined in the
C++ sources under DIRS (default diviva qelpre qelsim gui) with at least MIN
(default 15) parameters, found by a text scan (comments stripped, top-level
commas counted). Prints the number of (file, name) rows, then the rows.
The number of distinct names:
    python3 scripts/long_parameter_lists.py 15 | awk 'NR>1{print $2}' | sort -u | wc -l"""
import re, sys, pathlib
mn = int(sys.argv[1]) if len(sys.argv) > 1 else 15
dirs = sys.argv[2:] or ['diviva', 'qelpre', 'qelsim', 'gui']
kw = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch', 'decltype', 'static_assert'}
found = {}
for d in dirs:
    for p in pathlib.Path(d).rglob('*'):
        if p.suffix not in ('.h', '.cpp', '.hpp'):
            continue
        s = p.read_text(errors='replace')
        s = re.sub(r'//[^\n]*', '', s)
        s = re.sub(r'/\*.*?\*/', '', s, flags=re.S)
        for m in re.finditer(r'\b([A-Za-z_]\w*)\s*\(', s):
            name = m.group(1)
            if name in kw:
                continue
            # must be preceded by a type-ish token (declaration/definition), not an expression
            pre = s[max(0, m.start() - 80):m.start()].rstrip()
            if not re.search(r'(\w|[>&*:])\s*$', pre) or re.search(r'(=|return|,|\(|\+|-|<<|\?)\s*$', pre):
                continue
            i = m.end(); depth = 1; commas = 0; angle = 0
            while i < len(s) and depth:
                c = s[i]
                if c in '([{': depth += 1
                elif c in ')]}': depth -= 1
                elif c == ',' and depth == 1: commas += 1
                i += 1
            body = s[m.end():i - 1].strip()
            nparams = 0 if not body or body == 'void' else commas + 1
            rest = s[i:i + 60].lstrip()
            if not re.match(r'(const\s*)?(noexcept\s*)?(override\s*)?(->[^;{]*)?[;{]', rest):
                continue
            if nparams >= mn:
                found[(str(p), name)] = max(nparams, found.get((str(p), name), 0))
print(len(found))
for (f, n), k in sorted(found.items(), key=lambda x: -x[1]):
    print(f'{k:3d} {n} {f}')
