#!/usr/bin/env python3
"""Checks what a screen reader said over the worked dialogue on the page
(answers 10, 4, n, 1, 3, y, then a key), from the transcript.json that the
screen-reader harness writes: each question heard as the name of its field,
each result before the next question, "Press a key" once, and no answer left
to browse mode (where the keys typed would be the screen reader's commands).

  web/heard_check.py RUN_DIR/transcript.json
"""
import json
import os
import sys

TEXTS = json.load(open(os.path.join(os.path.dirname(__file__), "..", "tests", "texts.json")))
QUESTIONS = [TEXTS["promptF"] + " entry", TEXTS["promptA"] + " entry",
             TEXTS["exitQuestion"].split("\n")[-1] + " entry"]
EXPECTED = [
    QUESTIONS[0], QUESTIONS[1], TEXTS["output"] + "2.50", QUESTIONS[2],
    QUESTIONS[0], QUESTIONS[1], TEXTS["output"] + "0.33", QUESTIONS[2],
    "Press a key to end fluid.",
]


def main(path):
    run = json.load(open(path))
    keys = [e["t"] for e in run["events"] if e["kind"] == "key"]
    said = [s for s in run["speech"] if not s["echo"]]
    problems = []
    at = 0
    for s in said:
        if at < len(EXPECTED) and EXPECTED[at] in s["text"]:
            at += 1
    if at < len(EXPECTED):
        problems.append("not heard, in order: " + repr(EXPECTED[at]))
    pressed = sum("Press a key" in s["text"] for s in said)
    if pressed != 1:
        problems.append(f'"Press a key" heard {pressed} times')
    for s in said:
        if keys and keys[0] <= s["t"] < keys[-1] and "Browse mode" in s["text"]:
            problems.append(f"browse mode while answering, at {s['t'] - keys[0]:.1f} s")
    for p in problems:
        print("heard: " + p, file=sys.stderr)
    if problems:
        print("heard: " + " | ".join(s["text"] for s in said), file=sys.stderr)
        return 1
    print("heard: each question as its field's name, each result, the key wait once")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
