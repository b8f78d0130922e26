"""Views for a person: names beside the numbers, one record per object, dictionary lookups, raw records."""

import json
import subprocess

import pytest

import qjt
from conftest import STREAM, delivered


def test_names_stand_beside_the_numbers_and_change_nothing_else(dictionary):
    message = qjt.encode(STREAM)[0]
    named, report = qjt.decode(message, dictionary, names=True)
    assert report.ok
    plain = delivered(STREAM)
    assert [{k: v for k, v in c.items() if k not in ("name", "prefix", "typeName", "valueTypeName",
                                                          "valueName", "valueNames")} for c in named] == plain
    assert named[2] == {"call": "OnAddObject", "uid": [1000, 2**64 - 1], "typeName": "Cable"}
    status = next(c for c in named if c.get("attribute") == 1012)
    assert status == {"call": "OnSetAttributeShort", "attribute": 1012, "value": 1, "name": "Status",
                      "prefix": "Net", "valueName": "Built"}
    # A named stream encodes again to the same message.
    again = [dict(c, call=c["call"][2:]) for c in named]
    assert qjt.encode(again, plain=True) == qjt.encode(STREAM, plain=True)


def test_objects_are_one_dict_per_update_keyed_by_name(dictionary):
    message = qjt.encode(STREAM)[0]
    records, report = qjt.decode(message, dictionary, objects=True)
    assert report.ok
    assert [r["kind"] for r in records] == ["transaction", "command", "object", "object", "object", "command",
                                            "transaction"]
    cable = records[2]
    assert cable["operation"] == "add" and cable["uid"] == [1000, 2**64 - 1] and cable["type"] == "Cable"
    assert cable["attributes"]["Label"] == "Main feed \u00e9\u20ac"
    assert "Weight" in cable["attributes"] and cable["deletedAttributes"] == ["Weight"]
    assert cable["enumerated"] == {"Status": "Built"}
    assert [r["relation"] for r in cable["relations"]] == ["child", "strong_child", "parent", "strong_parent",
                                                          "deleted"]
    assert cable["deletedGeometry"] is True and len(cable["geometries"]) == 1
    assert records[4] == {"kind": "object", "operation": "delete", "uid": [1001, 8], "type": "Pole"}
    # The same dicts as the tool's object records.
    assert any(r.get("type") == "Cable" and r["attributes"].get("Label", "").startswith("Main")
               for r in records)


def test_views_refuse_what_they_cannot_give(dictionary):
    message = qjt.encode(STREAM)[0]
    with pytest.raises(ValueError, match="texts must be utf-8 or latin1"):
        qjt.decode(message, dictionary, names=True, texts="bytes")
    with pytest.raises(TypeError, match="consumer"):
        qjt.decode(message, dictionary, objects=True, consumer=qjt.Consumer())


def test_dictionary_lookups_by_number_and_by_name(dictionary):
    label = dictionary.attribute("Label")
    assert label == {"number": 1000, "name": "Label", "type": "string", "kind": "string", "enumerated": None,
                     "prefix": "Net"}
    assert dictionary.attribute(1000) == label
    assert dictionary.attribute(1012)["enumerated"] == "NetE_Status"
    assert dictionary.attribute(1007)["kind"] == "dateTime"
    assert dictionary.attribute(5000) is None and dictionary.attribute("Nothing") is None
    assert dictionary.attribute(2**40) is None
    pole = dictionary.object_type("Pole")
    assert pole == {"number": 1001, "name": "Pole", "attributes": [1000, 1005], "relations": [], "prefix": "Net"}
    assert dictionary.object_type(1001) == pole
    assert dictionary.enumerator("NetE_Status") == {"name": "NetE_Status", "kind": "list",
                                                    "values": ["Planned", "Built"]}
    assert dictionary.value_names("Status", 1) == ["Built"]
    assert dictionary.value_names(1012, 5) == []
    assert dictionary.value_names("Label", 1) == []
    with pytest.raises(KeyError):
        dictionary.value_names("Nothing", 1)
    with pytest.raises(TypeError):
        dictionary.attribute(1.5)


def test_inspect_lists_every_record_and_marks_the_fault(dictionary):
    message = qjt.encode(STREAM)[0]
    records = qjt.inspect(message)
    assert records[0] == {"offset": 0, "depth": 0, "kind": "transaction", "key": 1, "keyText": b"C",
                          "value": b"", "text": b"C{"}
    plain = qjt.encode(STREAM, plain=True)[0]
    assert b"".join(r["text"] for r in records) == plain
    assert qjt.inspect(plain, plain=True) == records
    header = next(r for r in qjt.inspect(message, dictionary=dictionary) if r["kind"] == "object_header")
    assert header["uid"] == (1000, 2**64 - 1) and header["note"].endswith("Cable")

    cut = plain[:60]
    records = qjt.inspect(cut, plain=True)
    faults = [r for r in records if r["kind"] == "fault"]
    assert len(faults) == 1 and faults[0]["fault"] == "text_ends" and faults[0]["offset"] == 60
    assert records[-1] is faults[0]
