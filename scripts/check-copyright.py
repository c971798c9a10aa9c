#!/usr/bin/python3
"""Checks a machine-readable Debian copyright file: the header names its format, every Files
paragraph has Files, Copyright and License, and every licence named has its text somewhere in
the file. Usage: check-copyright.py FILE"""
import re
import sys


def paragraphs(text):
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")) and name:
                fields[name] += "\n" + line.strip()
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name.strip()] = value.strip()
            else:
                raise ValueError(f"not a field or a continuation: {line!r}")
        yield fields


def problems(text):
    paras = list(paragraphs(text))
    if not paras or not paras[0].get("Format", "").endswith("/copyright-format/1.0/"):
        yield "the first paragraph has no Format field naming copyright-format 1.0"
    texts, named = {}, set()
    for para in paras[1:]:
        licence = para.get("License", "")
        first, _, body = licence.partition("\n")
        if body.strip():
            texts[first.strip()] = body
        if "Files" in para:
            for field in ("Copyright", "License"):
                if not para.get(field):
                    yield f"Files: {para['Files']} has no {field}"
            named.update(n.strip() for n in re.split(r"\s+(?:or|and)\s+", first) if n.strip())
        elif "License" not in para:
            yield f"a paragraph that is neither Files nor License: {para}"
    covered = set(texts) | {n for t in texts for n in re.split(r"\s+(?:or|and)\s+", t)}
    for name in sorted(named - covered):
        yield f"licence {name} is named but its text is nowhere in the file"


if __name__ == "__main__":
    try:
        found = list(problems(open(sys.argv[1], encoding="utf-8").read()))
    except (OSError, ValueError, IndexError) as error:
        found = [str(error)]
    for p in found:
        print(f"check-copyright: {p}", file=sys.stderr)
    sys.exit(1 if found else 0)
