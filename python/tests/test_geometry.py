"""Geometry from Python: drawings of a geometry and of decoded records, the
check with its places, linearisation on its bound, WKT and GeoJSON."""

import math
import os

import pytest

import qjt

EXAMPLES = os.path.join(os.environ.get("QJT_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                        "examples")
SQUARE = [[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]]


def example_records():
    import json
    with open(os.path.join(EXAMPLES, "stream.jsonl")) as f:
        stream = [json.loads(line) for line in f if line.strip()]
    dictionary = qjt.Dictionary.load(os.path.join(EXAMPLES, "dictionary.json"))
    [message] = qjt.encode(stream)
    records, report = qjt.decode(message, dictionary)
    assert report.result == 0
    return records


def test_render_svg_draws_decoded_records_one_titled_group_per_object():
    svg = qjt.render_svg(example_records(), type_names={1000: "Cable", 1001: "Pole"})
    assert svg.startswith("<?xml")
    assert "<title>(1000, 1) Cable: added</title>" in svg
    assert "<title>(1001, 9) Pole: modified</title>" in svg
    assert ">deleted (1)</text>" in svg
    assert "<desc>" not in svg
    # Without names the UID alone titles the group; no records, no geometry.
    assert "<title>(1000, 1): added</title>" in qjt.render_svg(example_records())
    assert ">no geometry to draw<" in qjt.render_svg([])


def test_render_svg_draws_one_geometry_with_its_problems():
    svg = qjt.render_svg({"type": "filled", "outline": [[0, 0], [10, 0], [10, 10]]}, size=200)
    assert 'width="200"' in svg
    assert "<path d=\"M" in svg
    assert "not-closed: the polyline ends away from its start" in svg
    with pytest.raises(ValueError, match="vertex"):
        qjt.render_svg({"type": "path", "outline": [[0, 2**31]]})
    with pytest.raises(ValueError, match="none of path, closed, filled"):
        qjt.render_svg({"type": "round", "outline": [[0, 0]]})


@pytest.mark.parametrize("geometry, found", [
    ({"type": "filled", "outline": SQUARE}, []),
    ({"type": "filled", "outline": [[0, 0], [10, 0], [10, 10, 10, 5, 3], [0, 10], [0, 0]]},
     [("arc-off-circle", 0, 2)]),
    ({"type": "filled", "outline": SQUARE, "holes": [[[20, 0], [20, 2], [22, 2], [22, 0], [20, 0]]]},
     [("hole-outside", 1, 0)]),
    ({"type": "filled", "outline": [[0, 0], [0, 10], [10, 10], [10, 0], [0, 0]]}, [("orientation", 0, 0)]),
    ({"type": "path", "outline": [[0, 0], [5, 5], [5, 5]]}, [("zero-length-segment", 0, 2)]),
])
def test_check_geometry_names_each_fault_and_its_place(geometry, found):
    problems = qjt.check_geometry(geometry)
    assert [(p.fault, p.polyline, p.vertex) for p in problems] == found
    assert all(str(p) == p.text and p.text.startswith("polyline ") for p in problems)


def test_check_geometry_settings():
    clockwise = {"type": "filled", "outline": [[0, 0], [0, 10], [10, 10], [10, 0], [0, 0]]}
    assert qjt.check_geometry(clockwise, orientation=False) == []
    off = {"type": "filled", "outline": [[0, 0], [10, 0], [10, 10, 10, 5, 3], [0, 10], [0, 0]]}
    assert qjt.check_geometry(off, arc_tolerance=2) == []
    with pytest.raises(ValueError):
        qjt.check_geometry(off, arc_tolerance=0)


def test_linearise_cuts_a_quarter_circle_as_its_bound_says():
    # Radius 1000, tolerance 1: chords over at most 4 asin(sqrt(1/2000)), 18 for a quarter turn.
    points = qjt.linearise([[1000, 0], [0, 1000, 0, 0, 1000]], 1.0)
    assert len(points) == 19
    assert points[0] == (1000, 0) and points[-1] == (0, 1000)
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        middle = math.hypot((x0 + x1) / 2, (y0 + y1) / 2)
        assert 1000 - middle <= 1 + 1e-9
    assert len(qjt.linearise([[1000, 0], [0, 1000, 0, 0, 1000]], 0.25)) > 19
    with pytest.raises(ValueError):
        qjt.linearise([[0, 0]], 0)


def test_wkt_keeps_arcs_and_geojson_linearises_them():
    half = {"type": "filled", "outline": [[0, 0], [1000, 0, 500, 0, 500], [0, 0]]}
    assert qjt.geometry_wkt(half) == \
        "CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (0 0, 500 -500, 1000 0), (1000 0, 0 0)))"
    path = {"type": "path", "outline": [[0, 0], [2, 0, 1, 0, 1]]}
    assert qjt.geometry_geojson(path, 0.5) == '{"type":"LineString","coordinates":[[0,0],[1,-1],[2,0]]}'
