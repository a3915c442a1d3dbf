"""Prints what bench/run measured, each figure with its goal, met or missed,
and writes it into bench/README.md between its two marks.

    report.py WORK README

WORK is bench/run's scratch folder: `figures` (key=value, a line each) and
the JSON that hyperfine, bench/page.js and Lighthouse wrote there.
"""
import datetime
import glob
import json
import operator
import os
import re
import statistics
import sys

work, readme = sys.argv[1], sys.argv[2]
os.chdir(work)
fig = dict(line.rstrip("\n").split("=", 1) for line in open("figures"))
passes = int(fig["passes"])


def number(key):
    return int(fig[key])


def load(path):
    return {r["command"]: r for r in json.load(open(path))["results"]}


def rounds_of(pattern):
    return [load(p) for p in sorted(glob.glob(pattern), key=lambda p: int(re.findall(r"\d+", p)[0]))]


def ratio(r, a, b, f):
    return f(r[a]["times"]) / f(r[b]["times"])


lines = []


def out(text=""):
    print(text)
    lines.append(text)


ops = {">=": operator.ge, "<=": operator.le, "<": operator.lt}


def row(name, value, op=None, goal=None, shown=None):
    if shown is None:
        shown = f"{value:,.2f}".rstrip("0").rstrip(".") if isinstance(value, float) else f"{value:,}"
    judged = f"{op} {goal:g}: {'met' if ops[op](value, goal) else 'missed'}" if op else ""
    out(f"| {name} | {shown} | {judged} |")


def spread(values, digits=2):
    m = statistics.median(values)
    return m, f"{m:.{digits}f} ({min(values):.{digits}f} to {max(values):.{digits}f})"


out(f"machine: {fig['machine']}; {datetime.date.today()}; {passes} passes of the mix"
    + (f"; before: {fig['before']}" if "before" in fig else ""))
out()
out("| measure | measured | goal |")
out("|---|---|---|")

# Batch, through a pipe.
batch = load("batch.json")
for name, command, goal in (("flushing", "plain-flushing", 6), ("buffered", "plain-buffered", 3)):
    med, low = ratio(batch, command, "fluid", statistics.median), ratio(batch, command, "fluid", min)
    row(f"batch: the plain loop, {name}, over fluid: medians (minimums)", med, ">=", goal,
        f"{med:.1f} ({low:.1f})")
pipe = rounds_of("pipe-*.json")
for other, goal in (("floor", 1.6), ("cat", None)):
    m, shown = spread([ratio(r, "fluid", other, min) for r in pipe])
    row(f"batch: fluid over {other}, least time over least time, median of {len(pipe)} rounds", m,
        "<=" if goal else None, goal, shown)
for name in ("fluid", "floor", "cat"):
    m, shown = spread([min(r[name]["times"]) * 1000 for r in pipe], 0)
    row(f"batch: {name}, least time, median of the rounds (ms)", m, shown=shown)
m, shown = spread([r["fluid-alone"]["user"] / passes * 1e9 for r in pipe], 0)
row("batch: fluid's user time per pass, to /dev/null, median of the rounds (ns)", m, shown=shown)

# CPU time, to /dev/null: each shape against before, and clang against g++.
shapes = rounds_of("shapes-*.json")
m, shown = spread([ratio(r, "clang-mix", "gxx-mix", min) for r in shapes])
row("time to /dev/null, the mix: the clang + libc++ build over g++'s, least over least", m, "<=", 1.15, shown)
names = {"one": "f and a both 1, the least a pass costs", "short": "short unsigned numbers (1234.5, 12)",
         "signed": "the same with a sign on each", "decimals": "one to six decimals",
         "long": "9 to 15 digits", "exponent": "with exponents (1.234e+02)"}
if "before" in fig:
    for key, name in names.items():
        m, shown = spread([ratio(r, f"fluid-{key}", f"before-{key}", min) for r in shapes])
        row(f"time to /dev/null, {name}: fluid over before, least over least", m, "<=", 1.02, shown)

# Instructions per pass: figures to compare versions by.
builds = [b for b in ("fluid", "before", "clang") if f"instructions-{b}-mix" in fig]
heads = {"fluid": "fluid", "before": "before", "clang": "clang + libc++"}
label = ", ".join(heads[b] for b in builds)
for key, name in [("mix", "the mix"), ("crlf", "the mix with CR LF line ends, as Windows writes them")] + list(
        names.items()):
    values = [number(f"instructions-{b}-{key}") for b in builds]
    row(f"instructions per pass (callgrind), {name}: {label}", values[0],
        shown=" / ".join(f"{v:,}" for v in values))
row("instructions per pass, the mix: the plain loop", number("instructions-plain-mix"))
row("instructions from start to exit on empty input: fluid (the plain loop)",
    number("start-instructions-fluid"),
    shown=f"{number('start-instructions-fluid'):,} ({number('start-instructions-plain'):,})")

