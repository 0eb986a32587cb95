#!/usr/bin/env python3
"""Lists the functions that take many parameters.

    scripts/long_params.py [--more-than N] [--headers] [--count] [PATH ...]

Every function declared or defined in the C++ files tracked by git under the
PATHs (the whole repository when none is given) whose parameter list holds
more than N parameters (default 8), one a line: parameters, file:line, name.
--headers looks at headers only (the interfaces between files); --count
prints only the number of distinct functions (a function declared in a
header and defined in a source file counts once: by its scope, name and
number of parameters). Needs Universal Ctags with JSON output. Run from the
repository root."""
import argparse
import json
import subprocess
import sys

HEADERS = (".h", ".hpp")
SOURCES = HEADERS + (".cpp", ".cc", ".cxx")


def split_params(signature):
    """The parameters of a ctags signature "(a, b<c, d>, e)"."""
    inner = signature.strip()
    if not (inner.startswith("(") and ")" in inner):
        return []
    inner = inner[1:inner.rindex(")")]
    params, depth, cur = [], 0, ""
    for ch in inner:
        if ch in "(<[{":
            depth += 1
        elif ch in ")>]}":
            depth -= 1
        if ch == "," and depth == 0:
            params.append(cur)
            cur = ""
        else:
            cur += ch
    params.append(cur)
    params = [p.strip() for p in params]
    if params in ([""], ["void"]):
        return []
    return params


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--more-than", type=int, default=8)
    ap.add_argument("--headers", action="store_true")
    ap.add_argument("--count", action="store_true")
    ap.add_argument("paths", nargs="*")
    args = ap.parse_args()

    files = subprocess.run(["git", "ls-files", "--"] + args.paths, capture_output=True, text=True,
                           check=True).stdout.split()
    files = [f for f in files if f.endswith(HEADERS if args.headers else SOURCES)]
    if not files:
        return 0
    out = subprocess.run(["ctags", "--output-format=json", "--fields=+nSZ", "--c++-kinds=+p", "--language-force=c++",
                          "-o", "-", "-L", "-"], input="\n".join(files), capture_output=True, text=True, check=True)
    found = {}
    for line in out.stdout.splitlines():
        tag = json.loads(line)
        if tag.get("kind") not in ("function", "prototype") or "signature" not in tag:
            continue
        n = len(split_params(tag["signature"]))
        if n <= args.more_than:
            continue
        name = tag["name"]
        if tag.get("scope"):
            name = tag["scope"] + "::" + name
        key = (name, n)
        where = "%s:%d" % (tag["path"], tag["line"])
        found.setdefault(key, where)
    if args.count:
        print(len(found))
        return 0
    for (name, n), where in sorted(found.items(), key=lambda kv: (-kv[0][1], kv[1])):
        print("%3d  %-60s %s" % (n, where, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
