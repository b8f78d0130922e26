"""Encoding from records: the Encoder, encode(), trace(), scramble() and unscramble()."""

import json
import os
import re
import threading

import pytest

import qjt

STREAM = [
    {"call": "StartTransaction", "clientProduct": 7},
    {"call": "StartCommand", "clientProduct": 2, "clientId": 300},
    {"call": "AddObject", "uid": [1003, 5000]},
    {"call": "SetAttributeLong", "attribute": 1002, "value": -5},
    {"call": "SetAttributeString", "attribute": 1003, "value": "h\u00e9llo"},
    {"call": "AddGeometry", "geometry": {"type": "path", "layer": 3, "width": 10,
                                         "outline": [[0, 0], [100, 0, 50, 0, 50]], "holes": []}},
    {"call": "EndObjectUpdate"},
    {"call": "EndCommand"},
    {"call": "EndTransaction"},
]


def test_one_message_per_end_transaction_and_methods_match_records():
    messages = qjt.encode(STREAM + STREAM, plain=True)
    assert len(messages) == 2 and messages[0] == messages[1]
    assert messages[0].startswith(b"C{") and messages[0].endswith(b"}")

    with qjt.Encoder(plain=True) as encoder:
        encoder.start_transaction(7)
        encoder.start_command(2, 300)
        encoder.add_object((1003, 5000))
        encoder.set_attribute_long(1002, -5)
        encoder.set_attribute_string(1003, "h\u00e9llo")
        encoder.call(STREAM[5])
        encoder.end_object_update()
        encoder.end_command()
        encoder.end_transaction()
        assert encoder.finish() == messages[0]


def test_scrambled_message_unscrambles_to_the_plain_one():
    plain = qjt.encode(STREAM, plain=True)[0]
    scrambled = qjt.encode(STREAM)[0]
    assert scrambled != plain and len(scrambled) == len(plain) and b"\0" not in scrambled
    assert qjt.unscramble(scrambled) == plain
    assert qjt.unscramble(qjt.scramble(plain)) == plain
    table = [(i * 7 + 3) % 256 for i in range(256)]
    other = qjt.encode(STREAM, table=table)[0]
    assert qjt.unscramble(other, table=table) == plain
    # Unscrambling with the default table is not checked to differ: a short
    # message uses a table entry or two, which may equal the default's.


def test_texts_as_utf8_latin1_or_bytes():
    def message(value, texts):
        return qjt.encode([STREAM[0], {"call": "AddObject", "uid": [1, 1]},
                           {"call": "SetAttributeString", "attribute": 1, "value": value},
                           {"call": "EndObjectUpdate"}, {"call": "EndTransaction"}], plain=True, texts=texts)[0]

    assert message("\u00e9", "utf-8") == message(b"\xc3\xa9", "utf-8")
    assert message("\u00e9", "latin1") == message(b"\xe9", "utf-8")
    # A text ends at its first NUL: one holding a NUL is refused, not cut.
    for value, texts in [("\u00e9\0b", "utf-8"), ("\u00e9\0b", "latin1"), (b"\xe9\0b", "utf-8")]:
        with pytest.raises(ValueError, match=r"record 2 \(SetAttributeString\): field 'value' holds a NUL "
                                             r"at position 1, where a text would end"):
            message(value, texts)
    with pytest.raises(ValueError, match=r"record 2 \(SetAttributeString\): field 'value' holds a "
                                         r"character above U\+00FF at position 1"):
        message("a\u20acb", "latin1")
    with pytest.raises(ValueError, match="texts must be"):
        message("a", "ascii")
    with pytest.raises(ValueError, match="texts='bytes' is for decoding"):
        message("a", "bytes")


