"""The module and the qjt tool agree: the same streams give the same messages, calls and traces."""

import json
import os
import random
import subprocess

import pytest

import qjt
from conftest import DICTIONARY_JSON, STREAM

TOOL = os.environ.get("QJT_TOOL")
EXAMPLES = os.path.join(os.environ.get("QJT_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                        "examples")

pytestmark = pytest.mark.skipif(not TOOL, reason="the qjt tool is not built (needs CLI11)")


def tool(*args, stdin=None):
    done = subprocess.run([TOOL, *args], input=stdin, capture_output=True, check=False)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout


def example_stream():
    with open(os.path.join(EXAMPLES, "stream.jsonl")) as f:
        return open(os.path.join(EXAMPLES, "dictionary.json")).read(), [json.loads(l) for l in f if l.strip()]


def own_stream():
    return DICTIONARY_JSON, STREAM


def random_stream(seed=16, objects=300):
    """Objects with values drawn over each setter's whole range, texts of any character."""
    rng = random.Random(seed)
    ranges = {"Char": 2**7, "Short": 2**15, "Long": 2**31, "Measure": 2**31, "Angle": 2**31}
    numbers = {"SetAttributeChar": 1001, "SetAttributeShort": 1002, "SetAttributeLong": 1003,
               "SetAttributeMeasure": 1009, "SetAttributeAngle": 1011}
    records = [{"call": "StartTransaction", "clientProduct": rng.randrange(65536)},
               {"call": "StartCommand", "clientProduct": rng.randrange(-2**15, 2**15),
                "clientId": rng.randrange(65536)}]
    for _ in range(objects):
        records.append({"call": rng.choice(["AddObject", "ModifyObject"]), "uid": [1000, rng.randrange(2**64)]})
        for call, attribute in numbers.items():
            half = ranges[call[len("SetAttribute"):]]
            records.append({"call": call, "attribute": attribute, "value": rng.randrange(-half, half)})
        records.append({"call": "SetAttributeDouble", "attribute": 1004,
                        "value": rng.choice([rng.uniform(-1e300, 1e300), rng.random(), -0.0, 5e-324])})
        records.append({"call": "SetAttributeString", "attribute": 1000,
                        "value": "".join(chr(rng.choice([rng.randrange(1, 0x80), rng.randrange(0x80, 0xD800),
                                                         rng.randrange(0xE000, 0x110000)]))
                                         for _ in range(rng.randrange(12)))})
        records.append({"call": "SetAttributePoint", "attribute": 1005,
                        "value": [rng.randrange(-2**31, 2**31), rng.randrange(-2**31, 2**31)]})
        records.append({"call": "SetAttributeBool", "attribute": 1008, "value": rng.random() < 0.5})
        records.append({"call": "EndObjectUpdate"})
    records += [{"call": "EndCommand"}, {"call": "EndTransaction"}]
    return DICTIONARY_JSON, records


@pytest.fixture(params=[example_stream, own_stream, random_stream], ids=["examples", "every-call", "random"])
def case(request, tmp_path):
    dictionary_text, records = request.param()
    stream = tmp_path / "stream.jsonl"
    stream.write_text("".join(json.dumps(r) + "\n" for r in records))
    dictionary = tmp_path / "dictionary.json"
    dictionary.write_text(dictionary_text)
    return records, str(stream), str(dictionary)


def test_encode_gives_the_tools_bytes(case):
    records, stream, _ = case
    # The tool ends every message with a NUL; plain texts are the same bytes.
    assert tool("encode", "--plain", stream) == b"".join(m + b"\0" for m in qjt.encode(records, plain=True))
    scrambled = tool("encode", "--bare", stream).rstrip(b"\0")
    assert qjt.unscramble(scrambled) == qjt.encode(records, plain=True)[0]
    # With the same keys, the scrambled bytes are the same too.
    assert tool("encode", "--bare", "--keys", "1,2,3", stream) == \
        b"".join(m + b"\0" for m in qjt.encode(records, keys=(1, 2, 3)))


def test_decode_gives_the_tools_calls(case, tmp_path):
    records, stream, dictionary_path = case
    message = tmp_path / "message"
    message.write_bytes(tool("encode", "--bare", stream))
    lines = [json.loads(l) for l in tool("decode", str(message), "--dictionary", dictionary_path,
                                         "--format", "jsonl").splitlines()]
    assert lines[-1]["result"] == 0 and lines[-1]["calls"] == len(lines) - 1
    calls, report = qjt.decode(message.read_bytes().rstrip(b"\0"), qjt.Dictionary.load(dictionary_path))
    assert report.ok and calls == lines[:-1]


def test_trace_and_plain_round_trip_match_the_tool(case, tmp_path):
    records, stream, _ = case
    assert qjt.trace(records) == tool("trace", stream).decode()
    message = tmp_path / "message"
    message.write_bytes(tool("encode", "--bare", stream))
    plain = tool("unscramble", str(message))
    assert plain.rstrip(b"\0") == qjt.unscramble(message.read_bytes().rstrip(b"\0"))