# Start-up.
start = {}
for path in glob.glob("start-*.json"):
    for command, r in load(path).items():
        start.setdefault(command, []).extend(r["times"])
start = {c: statistics.median(t) * 1000 for c, t in start.items()}
row("time from start to exit on empty input: fluid (ms)", start["fluid"], "<=", round(start["plain"], 2),
    f"{start['fluid']:.2f}")
row("the same: the plain loop (ms)", start["plain"], shown=f"{start['plain']:.2f}")

# Sizes and memory.
for key, name in (("gxx", "g++"), ("before", "before, g++"), ("libcxx", "clang + libc++"),
                  ("windows", "Windows"), ("web", "the web page")):
    if f"size-{key}" in fig:
        row(f"size, {name} (bytes)", number(f"size-{key}"))
tables = 0
for line in open("symbols.txt"):
    parts = line.split(maxsplit=3)
    if len(parts) == 4 and parts[2] in "rRuV" and int(parts[1], 16) >= 16 and re.match(
            r"(\(anonymous namespace\)::|fast_path::)?k[A-Z]", parts[3]):
        tables += int(parts[1], 16)
row("lookup tables of the g++ build (bytes)", tables, "<=", 4096)
row("peak memory of fluid, batch (MiB)", number("rss") / 1024, "<", 4, f"{number('rss') / 1024:.1f}")
row("peak memory of fluid, one answer of 1 GiB (MiB)", number("rss-word") / 1024, "<", 4,
    f"{number('rss-word') / 1024:.1f}")

if os.path.exists("wine.json"):
    w = load("wine.json")
    for name, command in (("flushing", "plain-flushing"), ("buffered", "plain-buffered")):
        med, low = ratio(w, command, "fluid", statistics.median), ratio(w, command, "fluid", min)
        row(f"Windows build under wine: the plain loop, {name}, over fluid.exe: medians (minimums)", med,
            shown=f"{med:.1f} ({low:.1f})")

# The web page.
page = json.load(open("page.json"))
row("web page: size (KB)", page["bytes"] / 1024, "<=", 64, f"{page['bytes'] / 1024:.1f}")
t = page["first_prompt_ms"]
row("web page: first prompt after loading began, median of 20 loads (ms)", statistics.median(t), "<=", 200,
    f"{statistics.median(t):.0f} ({min(t):.0f} to {max(t):.0f})")
t = page["ready_ms"]
row("web page: the program waiting at it, median of 20 loads (ms)", statistics.median(t),
    shown=f"{statistics.median(t):.0f} ({min(t):.0f} to {max(t):.0f})")
p = page["pass_ms"]
early, late = statistics.mean(p[10:110]), statistics.mean(p[-100:])
row(f"web page: a typed pass, the last 100 of {len(p):,} over passes 10 to 110 (mean ms)", late / early,
    "<=", 1.2, f"{late / early:.2f} ({early:.0f} ms, {late:.0f} ms)")
g = page["growth"]
row(f"web page: the renderers' memory over its last {len(p) - 100:,} passes, a pass (KB)",
    g["bytes_a_pass"] / 1024, "<=", 5, f"{g['bytes_a_pass'] / 1024:.1f} ({g['nodes_a_pass']:.0f} DOM nodes a pass)")
if g.get("blink_live_a_pass") is not None:
    row("web page: the same, Blink's live objects (the DOM, its style and layout), a pass (KB)",
        g["blink_live_a_pass"] / 1024, shown=f"{g['blink_live_a_pass'] / 1024:.1f}")
paste = page["paste"]
row("web page: a paste of 10,000 passes, results shown", paste["results"], ">=", 10000)
row("web page: the same, longest frame (ms)", paste["longest_frame_ms"], "<=", 200,
    f"{paste['longest_frame_ms']:.0f}")
row("web page: the same, until the last result shows (s)", paste["ms"] / 1000, shown=f"{paste['ms'] / 1000:.1f}")
e = page["echo_ms"]
row("web page: a keystroke's echo, 2,000 passes shown, slowest of 30 (ms)", max(e), "<", 50,
    f"{max(e):.0f} (median {statistics.median(e):.0f})")
scores = [json.load(open(p))["categories"] for p in sorted(glob.glob("lighthouse-*.json"))]
if scores:
    for key, goal in (("performance", 98), ("accessibility", 100)):
        got = [round(s[key]["score"] * 100) for s in scores]
        row(f"web page: Lighthouse mobile {key}, {len(got)} runs", min(got), ">=", goal, " ".join(map(str, got)))

text = open(readme).read()
begin, end = "<!-- bench/run writes what follows -->\n", "<!-- bench/run wrote what is above -->"
if begin in text and end in text:
    head, rest = text.split(begin, 1)
    open(readme, "w").write(head + begin + "\n".join(lines) + "\n" + end + rest.split(end, 1)[1])
