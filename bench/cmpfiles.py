#!/usr/bin/env python3
"""cmpfiles.py OLD NEW [RTOL ATOL]: compares two result files number by number.

Prints 'identical' when the files are equal byte for byte; otherwise the
number of values, the largest relative difference and the largest difference
in units of the tolerance (|new - old| / (RTOL |old| + ATOL)).  Exit status 1
when the texts differ outside the numbers or a value differs by more than
the tolerance."""
import re
import sys

NUM = re.compile(r'[-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[EeDd][-+]?\d+|[-+]\d{3})?')


def values(text):
    return [float(re.sub(r'[Dd]', 'E', m) if re.search(r'[EeDd]', m) or not re.search(r'\d[-+]\d{3}$', m)
                  else re.sub(r'(\d)([-+]\d{3})$', r'\1E\2', m)) for m in NUM.findall(text)], re.sub(r'\s+', '', NUM.sub('#', text))


def main():
    old, new = sys.argv[1], sys.argv[2]
    rtol = float(sys.argv[3]) if len(sys.argv) > 3 else 1e-6
    atol = float(sys.argv[4]) if len(sys.argv) > 4 else 1e-12
    a, b = open(old, 'rb').read(), open(new, 'rb').read()
    if a == b:
        print('identical')
        return 0
    va, ta = values(a.decode('latin-1'))
    vb, tb = values(b.decode('latin-1'))
    if ta != tb or len(va) != len(vb):
        print('layout differs')
        return 1
    rel = tolu = 0.0
    ndiff = 0
    for x, y in zip(va, vb):
        if x == y:
            continue
        ndiff += 1
        d = abs(y - x)
        if x != 0.0:
            rel = max(rel, d / abs(x))
        tolu = max(tolu, d / (rtol * abs(x) + atol))
    print(f'{len(va)} values, {ndiff} differ, max rel {rel:.2e}, max {tolu:.2e} x tolerance')
    return 0 if tolu <= 1.0 else 1


if __name__ == '__main__':
    sys.exit(main())
