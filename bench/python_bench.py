#!/usr/bin/python3
"""Times the Python module against json and msgpack on the benchmark corpus.

Usage: python_bench.py CORPUS_DIR [--repeat N] [--gc]

CORPUS_DIR holds corpus.msg and corpus_dictionary.json (qjt_corpus_files
writes them). The peers get the same calls: decoding is qjt.decode into
dicts against json.loads on each line of the calls as JSON Lines and
msgpack.unpackb on the calls packed as one msgpack array; encoding is
qjt.encode from the producer's dicts against json.dumps of each and
msgpack.packb of all. json on one array of all the calls is shown beside. Each figure is the best of N runs with the cyclic
garbage collector off during the run, as timeit does, so that no figure
carries a collection that another run's allocations caused; --gc leaves it
on, as a program would have it.
"""

import argparse
import gc
import json
import os
import sys
import time

import msgpack

import qjt


def best(repeat, run, collector=False):
    times = []
    for _ in range(repeat):
        gc.collect()
        if not collector:
            gc.disable()
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
        gc.enable()
        del result
    return min(times)


def producer_records(calls):
    """The producer's records for decoded calls: the same values under the producer's names."""
    records = []
    for call in calls:
        record = dict(call, call=call["call"][2:])
        if record["call"] == "EndTransaction":
            del record["clientProduct"]
        records.append(record)
    return records


class OneMethod:
    """A consumer that takes one call and lets the decoder skip the others."""

    def __init__(self):
        self.objects = 0

    def on_add_object(self, uid):
        self.objects += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus_dir")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--gc", action="store_true", help="leave the garbage collector on while timing")
    args = parser.parse_args()
    repeat = args.repeat

    def timed(run):
        return best(repeat, run, args.gc)

    dictionary = qjt.Dictionary.load(os.path.join(args.corpus_dir, "corpus_dictionary.json"))
    with open(os.path.join(args.corpus_dir, "corpus.msg"), "rb") as f:
        message = f.read()

    calls, report = qjt.decode(message, dictionary)
    assert report.ok, str(report)
    records = producer_records(calls)
    assert qjt.unscramble(qjt.encode(records)[0]) == qjt.unscramble(message), "the records do not re-encode"
    lines = [json.dumps(c, separators=(",", ":")) for c in calls]
    packed_calls = msgpack.packb(calls)
    assert msgpack.unpackb(packed_calls) == calls
    n = len(calls)

    figures = {}
    figures["qjt.decode into dicts"] = timed(lambda: qjt.decode(message, dictionary))
    figures["json.loads per JSON line"] = timed(lambda: [json.loads(line) for line in lines])
    figures["msgpack.unpackb"] = timed(lambda: msgpack.unpackb(packed_calls))
    document = "[" + ",".join(lines) + "]"
    figures["json.loads, one array"] = timed(lambda: json.loads(document))
    figures["qjt.decode, consumer object"] = timed(lambda: qjt.decode(message, dictionary, consumer=OneMethod()))
    figures["qjt.decode_report (no GIL)"] = timed(lambda: qjt.decode_report(message, dictionary))
    figures["qjt.encode from dicts"] = timed(lambda: qjt.encode(records))
    figures["json.dumps per record"] = timed(lambda: [json.dumps(r) for r in records])
    figures["msgpack.packb"] = timed(lambda: msgpack.packb(records))
    figures["json.dumps, one array"] = timed(lambda: json.dumps(records))

    print(f"Python {sys.version.split()[0]}, {n:,} calls, message {len(message):,} bytes, "
          f"JSON Lines {sum(map(len, lines)) + n:,} bytes, msgpack {len(packed_calls):,} bytes; "
          f"best of {args.repeat}, garbage collector {'on' if args.gc else 'off'}")
    print(f"{'measure':34} {'seconds':>8} {'ns/call':>8}")
    for name, seconds in figures.items():
        print(f"{name:34} {seconds:8.3f} {seconds / n * 1e9:8.0f}")

    def target(name, ours, peer, limit):
        ratio = figures[ours] / figures[peer]
        verdict = "met" if ratio <= limit else "missed"
        print(f"{name:34} {ratio:5.2f}x {peer} (target <= {limit:g}x: {verdict})")
        return ratio <= limit

    print()
    met = [target("decode / json.loads", "qjt.decode into dicts", "json.loads per JSON line", 1),
           target("decode / msgpack.unpackb", "qjt.decode into dicts", "msgpack.unpackb", 2),
           target("encode / json.dumps", "qjt.encode from dicts", "json.dumps per record", 1),
           target("encode / msgpack.packb", "qjt.encode from dicts", "msgpack.packb", 2)]
    return 0 if all(met) else 1


if __name__ == "__main__":
    sys.exit(main())
