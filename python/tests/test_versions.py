"""Dictionary.compare, Dictionary.fingerprint and census: the library's answers, in Python's values."""

import pytest

import qjt
from conftest import DICTIONARY_JSON, STREAM

# "Label" (1000) with "Extra" inserted after it: every later attribute shifts by one.
INSERTED = DICTIONARY_JSON.replace('{"name": "Label", "type": "string"},',
                                   '{"name": "Label", "type": "string"}, {"name": "Extra", "type": "double"},')


def test_compare_classes_each_change_and_says_what_it_does(dictionary):
    assert dictionary.compare(dictionary) == []
    appended = qjt.Dictionary.from_json(DICTIONARY_JSON.replace(
        '{"name": "Status", "type": "NetE_Status"}]',
        '{"name": "Status", "type": "NetE_Status"}, {"name": "Extra", "type": "double"}]'))
    [added] = dictionary.compare(appended)
    assert (added.change, added.breaking, added.old_number, added.new_number, added.name) == \
        ("attribute added", False, None, 1013, "Extra")
    inserted = dictionary.compare(qjt.Dictionary.from_json(INSERTED))
    assert inserted[0].change == "attribute inserted" and inserted[0].breaking
    assert inserted[0].message.startswith("attribute 1001 'Extra' (double) inserted: values written as 1001..1012")
    with pytest.raises(TypeError):
        dictionary.compare(DICTIONARY_JSON)


def test_fingerprint_ignores_names_and_follows_kinds(dictionary):
    renamed = qjt.Dictionary.from_json(DICTIONARY_JSON.replace('"Network"', '"Grid"'))
    retyped = qjt.Dictionary.from_json(DICTIONARY_JSON.replace('"type": "long"', '"type": "double"'))
    assert dictionary.fingerprint() == renamed.fingerprint()
    assert dictionary.fingerprint() != retyped.fingerprint()
    assert 0 <= dictionary.fingerprint() < 2**64


def test_census_counts_the_stream_and_the_shift(dictionary):
    messages = qjt.encode(STREAM)
    clean = qjt.census(messages, dictionary)
    assert clean["messages"] == len(messages)
    assert clean["losses"] == [] and clean["damaged"] == []
    assert sum(t["added"] + t["modified"] + t["deleted"] for t in clean["object_types"]) > 0
    # Pole lists its attributes by name, so it now lists 1006 where the stream sets 1005; every value
    # past 1000 is read in the kind of the attribute before it.
    shifted = qjt.census(messages, qjt.Dictionary.from_json(INSERTED))
    losses = {(loss["loss"], loss["object_type"], loss["attribute"]) for loss in shifted["losses"]}
    assert ("not listed", 1001, 1005) in losses
    assert ("value form", 1000, 1001) in losses
    plain = qjt.encode(STREAM, plain=True)
    cut = qjt.census([plain[0][:20]] + plain, dictionary, plain=True)
    assert [d["message"] for d in cut["damaged"]] == [0]
    assert cut["damaged"][0]["fault"] == "text_ends"
    with pytest.raises(TypeError):
        qjt.census(["not bytes"], dictionary)
