#!/usr/bin/env python3
"""Writes the docstrings of the stub qjt.pyi as a C++ table for the module.

The stub is the one place where the module's docstrings are written: editors
and type checkers read them there, and the module looks each one up in this
table by its dotted name ("encode", "Encoder.finish", "Report.offset"; the
module's own is "qjt").

Usage: stub_docs.py STUB OUTPUT
"""

import ast
import inspect
import sys

DELIMITER = "qjtdoc"


def docstrings(tree):
    """(name, docstring) for the module, each function and class, and each
    function, method and annotated attribute in a class (an attribute's
    docstring is the string that follows it)."""
    found = [("qjt", ast.get_docstring(tree))]

    def walk(body, prefix):
        for i, node in enumerate(body):
            if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
                found.append((prefix + node.name, ast.get_docstring(node)))
                if isinstance(node, ast.ClassDef):
                    walk(node.body, prefix + node.name + ".")
            elif isinstance(node, ast.AnnAssign) and prefix and i + 1 < len(body):
                after = body[i + 1]
                if isinstance(after, ast.Expr) and isinstance(after.value, ast.Constant) and \
                        isinstance(after.value.value, str):
                    found.append((prefix + node.target.id, inspect.cleandoc(after.value.value)))

    walk(tree.body, "")
    # An overloaded function keeps the docstring of the overload that has one.
    table = {}
    for name, doc in found:
        if doc is not None:
            table.setdefault(name, doc)
    return table


def main(stub, output):
    with open(stub, encoding="utf-8") as f:
        table = docstrings(ast.parse(f.read(), stub))
    lines = ["// Written by python/stub_docs.py from python/qjt.pyi; edit the stub instead.",
             "// Sorted by name, for a binary search."]
    for name in sorted(table):
        doc = table[name]
        if ")" + DELIMITER + '"' in doc:
            sys.exit(f"{stub}: the docstring of {name} holds the text that ends a C++ raw string")
        lines.append(f'{{"{name}", R"{DELIMITER}({doc}){DELIMITER}"}},')
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[-1])
    main(sys.argv[1], sys.argv[2])
