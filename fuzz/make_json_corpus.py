#!/usr/bin/env python3
"""Writes the JSON fuzz target's seed corpus (fuzz/json/corpus) from the
examples and the JSON tests. The target reads an input's first line as a
dictionary, its second as a filter and all of it as a stream, so the
example's files are joined that way, each document on one line; every raw
string of the JSON tests is a seed of its own (a document on one line). Run by hand when the formats
grow: python3 fuzz/make_json_corpus.py"""
import hashlib
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "json" / "corpus"


def one_line(path):
    return json.dumps(json.loads(path.read_text()), separators=(",", ":"))


def main():
    seeds = {}
    dictionary = one_line(ROOT / "examples" / "dictionary.json")
    filter_ = one_line(ROOT / "examples" / "filter.json")
    stream = (ROOT / "examples" / "stream.jsonl").read_text()
    seeds["example-stream"] = stream
    seeds["example-dictionary-stream"] = dictionary + "\n\n" + stream
    seeds["example-dictionary-filter-stream"] = dictionary + "\n" + filter_ + "\n" + stream
    seeds["example-latin1-text"] = stream.replace("Main feed", "Caf\\u00e9 \\u00ff\\u0001")
    raw = re.compile(r'R"\((.*?)\)"', re.S)
    for test in ("json_stream_test.cpp", "json_dictionary_test.cpp", "tool_test.cpp"):
        for i, text in enumerate(raw.findall((ROOT / "tests" / test).read_text())):
            try:  # a document goes on one line, where the loaders read it
                text = json.dumps(json.loads(text), separators=(",", ":"))
            except ValueError:
                pass
            seeds["test-%s-%02d" % (test.split("_test")[0], i)] = text
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()
    seen = set()
    for name, text in sorted(seeds.items()):
        digest = hashlib.sha1(text.encode()).hexdigest()
        if digest not in seen:
            seen.add(digest)
            (OUT / name).write_text(text)
    print("%d seeds in %s" % (len(seen), OUT))


if __name__ == "__main__":
    main()
