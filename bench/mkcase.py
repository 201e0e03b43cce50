#!/usr/bin/env python3
"""mkcase.py EXAMPLE DIR [options] : writes fort.2/4/9 (and fort.1) of a
benchmark case into DIR from an example folder.

  --opt 'ISEN    2/'       option entries (10 columns each) added to the
                           OPTIONS record of the example
  --set T=1000.            condition values (replaced or added)
  --zones N                multi-zone block with N zones, temperatures spread
                           by +-2 % around the condition T
"""
import argparse
import os
import re
import shutil


def field(v):
    return f'{v:>10s} '


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('example')
    ap.add_argument('dir')
    ap.add_argument('--opt', action='append', default=[])
    ap.add_argument('--set', action='append', default=[])
    ap.add_argument('--zones', type=int, default=0)
    a = ap.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    for f in ('fort.1', 'fort.4', 'fort.9'):
        src = os.path.join(a.example, f)
        if os.path.exists(src):
            shutil.copy(src, os.path.join(a.dir, f))
    cfg = open(os.path.join(a.example, 'fort.2')).read()
    opts = ''.join(a.opt)
    if a.zones:
        opts += f'MULZ  {a.zones:3d}/'
    if opts:
        marker = 'TIGN   99/MOLE     /'
        if marker in cfg:
            cfg = cfg.replace(marker, marker + opts, 1)
        elif 'OPTIONS\n' in cfg:
            # an options record of another layout: the entries go in front
            cfg = cfg.replace('OPTIONS\n', 'OPTIONS\n' + opts, 1)
        else:
            raise SystemExit(f'mkcase.py: {a.example}/fort.2 has no OPTIONS record for {opts}')
    cond_start = cfg.index('CONDITIONS\n')
    cond_end = cfg.index('END\n', cond_start)
    cond = cfg[cond_start:cond_end]
    t0 = None
    for kv in a.set:
        k, v = kv.split('=')
        line = f'{k:<8s}={field(v)}\n'
        pat = re.compile('^' + re.escape(f'{k:<8s}') + '=.*\n', re.M)
        cond = pat.sub(line, cond) if pat.search(cond) else cond + line
    m = re.search(r'^T       =\s*([0-9.Ee+-]+)', cond, re.M)
    if m:
        t0 = float(m.group(1))
    cfg = cfg[:cond_start] + cond + cfg[cond_end:]
    if a.zones:
        block = 'MULTIZONE\n'
        for z in range(1, a.zones + 1):
            tz = t0 * (0.98 + 0.04 * (z - 1) / max(a.zones - 1, 1))
            block += f'REACTOR {z:3d}\nT       ={field(f"{tz:.2f}")}\n'
        block += 'END\n'
        cfg = cfg.rstrip('\n') + '\n' + block
    open(os.path.join(a.dir, 'fort.2'), 'w').write(cfg)


if __name__ == '__main__':
    main()
