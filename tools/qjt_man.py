#!/usr/bin/env python3
"""Writes the qjt(1) manual page from the tool's own help texts.

Usage: qjt_man.py QJT OUTPUT

Runs QJT --help, QJT --version and QJT SUBCOMMAND --help for every
subcommand the help lists, and lays them out as a manual page: the help is
the one home of what the tool does, so the page cannot fall out of step.
"""
import subprocess
import sys

COLUMN = 26  # where the help's descriptions begin (cli/help.cpp)


def run(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def roff(text):
    """Text as roff reads it: backslashes escaped, no line taken for a request."""
    lines = []
    for line in text.replace("\\", "\\e").split("\n"):
        if line.startswith((".", "'")):
            line = "\\&" + line
        lines.append(line)
    return "\n".join(lines)


def name(text):
    """An option or operand name, in bold, its dashes as minus signs."""
    words = text.split(" ", 1)
    bold = "\\fB" + roff(words[0]).replace("-", "\\-") + "\\fR"
    return bold + (" \\fI" + roff(words[1]) + "\\fR" if len(words) > 1 else "")


def parse(help_text):
    """The help's parts: the lines before "Usage:", the usage, the entries of
    each section ({"Options": [(name, description)]}) and the lines after."""
    lines = help_text.rstrip("\n").split("\n")
    usage = next(i for i, line in enumerate(lines) if line.startswith("Usage: "))
    head, sections, at = lines[:usage], {}, usage + 1
    while at < len(lines):
        line = lines[at]
        if line.endswith(":") and not line.startswith(" ") and at + 1 < len(lines) and lines[at + 1].startswith("  "):
            entries = []
            at += 1
            while at < len(lines) and lines[at].startswith("  "):
                entry = lines[at]
                label, text = entry[2:COLUMN].strip(), entry[COLUMN:].strip()
                if len(entry[:COLUMN].rstrip()) >= COLUMN - 1 and entry[COLUMN - 1 : COLUMN] != " ":
                    label, text = entry.strip(), ""  # a long name: its text on the next line
                at += 1
                while at < len(lines) and lines[at].startswith(" " * COLUMN):
                    text += " " + lines[at].strip()
                    at += 1
                entries.append((label, text.strip()))
            sections[line[:-1]] = entries
        elif line == "":
            at += 1
        else:
            break
    return head, lines[usage][len("Usage: ") :], sections, lines[at:]


def paragraphs(lines):
    """Footer lines as roff: blank lines part paragraphs, indented blocks keep
    their layout."""
    out, block = [], []

    def flush():
        if block:
            if any(line.startswith(" ") for line in block):
                out.extend([".PP", ".nf", roff("\n".join(block)), ".fi"])
            else:
                out.extend([".PP", roff(" ".join(block))])
            block.clear()

    for line in lines:
        if line == "":
            flush()
        else:
            block.append(line)
    flush()
    return out


def main():
    tool, output = sys.argv[1], sys.argv[2]
    version = run(tool, "--version").strip()
    head, usage, sections, footer = parse(run(tool, "--help"))
    page = [
        '.TH QJT 1 "" "%s" "User Commands"' % version,
        ".SH NAME",
        "qjt \\- " + roff(head[0].split(": ", 1)[1].rstrip(".")),
        ".SH SYNOPSIS",
        ".B qjt",
        "\\fISUBCOMMAND\\fR [\\fIOPTIONS\\fR] \\fIFILE\\fR",
        ".br",
        ".B qjt help",
        "[\\fISUBCOMMAND\\fR]",
        ".br",
        ".B qjt --version",
        ".SH DESCRIPTION",
        roff(head[0]),
    ]
    page += paragraphs(footer)
    page.append(".SH SUBCOMMANDS")
    for subcommand, _ in sections["Subcommands"]:
        sub_head, sub_usage, sub_sections, sub_footer = parse(run(tool, subcommand, "--help"))
        page += ['.SS "%s"' % roff(sub_usage), roff(" ".join(sub_head))]
        for section in ("Positionals", "Options"):
            for label, text in sub_sections.get(section, []):
                page += [".TP", name(label), roff(text)]
        page += paragraphs([line for line in sub_footer if not line.startswith("qjt --help:")])
    page += [".SH OPTIONS"]
    for label, text in sections["Options"]:
        page += [".TP", name(label), roff(text)]
    page += [
        ".SH SEE ALSO",
        "The formats, with an example of each: share/doc/qjt/formats.md.",
    ]
    with open(output, "w") as out:
        out.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
