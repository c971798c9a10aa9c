#!/usr/bin/env python3
"""Holds every #include "..." and #include <...> under src/ against docs/layers.rules.

Every include path is normalised before it is judged, so "engine/../arena/X.h" counts as arena;
a ".." that climbs out of the folder the path started in is refused on its own, and an angle
include that names a src/ folder or starts with "." or ".." is judged like a quoted one. Prints one line per broken arrow
(the file, its line, the include and the rule it breaks) and exits 1; prints a one-line summary
and exits 0 when every include keeps to the rules.

    scripts/check-layers.py [--src DIR] [--rules FILE]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def read_rules(path):
    allowed, headers = {}, {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if ":" not in line:
                raise ValueError(f"{path}:{number}: expected 'folder: allowed folders', got '{raw.strip()}'")
            left, right = line.split(":", 1)
            words = left.split()
            uses = set(right.split())
            if len(words) == 2 and words[1] == "headers":
                headers[words[0]] = uses
            elif len(words) == 1:
                allowed[words[0]] = uses
            else:
                raise ValueError(f"{path}:{number}: '{left}' is neither a folder nor 'folder headers'")
    for folder, uses in list(allowed.items()) + list(headers.items()):
        unknown = uses - set(allowed)
        if unknown:
            raise ValueError(f"{path}: {folder} may use {', '.join(sorted(unknown))}, which no rule names")
    return allowed, headers


def climbs_out(include):
    """True when a ".." in the path goes above the folder the path started in."""
    depth = 0
    for part in include.replace("\\", "/").split("/"):
        if part in ("", "."):
            continue
        depth += -1 if part == ".." else 1
        if part == ".." and depth < 1:
            return True
    return False


def layer_of(include, including_file, src, angle):
    """The src/ folder an include reaches, or None for one outside src/ (a library's header)."""
    include = include.replace("\\", "/")
    candidates = []
    if not angle:
        # A quoted include is looked for beside the including file first, then under src/.
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(including_file), include)))
    candidates.append(os.path.normpath(os.path.join(src, include)))
    for i, target in enumerate(candidates):
        last = i == len(candidates) - 1
        if not last and not os.path.exists(target) and not include.startswith("."):
            continue
        rel = os.path.relpath(target, src)
        if rel == "." or rel.startswith(".."):
            return None
        parts = rel.split(os.sep)
        return parts[0] if len(parts) > 1 else None
    return None


def check(src, rules_path):
    allowed, headers = read_rules(rules_path)
    broken, files = [], 0
    for folder in sorted(os.listdir(src)):
        top = os.path.join(src, folder)
        if not os.path.isdir(top):
            continue
        if folder not in allowed:
            broken.append(f"{top}: a folder no rule in {rules_path} names")
            continue
        for root, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(root, name)
                files += 1
                uses = headers.get(folder, allowed[folder]) if name.endswith((".h", ".hpp")) else allowed[folder]
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        angle = m.group(1) is None
                        include = m.group(2) if angle else m.group(1)
                        shown = f"<{include}>" if angle else f'"{include}"'
                        first = include.replace("\\", "/").split("/", 1)[0]
                        # A relative angle include is found through whatever folder the compiler
                        # searches, so it is judged as a quoted one would be.
                        relative = first in (".", "..")
                        if angle and not relative and first not in allowed:
                            continue
                        if climbs_out(include):
                            broken.append(f"{path}:{number}: includes {shown}: '..' may not leave the folder it starts in")
                        layer = layer_of(include, path, src, angle and not relative)
                        if layer is None or layer == folder or layer not in allowed:
                            continue
                        if layer not in uses:
                            what = f"{folder} headers" if folder in headers and name.endswith((".h", ".hpp")) else folder
                            broken.append(f"{path}:{number}: includes {shown}: {what} may not use {layer}")
    return broken, files


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(here, "src"))
    parser.add_argument("--rules", default=os.path.join(here, "docs", "layers.rules"))
    args = parser.parse_args()
    try:
        broken, files = check(args.src, args.rules)
    except (OSError, ValueError) as error:
        print(f"check-layers: {error}", file=sys.stderr)
        return 2
    for line in broken:
        print(line)
    if broken:
        print(f"check-layers: {len(broken)} include(s) break the layer rules", file=sys.stderr)
        return 1
    print(f"check-layers: {files} files keep to the layer rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