@pytest.mark.parametrize("record, message", [
    (5, r"record 1 \(\?\) is not a dict but 5"),
    ({"uid": [1, 2]}, r"record 1 \(\?\): field 'call' is missing"),
    ({"call": "OnAddObject", "uid": [1, 2]}, r"field 'call' 'OnAddObject' is not a producer call"),
    ({"call": "AddObject"}, r"record 1 \(AddObject\): field 'uid' is missing"),
    ({"call": "AddObject", "uid": [1, 2], "uuid": 3}, r"has the field 'uuid', which AddObject does not take"),
    ({"call": "AddObject", "uid": [1]}, r"field 'uid' must be \[type, id\], not \[1\]"),
    ({"call": "AddObject", "uid": [40000, 1]}, r"field 'uid.type' 40000 is outside short's range"),
    ({"call": "AddObject", "uid": [1, -1]}, r"field 'uid.id' -1 is outside unsigned 64-bit's range"),
    ({"call": "AddObject", "uid": [1, 2**64]}, r"field 'uid.id' 18446744073709551616 is outside"),
    ({"call": "SetAttributeChar", "attribute": 1, "value": 128}, r"'value' 128 is outside char's range -128..127"),
    ({"call": "SetAttributeLong", "attribute": 1, "value": 2**31}, r"'value' 2147483648 is outside long's"),
    ({"call": "SetAttributeLong", "attribute": 1, "value": 1.0}, r"'value' must be an integer, not 1.0"),
    ({"call": "SetAttributeLong", "attribute": 1, "value": True}, r"'value' must be an integer, not True"),
    ({"call": "SetAttributeShort", "attribute": 32768, "value": 1}, r"'attribute' 32768 is outside short's"),
    ({"call": "SetAttributeDouble", "attribute": 1, "value": "1"}, r"'value' must be a number, not '1'"),
    ({"call": "SetAttributeBool", "attribute": 1, "value": 1}, r"'value' must be True or False, not 1"),
    ({"call": "SetAttributePoint", "attribute": 1, "value": [1, 2, 3]}, r"'value' must be \[x, y\]"),
    ({"call": "SetAttributeString", "attribute": 1, "value": 3}, r"'value' must be a str or bytes, not int"),
    ({"call": "StartCommand", "clientProduct": 1, "clientId": 65536}, r"'clientId' 65536 is outside unsigned short"),
    ({"call": "AddGeometry", "geometry": {"type": "round"}}, r"'geometry.type' must be \"path\", \"closed\""),
    ({"call": "AddGeometry", "geometry": {"type": "path", "outline": [[0, 0], [1]]}},
     r"field 'geometry.outline\[1\]' must be \[x, y\] or \[x, y, centreX, centreY, radius\]"),
    ({"call": "AddGeometry", "geometry": {"type": "path", "holes": [[[0, 0]]]}}, r"'geometry.holes' need an outline"),
    ({"call": "AddGeometry", "geometry": {"type": "path", "outlines": []}},
     r"field 'geometry' has the key 'outlines', which a geometry does not take"),
    ({"call": "AddGeometry", "geometry": {"type": "filled", "layer": 2**40}}, r"'geometry.layer' 1099511627776"),
])
def test_bad_record_names_its_index_and_field(record, message):
    with pytest.raises(ValueError, match=message):
        qjt.encode([STREAM[0], record])


def test_records_that_end_inside_a_transaction_are_refused():
    with pytest.raises(ValueError, match=r"the stream ends inside the transaction begun at record 9 "
                                         r"\(EndTransaction missing\)"):
        qjt.encode(STREAM + STREAM[:3])


def test_bad_record_makes_no_call():
    with qjt.Encoder(plain=True) as encoder:
        encoder.start_transaction(7)
        with pytest.raises(ValueError):
            encoder.call({"call": "AddObject", "uid": [1, 2], "extra": 0})
        encoder.end_transaction()
        assert encoder.finish() == qjt.encode([STREAM[0], STREAM[-1]], plain=True)[0]


def test_finish_gives_exactly_one_message():
    with qjt.Encoder() as encoder:
        with pytest.raises(ValueError, match="no transaction was ended"):
            encoder.finish()
        for record in STREAM + STREAM:
            encoder.call(record)
        with pytest.raises(ValueError, match="2 transactions were ended"):
            encoder.finish()
    with pytest.raises(ValueError, match="closed"):
        encoder.call(STREAM[0])


def test_trace_lists_the_calls():
    trace = qjt.trace(STREAM)
    assert trace.startswith("Transaction {")
    assert "long(1002)=-5;" in trace and "string(1003)=h\u00e9llo;" in trace
    assert trace.rstrip().endswith("} // Transaction")


def test_scramble_refuses_nul_and_passes_short_texts():
    assert qjt.scramble(b"C{") == b"C{"
    assert qjt.unscramble(b"") == b""
    with pytest.raises(ValueError, match="NUL"):
        qjt.unscramble(b"C{\0}")
    plain = qjt.encode(STREAM, plain=True)[0]
    assert qjt.unscramble(qjt.scramble(plain + b"\0") + b"\0") == plain  # as in the tool's files


