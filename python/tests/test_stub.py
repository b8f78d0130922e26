"""The stub qjt.pyi names exactly what the module holds, and every public name has a docstring."""

import ast
import os

import qjt

STUB = os.path.join(os.path.dirname(__file__), "..", "qjt.pyi")
STUB_ONLY = {"Record", "Text", "Uid", "Point", "Geometry", "TextMode", "Table", "Entry", "Consumer",
             "DecodeTexts"}


def stub_names():
    tree = ast.parse(open(STUB).read())
    names = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            names[node.name] = None
        elif isinstance(node, ast.ClassDef):
            names[node.name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef)} | \
                {n.target.id for n in node.body if isinstance(n, ast.AnnAssign)}
        elif isinstance(node, ast.Assign):
            names[node.targets[0].id] = None
        elif isinstance(node, ast.AnnAssign) and not node.target.id.startswith("_"):
            names[node.target.id] = None
    return names


def test_stub_and_module_name_the_same_things():
    stub = stub_names()
    module = {n for n in dir(qjt) if not n.startswith("_")}
    assert set(stub) - STUB_ONLY == module
    for name, members in stub.items():
        if members is None or name in STUB_ONLY:
            continue
        public = {m for m in dir(getattr(qjt, name)) if not m.startswith("_")}
        assert {m for m in members if not m.startswith("_")} == public, name


def test_the_version_is_the_projects():
    cmake = open(os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")).read()
    assert f"project(qjt VERSION {qjt.__version__} " in cmake


def test_every_public_name_has_a_docstring():
    for name in dir(qjt):
        if name.startswith("_"):
            continue
        thing = getattr(qjt, name)
        assert thing.__doc__, name
        if isinstance(thing, type):
            for member in dir(thing):
                if not member.startswith("_"):
                    assert getattr(thing, member).__doc__ or isinstance(getattr(thing, member), property), \
                        f"{name}.{member}"
