#!/usr/bin/env python3
"""Rejects a catch (...) in game code whose handler does not rethrow.

Console threads end by an exception thrown from deep inside their function
(os::exit_current_thread); a catch-all that swallows it would revive a thread that has already
handed control back, so that two threads run game code at once. A handler that must swallow
on purpose says so with a "catch-all-ok" comment on the catch line.
Usage: check-catch-all.py <source root> [folder ...]
"""
import pathlib
import re
import sys

FOLDERS = ["class", "base", "game", "sdk", "emu"]
CATCH_ALL = re.compile(r"catch\s*\(\s*\.\.\.\s*\)")


def strip_comments_and_strings(text):
    # Keeps line structure so that reported line numbers stay right.
    out = re.sub(r"//[^\n]*", "", text)
    out = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), out, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', out)


def handler_body(code, start):
    """The text of the braces that follow position start, or None."""
    open_at = code.find("{", start)
    if open_at < 0:
        return None
    depth = 0
    for i in range(open_at, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return code[open_at + 1:i]
    return None


def check_file(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    raw_lines = text.splitlines()
    code = strip_comments_and_strings(text)
    faults = []
    for m in CATCH_ALL.finditer(code):
        line = code.count("\n", 0, m.start()) + 1
        if "catch-all-ok" in raw_lines[line - 1]:
            continue
        body = handler_body(code, m.end())
        if body is None or not re.search(r"\bthrow\s*;", body):
            faults.append(line)
    return faults


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    folders = argv[2:] or FOLDERS
    bad = 0
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".hpp", ".cc", ".inl"):
                continue
            for line in check_file(path):
                print(f"{path}:{line}: catch (...) without a rethrow swallows a thread's end")
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
