"""Shared fixtures: a dictionary with an attribute of every kind and a stream with every call."""

import pytest

import qjt

DICTIONARY_JSON = """{"domains": [
 {"name": "System", "prefix": "Sys"},
 {"name": "Network", "prefix": "Net",
  "objects": [{"name": "Cable", "attributes": [1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                                1009, 1010, 1011, 1012]},
              {"name": "Pole", "attributes": ["Label", "Position"]}],
  "attributes": [{"name": "Label", "type": "string"}, {"name": "Code", "type": "char"},
                 {"name": "Level", "type": "short"}, {"name": "Length", "type": "long"},
                 {"name": "Weight", "type": "double"}, {"name": "Position", "type": "QJT_Point"},
                 {"name": "Owner", "type": "QJT_UID"}, {"name": "Installed", "type": "dateTime"},
                 {"name": "Active", "type": "bool"}, {"name": "Span", "type": "QJT_Measure"},
                 {"name": "Sag", "type": "QJT_DMeasure"}, {"name": "Bearing", "type": "QJT_Angle"},
                 {"name": "Status", "type": "NetE_Status"}],
  "enumerators": [{"name": "NetE_Status", "values": ["Planned", "Built"], "kind": 0}]}]}"""

GEOMETRY = {"type": "filled", "layer": 3, "width": 10,
            "outline": [[0, 0], [100, 0], [100, 100, 50, 50, 71], [0, 0]],
            "holes": [[[10, 10], [20, 10], [10, 10]]]}

# Every producer call, with values at the edges of their ranges.
STREAM = [
    {"call": "StartTransaction", "clientProduct": 65535},
    {"call": "StartCommand", "clientProduct": -32768, "clientId": 65535},
    {"call": "AddObject", "uid": [1000, 2**64 - 1]},
    {"call": "SetAttributeString", "attribute": 1000, "value": "Main feed \u00e9\u20ac"},
    {"call": "SetAttributeChar", "attribute": 1001, "value": -128},
    {"call": "SetAttributeShort", "attribute": 1002, "value": 32767},
    {"call": "SetAttributeLong", "attribute": 1003, "value": -2**31},
    {"call": "SetAttributeDouble", "attribute": 1004, "value": 0.1},
    {"call": "SetAttributePoint", "attribute": 1005, "value": [2**31 - 1, -2**31]},
    {"call": "SetAttributeUID", "attribute": 1006, "value": [-1, 0]},
    {"call": "SetAttributeDateTime", "attribute": 1007, "value": "2026-12-23T18:00:00"},
    {"call": "SetAttributeBool", "attribute": 1008, "value": True},
    {"call": "SetAttributeMeasure", "attribute": 1009, "value": 125000},
    {"call": "SetAttributeDMeasure", "attribute": 1010, "value": -2.5e-300},
    {"call": "SetAttributeAngle", "attribute": 1011, "value": 900000},
    {"call": "SetAttributeShort", "attribute": 1012, "value": 1},
    {"call": "DeleteAttribute", "attribute": 1004},
    {"call": "AddChildRelation", "uid": [1001, 1]},
    {"call": "AddStrongChildRelation", "uid": [1001, 2]},
    {"call": "AddParentRelation", "uid": [1001, 3]},
    {"call": "AddStrongParentRelation", "uid": [1001, 4]},
    {"call": "DeleteRelation", "uid": [1001, 5]},
    {"call": "AddGeometry", "geometry": GEOMETRY},
    {"call": "DeleteGeometry"},
    {"call": "EndObjectUpdate"},
    {"call": "ModifyObject", "uid": [1001, 7]},
    {"call": "SetAttributePoint", "attribute": 1005, "value": [1, 2]},
    {"call": "EndObjectUpdate"},
    {"call": "DeleteObject", "uid": [1001, 8]},
    {"call": "EndCommand"},
    {"call": "EndTransaction"},
]


def delivered(stream):
    """What a consumer receives for a producer stream through DICTIONARY_JSON:
    consumer names, the transaction's number on both ends, date-times as texts."""
    calls = []
    product = 0
    for record in stream:
        call = dict(record)
        name = call["call"]
        if name == "StartTransaction":
            product = call.get("clientProduct", 0)
            call["clientProduct"] = product
        elif name == "EndTransaction":
            call["clientProduct"] = product
        elif name == "SetAttributeDateTime":
            name = "SetAttributeString"
        elif name == "AddGeometry":
            call["geometry"] = dict({"outline": None, "holes": [], "layer": 0, "width": 0}, **call["geometry"])
        call["call"] = "On" + name
        calls.append(call)
    return calls


@pytest.fixture(scope="session")
def dictionary():
    return qjt.Dictionary.from_json(DICTIONARY_JSON)
