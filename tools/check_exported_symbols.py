#!/usr/bin/env python3
"""Compares the symbols a shared library exports with the list kept beside
its sources, so that the library's face grows only on purpose.

  tools/check_exported_symbols.py LIBRARY LIST [--write]

Every defined dynamic symbol of our own code is listed demangled, one per
line, sorted (template instantiations of the standard library and the
sanitizers' own symbols are left out: they vary with the compiler's
inlining). With --write the list is rewritten instead of compared.
"""
import subprocess
import sys


def exported(library):
    out = subprocess.run(["nm", "-D", "--defined-only", "-C", library], check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) < 3:
            continue
        name = parts[2]
        own = name.split("(")[0]
        if "plotra::" not in own and "platform::" not in own and not own.startswith(
                ("Dll", "Plotra")):
            continue
        if own.startswith(("std::", "__gnu_cxx::", "__asan", "__odr_asan", "__ubsan", "__sanitizer")):
            continue
        names.add(name)
    return sorted(names)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    library, listing = sys.argv[1], sys.argv[2]
    names = exported(library)
    if "--write" in sys.argv[3:]:
        with open(listing, "w", encoding="utf-8") as f:
            f.write("\n".join(names) + "\n")
        print(f"{listing}: {len(names)} symbols")
        return 0
    with open(listing, encoding="utf-8") as f:
        expected = [line.rstrip("\n") for line in f if line.strip()]
    added = sorted(set(names) - set(expected))
    removed = sorted(set(expected) - set(names))
    for n in added:
        print("exported but not listed: " + n)
    for n in removed:
        print("listed but not exported: " + n)
    if added or removed:
        print(f"{library} exports {len(names)} symbols of our own; {listing} lists {len(expected)}."
              " Update the list (--write) when the change is meant.")
        return 1
    print(f"{library} exports the {len(names)} listed symbols")
    return 0


if __name__ == "__main__":
    sys.exit(main())
