"""Frames from Python: the layout, the reader on sound, damaged and cut input in pieces, and
read_messages on framed and NUL-ended files alike."""

import json
import os
import random
import subprocess

import pytest

import qjt
from conftest import DICTIONARY_JSON, STREAM

TOOL = os.environ.get("QJT_TOOL")


def messages():
    """Three real messages of different lengths."""
    return qjt.encode(STREAM + STREAM[:1] + [{"call": "EndTransaction"}] + STREAM)


def framed_file(items, first=0):
    return b"".join(qjt.frame(m, sequence=first + i) for i, m in enumerate(items))


def read(data, piece=None, **options):
    reader = qjt.FrameReader(**options)
    found = []
    step = piece or max(len(data), 1)
    for at in range(0, len(data), step):
        found += reader.feed(data[at:at + step])
    return found + reader.finish(), reader


def test_frame_layout_is_the_documented_one():
    assert qjt.frame(b"C{e+{}}", 5) == bytes.fromhex(
        "bc 51 01 00 07 00 00 00 05 00 00 00 00 00 00 00 43 7b 65 2b 7b 7d 7d 88 50 14 94")
    with_schema = qjt.frame(b"", sequence=2**64 - 1, schema=0x0807060504030201)
    assert with_schema[:24] == bytes.fromhex("bc 51 01 01 00 00 00 00") + b"\xff" * 8 + bytes(range(1, 9))
    (frame,), reader = read(with_schema)
    assert (frame.message, frame.sequence, frame.schema, frame.offset) == (b"", 2**64 - 1, 0x0807060504030201, 0)
    assert reader.sound
    with pytest.raises(TypeError):
        qjt.frame(b"x", sequence=-1)


@pytest.mark.parametrize("piece", [None, 1, 7, 100])
def test_a_damaged_frame_costs_only_itself_and_a_cut_is_a_torn_tail(piece):
    ms = messages()
    data = bytearray(framed_file(ms))
    starts = [0]
    for m in ms:
        starts.append(starts[-1] + len(m) + 20)
    data[starts[1] + 18] ^= 0x08  # a byte of the middle message
    cut = bytes(data) + framed_file(ms[:1], first=3)[:25]
    found, reader = read(cut, piece)
    assert [str(f) if isinstance(f, qjt.FrameProblem) else f.sequence for f in found] == [
        0,
        f"byte {starts[1]}: damaged frame (its check fails), {starts[2] - starts[1]} bytes skipped",
        f"byte {starts[2]}: sequence 2 where 1 was expected (1 missing)",
        2,
        f"byte {starts[3]}: torn tail: the input ends inside a frame, 25 bytes left",
    ]
    assert [f.kind for f in found if isinstance(f, qjt.FrameProblem)] == ["damaged", "sequence_gap", "torn_tail"]
    assert [f.message for f in found if isinstance(f, qjt.Frame)] == [ms[0], ms[2]]
    assert not reader.sound
    assert reader.counts == {"bytes": len(cut), "messages": 2, "message_bytes": len(ms[0]) + len(ms[2]),
                             "damaged": 1, "skipped_bytes": starts[2] - starts[1], "not_frame": 0,
                             "torn_tail": 1, "gaps": 1, "repeats": 0}
    # What is handed out decodes as the message itself does.
    dictionary = qjt.Dictionary.from_json(DICTIONARY_JSON)
    assert qjt.decode(found[0].message, dictionary)[0] == qjt.decode(ms[0], dictionary)[0]


def test_every_single_bit_flip_is_found():
    ms = messages()[:2]
    data = framed_file(ms)
    rng = random.Random(5)
    for _ in range(200):
        at = rng.randrange(len(data))
        flipped = bytearray(data)
        flipped[at] ^= 1 << rng.randrange(8)
        found, reader = read(bytes(flipped), rng.randrange(1, 64))
        assert not reader.sound, at
        hit = 0 if at < len(ms[0]) + 20 else 1
        assert [f.message for f in found if isinstance(f, qjt.Frame)] == [ms[1 - hit]], at


def test_the_limit_and_misuse():
    big = qjt.frame(b"x" * 100) + qjt.frame(b"C{e+{}}", 1)
    found, _ = read(big, 3, max_message=10)
    assert [f.kind if isinstance(f, qjt.FrameProblem) else f.message for f in found] == ["too_long", b"C{e+{}}"]
    reader = qjt.FrameReader()
    reader.finish()
    with pytest.raises(ValueError, match="feed after finish"):
        reader.feed(b"")
    with pytest.raises(ValueError, match="finish called twice"):
        reader.finish()


def test_read_messages_takes_framed_and_bare_files_alike(tmp_path):
    ms = messages()
    framed = tmp_path / "framed.qjt"
    framed.write_bytes(framed_file(ms))
    bare = tmp_path / "bare.qjt"
    bare.write_bytes(b"".join(m + b"\0" for m in ms) + b"\0")  # an empty message is skipped
    assert list(qjt.read_messages(str(framed))) == ms
    assert list(qjt.read_messages(str(bare))) == ms
    empty = tmp_path / "empty"
    empty.write_bytes(b"")
    assert list(qjt.read_messages(str(empty))) == []

    damaged = bytearray(framed.read_bytes())
    damaged[len(ms[0]) + 20 + 17] ^= 0x40
    (tmp_path / "damaged.qjt").write_bytes(bytes(damaged))
    path = str(tmp_path / "damaged.qjt")
    reading = qjt.read_messages(path)
    assert next(reading) == ms[0]
    with pytest.raises(ValueError, match=r"damaged.qjt: byte %d: damaged frame" % (len(ms[0]) + 20)):
        next(reading)
    problems = []
    assert list(qjt.read_messages(path, problems=problems)) == [ms[0], ms[2]]
    assert [p.kind for p in problems] == ["damaged", "sequence_gap"]
    problems = []
    assert list(qjt.read_messages(str(framed), problems=problems, max_message=len(ms[1]))) == [ms[1]]
    assert [p.kind for p in problems] == ["too_long", "too_long"]
    with pytest.raises(ValueError, match="cannot be opened"):
        qjt.read_messages(str(tmp_path / "missing"))


@pytest.mark.skipif(not TOOL, reason="the qjt tool is not built (needs CLI11)")
def test_read_messages_reads_what_the_tool_writes(tmp_path):
    stream = tmp_path / "stream.jsonl"
    stream.write_text("".join(json.dumps(r) + "\n" for r in STREAM * 2))
    for form in ([], ["--bare"]):
        out = tmp_path / "out.qjt"
        subprocess.run([TOOL, "encode", *form, str(stream), "-o", str(out)], check=True)
        assert [qjt.unscramble(m) for m in qjt.read_messages(str(out))] == qjt.encode(STREAM * 2, plain=True)
