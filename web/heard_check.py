#!/usr/bin/env python3
"""Checks what a screen reader said over the worked dialogue on the page
(answers 10, 4, n, 1, 3, y, then a key), from the transcript.json that the
screen-reader harness writes, in Chromium or Firefox:

- in order: the banner's lines, then each question as the name of its
  field, each result and "Result of fluid" before the next question, and
  "Press a key to end fluid." at the end;
- once each: every banner line, result, question (twice each, as the
  dialogue asks it twice) and "Press a key";
- no field said again with its answer in it ("input f = 10");
- no answer left to browse mode (where the keys typed would be the screen
  reader's commands).

What is said is compared with its blanks collapsed: Chromium says a field
named "input f = " as "input f =  entry", Firefox as "input f = entry".

  web/heard_check.py RUN_DIR/transcript.json
"""
import json
import os
import re
import sys

TEXTS = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                    "texts.json")))


def plain(text):
    return " ".join(text.split())


BANNER = [plain(line) for line in TEXTS["banner"].splitlines()]
F, A = plain(TEXTS["promptF"]), plain(TEXTS["promptA"])
RESULT, QUESTION = [plain(line) for line in TEXTS["exitQuestion"].strip("\n").split("\n")]
OUT = plain(TEXTS["output"])
KEY = "Press a key to end fluid."
IN_ORDER = BANNER + [F, A, OUT + " 2.50", RESULT, QUESTION, F, A, OUT + " 0.33", RESULT, QUESTION, KEY]
ONCE = {line: 1 for line in BANNER}
ONCE.update({F: 2, A: 2, QUESTION: 2, RESULT: 2, OUT + " 2.50": 1, OUT + " 0.33": 1, KEY: 1})
ANSWERED = {F: ["10", "1"], A: ["4", "3"], QUESTION: ["n", "y"]}


def problems_in(run):
    keys = [e["t"] for e in run["events"] if e["kind"] == "key"]
    said = [s for s in run["speech"] if not s["echo"]]
    heard = " | ".join(plain(s["text"]) for s in said)
    problems = []
    at = 0
    for text in IN_ORDER:
        found = heard.find(text, at)
        if found < 0:
            problems.append("not heard, in order: " + repr(text) +
                            (" (heard before: the order is wrong)" if text in heard[:at] else ""))
            break
        at = found + len(text)
    for text, times in ONCE.items():
        count = heard.count(text)
        if count != times:
            problems.append(f"{text!r} heard {count} times, not {times}")
    for question, answers in ANSWERED.items():
        for answer in answers:
            if re.search(re.escape(question) + r" " + re.escape(answer) + r"\b", heard):
                problems.append(f"the field answered said again: {question + ' ' + answer!r}")
    for s in said:
        if keys and keys[0] <= s["t"] < keys[-1] and "Browse mode" in s["text"]:
            problems.append(f"browse mode while answering, at {s['t'] - keys[0]:.1f} s")
    if problems:
        problems.append("heard: " + heard)
    return problems


def main(path):
    problems = problems_in(json.load(open(path)))
    for p in problems:
        print("heard: " + p, file=sys.stderr)
    if problems:
        return 1
    print("heard: the banner, then each question once as its field's name, each result before the "
          "next question, the key wait once, no field said again")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