def test_keys_give_the_same_bytes_on_every_run():
    keys = (1, 2, 3)
    message = qjt.encode(STREAM, keys=keys)[0]
    assert qjt.unscramble(message) == qjt.encode(STREAM, plain=True)[0]
    assert qjt.encode(STREAM, keys=keys) == [message]
    assert qjt.scramble(qjt.encode(STREAM, plain=True)[0], keys=keys) == message
    with qjt.Encoder(keys=keys) as encoder:
        for record in STREAM:
            encoder.call(record)
        assert encoder.finish() == message
    assert qjt.encode(STREAM, keys=(1, 2, 4))[0] != message
    table = [(i * 37 + 11) % 65536 for i in range(256)]
    other = qjt.encode(STREAM, keys=keys, table=table)[0]
    assert other != message and qjt.unscramble(other, table=table) == qjt.unscramble(message)


@pytest.mark.parametrize("keys", [(67, 1, 2), (1, 123, 2), (1, 2, 125), (1, 2, 1), (255, 1, 2), (1, 2, 255),
                                  (-1, 2, 3), (1, 2), (1, 2, 3, 4), "abc", (1.0, 2, 3), (True, 2, 3), 7])
def test_keys_that_do_not_fit_every_message_are_refused(keys):
    with pytest.raises(ValueError, match=r"keys must be three integers \(first, second, period\)"):
        qjt.encode(STREAM, keys=keys)
    with pytest.raises(ValueError, match="keys must be three integers"):
        qjt.scramble(b"C{}", keys=keys)


def test_keys_need_a_scrambled_message():
    with pytest.raises(ValueError, match="plain=True"):
        qjt.Encoder(plain=True, keys=(1, 2, 3))
    with pytest.raises(ValueError, match='only a plain message .it begins "C{" and ends "}". is scrambled'):
        qjt.scramble(b"not a message", keys=(1, 2, 3))


def test_encoders_on_several_threads_are_independent():
    expected = qjt.encode(STREAM * 50, plain=True)
    results = [None] * 8

    def work(slot):
        results[slot] = qjt.encode(STREAM * 50, plain=True)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)


SOURCE = os.environ.get("QJT_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def refused_streams():
    """The streams of tests/data/refused_streams.txt, which the tool and the
    JSON component refuse at the same record for the same reason."""
    streams, block = [], None
    with open(os.path.join(SOURCE, "tests", "data", "refused_streams.txt"), encoding="utf-8") as f:
        for line in f.read().splitlines() + [""]:
            if not line or line.startswith("#"):
                if block and block["records"]:
                    streams.append(block)
                block = None
                continue
            block = block or {"dictionary": False, "records": []}
            if line == "dictionary":
                block["dictionary"] = True
            elif line.startswith("refused "):
                at, reason = line[len("refused "):].split(": ", 1)
                block["refused"], block["reason"] = at, reason
            else:
                block["records"].append(json.loads(line))
    return streams


@pytest.mark.parametrize("stream", refused_streams(), ids=lambda s: s["reason"][:60])
def test_refused_streams_name_the_record_and_the_reason_as_the_tool_does(stream):
    with open(os.path.join(SOURCE, "examples", "dictionary.json"), encoding="utf-8") as f:
        dictionary = qjt.Dictionary.from_json(f.read()) if stream["dictionary"] else None
    reason = re.sub(r"\{(\d+)\}", lambda m: "record " + m.group(1), stream["reason"])
    if stream["refused"] != "end":
        k = int(stream["refused"])
        reason = f"record {k} ({stream['records'][k]['call']}): {reason}"
    with pytest.raises(ValueError) as refused:
        qjt.encode(stream["records"], dictionary=dictionary)
    assert str(refused.value) == reason


def test_encoder_methods_are_refused_as_their_records():
    # A refused record makes no call and takes no index.
    with qjt.Encoder(plain=True) as encoder:
        encoder.start_transaction()
        with pytest.raises(ValueError, match=r"record 1 \(SetAttributeLong\): SetAttributeLong outside an object"):
            encoder.set_attribute_long(1001, 5)
        encoder.add_object((1000, 1))
        with pytest.raises(ValueError, match=r"record 2 \(DeleteAttribute\): DeleteAttribute of attribute -1: "
                                             r"no message carries it back"):
            encoder.delete_attribute(-1)
        with pytest.raises(ValueError, match=r"record 2 \(AddObject\): AddObject inside the object begun at "
                                             r"record 1"):
            encoder.call({"call": "AddObject", "uid": [1000, 2]})
        encoder.end_object_update()
        encoder.end_transaction()
        assert encoder.finish() == qjt.encode([{"call": "StartTransaction"}, {"call": "AddObject", "uid": [1000, 1]},
                                               {"call": "EndObjectUpdate"}, {"call": "EndTransaction"}],
                                              plain=True)[0]
