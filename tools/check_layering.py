#!/usr/bin/env python3
"""Checks every #include of the suite's sources against the dependency rules.

The rules are the table between the markers "dependency-rules:begin" and
"dependency-rules:end" in README.md: one row per folder, the folders its
files may include, and whether it may use Qt. A file belongs to the longest
folder of the table that holds it; its tests/ and fuzz/ subfolders follow
the same rules and may also include testing/. An include of a header in the
same folder, or of a file beside the including one, is always allowed.

Exits 1 and names every offending include: an edge the table does not allow,
a Qt header in a folder that may not use Qt, a header that exists nowhere,
or a source file outside every folder of the table.

Headers generated at build time live in the build tree, not beside their
folder's sources; each --generated folder is an include folder of such
headers ("<folder>/<file>.h" below it), and an include of one of them is
checked like an include of a source header.

  tools/check_layering.py [repository root] [--generated DIR]...
"""
import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
SKIPPED_TOP = {"build", ".git", ".cache", "tools", "cmake"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's own headers: <QImage>, <QtCore/QString>, <QtGui>.
QT_HEADER = re.compile(r"^(Q[A-Z][A-Za-z0-9]*|Qt[A-Za-z]*(/.*)?|q[a-z]+\.h)$")


class Rule:
    def __init__(self, folder, allowed, test_allowed, qt):
        self.folder = folder
        self.allowed = allowed  # folders, or ["*"]
        self.test_allowed = test_allowed  # folders only its tests may use
        self.qt = qt  # ("no",), ("yes",), ("only", globs), ("not", names)

    def allows_folder(self, other, is_test):
        return ("*" in self.allowed or other in self.allowed or other == self.folder or
                (is_test and (other in self.test_allowed or other == "testing")))

    def qt_verdict(self, path, header, is_test):
        kind = self.qt[0]
        if kind == "yes":
            return None
        if kind == "only" and is_test:
            return None  # the Qt glue is tested beside the rest
        if kind == "no":
            return "a Qt header in a folder without Qt"
        name = os.path.basename(path)
        if kind == "only":
            if any(fnmatch.fnmatch(name, g) for g in self.qt[1]):
                return None
            return "Qt outside the files " + ", ".join(self.qt[1])
        if kind == "not":
            base = header.split("/")[-1]
            if any(fnmatch.fnmatch(base, g) for g in self.qt[1]):
                return "a Qt header this folder may not use (" + ", ".join(self.qt[1]) + ")"
            return None
        return "unknown Qt rule"


def read_rules(readme):
    text = open(readme, encoding="utf-8").read()
    try:
        start = text.index("dependency-rules:begin")
        end = text.index("dependency-rules:end")
    except ValueError:
        sys.exit(f"{readme}: no dependency-rules table")
    rules = {}
    for line in text[start:end].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        folder = cells[0].strip("`").rstrip("/")
        allowed, test_allowed = [], []
        for entry in cells[1].split(","):
            entry = entry.strip()
            for_tests = entry.endswith("(tests)")
            entry = entry.replace("(tests)", "").strip().strip("`").rstrip("/")
            if not entry or entry in ("-", "—", "nothing"):
                continue
            (test_allowed if for_tests else allowed).append(entry)
        qt_cell = cells[2].replace("`", "")
        if qt_cell.startswith("only "):
            qt = ("only", [g.strip() for g in qt_cell[5:].split(",")])
        elif qt_cell.startswith("yes, not "):
            qt = ("not", [g.strip() for g in qt_cell[9:].split(",")])
        elif qt_cell in ("yes", "no"):
            qt = (qt_cell,)
        else:
            sys.exit(f"{readme}: folder {folder}: Qt rule '{qt_cell}' is none of "
                     "yes / no / only <files> / yes, not <headers>")
        rules[folder] = Rule(folder, allowed, test_allowed, qt)
    if not rules:
        sys.exit(f"{readme}: the dependency-rules table is empty")
    return rules


def owner(rules, relpath):
    """The rule of the longest table folder holding relpath, and whether the
    file is a test (tests/ or fuzz/ right below that folder)."""
    parts = relpath.split("/")
    for n in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:n])
        if folder in rules:
            below = parts[n:-1]
            return rules[folder], bool(below) and below[0] in ("tests", "fuzz")
        if parts[n - 1] in ("tests", "fuzz"):
            continue
    return None, False


def folder_of_header(rules, header):
    parts = header.split("/")
    for n in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:n])
        if folder in rules:
            return folder
    return None


def header_exists(root, generated, header):
    return any(os.path.exists(os.path.join(d, header)) for d in [root, *generated])


def check(root, generated=()):
    rules = read_rules(os.path.join(root, "README.md"))
    problems = []
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        if rel_top == ".":
            dirs[:] = [d for d in dirs if d not in SKIPPED_TOP and not d.startswith(".")]
            continue
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "corpus" and not d.endswith("_corpus")]
        for name in files:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(rel_top, name).replace(os.sep, "/")
            rule, is_test = owner(rules, path)
            if rule is None:
                problems.append(f"{path}: in no folder of the dependency table")
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quote, header = m.groups()
                    where = f"{path}:{number}: #include {quote}{header}{'>' if quote == '<' else chr(34)}"
                    if quote == "<":
                        if QT_HEADER.match(header):
                            verdict = rule.qt_verdict(path, header, is_test)
                            if verdict:
                                problems.append(f"{where}: {verdict} ({rule.folder})")
                        continue
                    if os.path.exists(os.path.join(root, os.path.dirname(path), header)):
                        continue  # beside the including file
                    if "/" not in header:
                        # A test-support library's own header, by its bare
                        # name: it belongs to the folder whose tests hold it.
                        holders = [f for f in rules
                                   if os.path.exists(os.path.join(root, f, "tests", header))]
                        if not holders:
                            problems.append(f"{where}: no such header")
                        elif not any(rule.allows_folder(f, is_test) for f in holders):
                            problems.append(f"{where}: {rule.folder} may not use {holders[0]}")
                        continue
                    if not header_exists(root, generated, header):
                        problems.append(f"{where}: no such header")
                        continue
                    target = folder_of_header(rules, header)
                    if target is None:
                        problems.append(f"{where}: a header in no folder of the table")
                    elif not rule.allows_folder(target, is_test):
                        problems.append(f"{where}: {rule.folder} may not use {target}")
    return problems


def main():
    args = sys.argv[1:]
    generated = []
    while "--generated" in args:
        at = args.index("--generated")
        if at + 1 >= len(args):
            sys.exit("--generated needs a folder")
        generated.append(os.path.abspath(args[at + 1]))
        del args[at:at + 2]
    if len(args) > 1:
        sys.exit(__doc__)
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root, generated)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the dependency rules of README.md")
        return 1
    print("every include follows the dependency rules of README.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
