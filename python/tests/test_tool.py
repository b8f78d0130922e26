"""The module and the qjt tool agree: the same streams give the same messages, calls and traces."""

import json
import os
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


@pytest.fixture(params=[example_stream, own_stream], ids=["examples", "every-call"])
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
    scrambled = tool("encode", stream).rstrip(b"\0")
    assert qjt.unscramble(scrambled) == qjt.encode(records, plain=True)[0]


def test_decode_gives_the_tools_calls(case, tmp_path):
    records, stream, dictionary_path = case
    message = tmp_path / "message"
    message.write_bytes(tool("encode", stream))
    lines = [json.loads(l) for l in tool("decode", str(message), "--dictionary", dictionary_path,
                                         "--format", "jsonl").splitlines()]
    assert lines[-1] == {"result": 0}
    calls, report = qjt.decode(message.read_bytes().rstrip(b"\0"), qjt.Dictionary.load(dictionary_path))
    assert report.ok and calls == lines[:-1]


def test_trace_and_plain_round_trip_match_the_tool(case, tmp_path):
    records, stream, _ = case
    assert qjt.trace(records) == tool("trace", stream).decode()
    message = tmp_path / "message"
    message.write_bytes(tool("encode", stream))
    plain = tool("unscramble", str(message))
    assert plain.rstrip(b"\0") == qjt.unscramble(message.read_bytes().rstrip(b"\0"))
