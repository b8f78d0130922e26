#!/usr/bin/python3
"""The Python side of the example: encode the example stream, decode it with
the example dictionary, and show what a consumer receives.

Usage: round_trip.py [EXAMPLES_DIR]   (run with the built module on PYTHONPATH)
"""

import json
import os
import sys

import qjt

os.chdir(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))

# The five lines of the README.
records = [json.loads(line) for line in open("stream.jsonl")]   # the tool's JSON Lines
message = qjt.encode(records)[0]                                 # one message per EndTransaction
dictionary = qjt.Dictionary.load("dictionary.json")
calls, report = qjt.decode(message, dictionary)                  # dicts, and the decode report
print(report, *calls, sep="\n")

print(f"\n{len(message)} bytes, plain text {qjt.unscramble(message)[:40]!r}...")
damaged = qjt.scramble(qjt.unscramble(message)[:-30] + b"}")   # cut inside the last object
print("a damaged copy:", qjt.decode(damaged, dictionary)[1])


class Objects(qjt.Consumer):
    """A consumer object: only the calls it overrides reach it."""

    def on_add_object(self, uid):
        print("added", uid)

    def on_modify_object(self, uid):
        print("modified", uid)


qjt.decode(message, dictionary, consumer=Objects())
