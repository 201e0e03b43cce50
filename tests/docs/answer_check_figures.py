#!/usr/bin/env python3
"""answer_check_figures.py SOURCE: the figures that the guide and the code
state for the answer check of the zone models are those of the sweep that
measured them.

bench/answer_check_sweep.txt must cover the cases beyond the tests (end
gases of two, three and ten zones, bombs with walls, the hydrogen engine
near its limit and GRI methane engines, DASSL and LIMEX, RTOL 1e-2 to 1e-6)
and find no silent run past the bounds; every largest error of a silent run
that it gives (two decimals) must stand in docs/models.md and in
qelsim/reactor/mulzon.h, and lie within its bound.  The cost that the guide
states, "N to M times", must be the range of bench/answer_check_cost.txt.
The guide must not promise that the check names an RTOL that converges: it
names the next one to try.
"""
import os
import re
import sys

top = sys.argv[1]
read = lambda p: open(os.path.join(top, p)).read()
sweep, guide, header, cost = (read('bench/answer_check_sweep.txt'), read('docs/models.md'),
                              read('qelsim/reactor/mulzon.h'), read('bench/answer_check_cost.txt'))
faults = []
rows = [l.split() for l in sweep.split('\n') if re.match(r'(endgas|zones|wall|bomb|limit|gri) ', l)]
sets = {r[0] for r in rows}
for s in ('endgas', 'zones', 'wall', 'bomb', 'limit', 'gri'):
    if s not in sets:
        faults.append('the sweep has no runs of the set %s' % s)
rtols = {t for r in rows for t in r if re.fullmatch(r'1\.0E-[0-9]', t)}
for t in ('1.0E-2', '1.0E-3', '1.0E-4', '1.0E-5', '1.0E-6'):
    if t not in rtols:
        faults.append('the sweep has no run at RTOL %s' % t)
for w in ('DASSL', 'LIMEX'):
    if not any(w in r for r in rows):
        faults.append('the sweep has no run with %s' % w)
m = re.search(r'this engine: (\d+) runs; silent wrong runs: (\d+)', sweep)
if not m:
    faults.append('the sweep does not count the silent wrong runs of this engine')
elif m.group(2) != '0':
    faults.append('the sweep has %s silent wrong runs' % m.group(2))
largest = re.findall(r'^  this +(ignition \(deg\)|ignition time \(%\)|peak pressure \(%\)|peak temperature \(%\)|'
                     r'end value \(%\)) +([0-9.]+)', sweep, re.M)
if len(largest) < 4:
    faults.append('the sweep gives %d largest errors of silent runs' % len(largest))
for kind, e in largest:
    bound = 1.0 if 'deg' in kind else 2.0
    if float(e) > bound:
        faults.append('a silent run is %s off in %s, beyond its bound %s' % (e, kind, bound))
    for name, text in (('docs/models.md', guide), ('qelsim/reactor/mulzon.h', header)):
        if e not in text:
            faults.append('%s does not state the largest silent error %s (%s)' % (name, e, kind))
ratios = [float(x) for x in re.findall(r'^[A-Za-z].*? ([0-9]+\.[0-9]{2})  (?:agrees|warns|-)', cost, re.M)]
stated = re.search(r'The check costs ([0-9.]+) to ([0-9.]+) times', guide)
if not ratios:
    faults.append('bench/answer_check_cost.txt gives no ratios')
elif not stated:
    faults.append('docs/models.md does not state the cost of the check as "The check costs N to M times"')
elif (float(stated.group(1)), float(stated.group(2))) != (round(min(ratios), 1), round(max(ratios), 1)):
    faults.append('docs/models.md states a cost of %s to %s times, bench/answer_check_cost.txt measured %.1f to %.1f'
                  % (stated.group(1), stated.group(2), min(ratios), max(ratios)))
if 'names the RTOL\nthat converges' in guide or 'names the RTOL that converges' in re.sub(r'\s+', ' ', guide):
    faults.append('docs/models.md says that the check names the RTOL that converges')
for f in faults:
    print('answer_check_figures: ' + f)
print('answer_check_figures: %d faults' % len(faults))
sys.exit(1 if faults else 0)
