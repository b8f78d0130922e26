"""The stub qjt.pyi names exactly what the module holds, and every public name has a docstring."""

import ast
import os
import re
import sys

import qjt

HERE = os.path.dirname(__file__)
STUB = os.path.join(HERE, "..", "qjt.pyi")
sys.path.insert(0, os.path.join(HERE, ".."))
import stub_docs  # noqa: E402  (beside the stub, not installed)
STUB_ONLY = {"Record", "Text", "Uid", "Point", "Geometry", "TextMode", "Table", "Keys", "Entry",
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
    header = open(os.path.join(os.path.dirname(__file__), "..", "..", "include", "qjt", "version.h")).read()
    parts = [re.search(rf"#define QJT_VERSION_{part} (\d+)", header).group(1) for part in ("MAJOR", "MINOR", "PATCH")]
    assert qjt.__version__ == ".".join(parts)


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


def module_doc(name):
    """The module's docstring of a dotted stub name, without the signature
    line that pybind11 puts before a function's."""
    if name == "qjt":
        return qjt.__doc__
    owner, _, member = name.rpartition(".")
    thing = getattr(qjt, name) if not owner else getattr(getattr(qjt, owner), member)
    if owner and isinstance(getattr(qjt, owner).__dict__.get(member), property):
        thing = getattr(qjt, owner).__dict__[member]
    doc = thing.__doc__ or ""
    head = member or name
    if doc.startswith(head + "("):
        doc = doc.split("\n\n", 1)[1]
    return doc.strip()


def documentable(name):
    """False for a plain value such as a class's flag, whose docstring lives
    in the stub alone."""
    owner, _, member = name.rpartition(".")
    if not owner:
        return True
    thing = getattr(qjt, owner).__dict__.get(member)
    return callable(thing) or isinstance(thing, (property, type))


def test_the_modules_docstrings_are_the_stubs():
    # A docstring written in the C++ instead of taken from the stub would
    # differ here; so would one the build failed to pick up.
    docs = stub_docs.docstrings(ast.parse(open(STUB).read()))
    differing = [n for n, doc in docs.items() if n.split(".")[0] not in STUB_ONLY and documentable(n) and
                 module_doc(n) != doc]
    assert differing == []


def test_the_wheel_carries_the_modules_name_and_version():
    # pip builds the module through this backend only in a new environment
    # (./build.sh python-package); its metadata is checked here on every run.
    import wheel_backend
    project = wheel_backend._project()
    assert (project["name"], project["version"]) == ("qjt", qjt.__version__)
    assert wheel_backend._tag().startswith("cp%d%d-" % sys.version_info[:2])
