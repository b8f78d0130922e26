#!/usr/bin/env python3
"""Doxygen input filter for the public headers.

The headers keep the library's plain comment style (no markup); this filter
gives doxygen the same text with the comments marked as documentation:

- The comment block that opens a file documents the file, and the class it
  names when it begins "ClassName: ".
- A comment on lines of its own documents the declaration after it.
- A comment after a declaration on the same line documents that declaration.
- Overloads that follow a commented function directly (no blank line, no
  comment between) take its comment too.
- Members whose meaning the declaration itself says, and which the style
  leaves without a comment, get a fixed line: deleted and defaulted special
  members, move operations, destructors and comparison operators.

Preprocessor lines are left alone. One output line per input line, so the
line numbers in doxygen's warnings are those of the header.
Usage: doxygen_filter.py HEADER (the result goes to standard output).
"""
import re
import sys

OWN_LINE = re.compile(r"^(\s*)//(?!/)\s?(.*)$")
DECLARED = re.compile(r"(~?\w+)\s*\(")
NAMED = re.compile(r"^(\w+): ")
ACCESS_OR_CLOSE = re.compile(r"^\s*(}.*|public:|protected:|private:)\s*$")
DELETED = re.compile(r"=\s*delete\s*;")
DEFAULTED = re.compile(r"=\s*default\s*;")
DESTRUCTOR = re.compile(r"^\s*(virtual\s+)?~\w+\s*\(")
MOVE = re.compile(r"\(\s*\w+\s*&&\s*\w*\s*\)")
COMPARISON = re.compile(r"\boperator\s*(==|!=|<=|>=|<|>)\s*\(")


def split_trailing(line):
    """(code, comment text) for a declaration with a "//" comment after it,
    or None; "//" inside a character or string literal does not count."""
    quote = None
    k = 0
    while k < len(line) - 1:
        c = line[k]
        if quote:
            if c == "\\":
                k += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", k):
            code = line[:k]
            if line.startswith("///", k) or not code.rstrip().endswith((";", ",", "{", "}")):
                return None
            return code, line[k + 2:].lstrip()
        k += 1
    return None


def implied(code):
    """The fixed documentation of a member the style leaves uncommented."""
    if DELETED.search(code):
        return "Deleted."
    if MOVE.search(code):
        return "Takes over what the other one holds, which is left empty."
    if DESTRUCTOR.match(code):
        return "Destroys the object and what it owns."
    if COMPARISON.search(code):
        return "Compares by value."
    if DEFAULTED.search(code):
        return "Member-wise, as the compiler defines it."
    return None


def convert(lines):
    out = []
    i = 0
    opening = []
    while i < len(lines) and OWN_LINE.match(lines[i]):
        opening.append(OWN_LINE.match(lines[i]).group(2))
        i += 1
    # "Name: ..." opens the header of class Name: the text documents the class
    # as well as the file.
    named = NAMED.match(opening[0]) if opening else None
    if named:
        rest = opening[0][len(named.group(0)):]
        opening[0] = rest[:1].upper() + rest[1:]
    for k, text in enumerate(opening):
        end = " \\class " + named.group(1) + " */ /** \\file */" if named else " \\file */"
        out.append(("/** " if k == 0 else " * ") + text + (end if k == len(opening) - 1 else ""))
    comment = []  # the last own-line comment, for the overloads after it
    name = None  # the function it documents, while its overloads follow
    fresh = False  # the comment stands right above this declaration
    starts = True  # the line begins a declaration (the previous one ended)
    overload = False
    for line in lines[i:]:
        stripped = line.strip()
        own = OWN_LINE.match(line)
        if own:
            if not fresh:
                comment = []
            comment.append(own.group(2))
            out.append(own.group(1) + "/// " + own.group(2))
            fresh, name, starts = True, None, True
            continue
        if stripped.startswith("#") or not stripped or ACCESS_OR_CLOSE.match(line):
            out.append(line)
            comment, name, fresh, starts = [], None, False, True
            continue
        trailing = split_trailing(line)
        code = trailing[0] if trailing else line
        ends = code.rstrip().endswith((";", "}"))
        if starts:
            declared = DECLARED.search(code)
            declared = declared.group(1) if declared else None
            overload = not fresh and declared is not None and declared == name
            if fresh:
                name = declared
            elif not overload:
                comment, name = [], None
        if trailing and not trailing[1].startswith("NOLINT"):
            out.append(trailing[0] + "///< " + trailing[1])
        elif overload and ends:
            out.append(line + "  ///< " + " ".join(comment))
        elif not fresh and not overload and implied(line):
            out.append(line + "  ///< " + implied(line))
        else:
            out.append(line)
        if ends:
            fresh = False
        starts = ends
    return "\n".join(out)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    sys.stdout.write(convert(lines))


if __name__ == "__main__":
    main()
