#!/usr/bin/env python3
"""Mutation check: do the tests notice a small change to the code they guard?

For each source file given (or each file a commit changed) it makes one change at a time:
  literal   a numeric literal moved by one step (an integer up by one, a mask of all ones down
            by one, a floating literal by a tenth of its value, 0.0 to 1.0)
  compare   <, <=, >, >=, ==, != turned into its neighbour (< and <=, > and >=, == and !=)
  remove    a statement that is a call, an assignment or an increment replaced by ';'
then builds only the test programs that own the file, runs them, restores the file and reports
the change as caught (some test failed, crashed or ran out of time) or survived (every test
passed). A change that does not compile is reported as such and left out of the figures.

The test programs that own a file: the file's library comes from CMake's file API (the target
whose sources hold it; a header goes to the library of its folder), and its owners are the test
programs (targets named *_tests under tests/) whose vdr3_tests(...) or target_link_libraries
call in their own CMakeLists.txt names that library, and those that link it through another
library and whose tests name the file's stem (pl_hit_receive.cpp: a test calling
pl_hit_receive). --programs names the programs instead. The demo programs (one process
per case, minutes per run) are left out unless --with-demo.

The build folder (default build/mutate) is the check's own: Debug without sanitizers, no
benchmarks; it is configured on first use. The file is restored after every change, on errors
and on Ctrl-C; a copy of the original is kept in <build>/mutate-backup while a change is in
place, and a later run puts back any copy a killed run left there.

Equivalent changes (no behaviour differs) are listed in scripts/mutate-equivalent.txt, one a
line: the change as this script prints it, ' | ', and why. They are skipped and counted apart.
A line may instead name the same change on every line of a range, at any column
(FILE:A-B: OLD -> NEW), for a field of a table's rows that no code reads.
"""

from __future__ import annotations

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EQUIVALENTS = ROOT / "scripts" / "mutate-equivalent.txt"

# ---------------------------------------------------------------------------------------------
# Tokens

TOKEN_RE = re.compile(
    r"""
     (?P<ws>\s+)
    |(?P<comment>//[^\n]*|/\*.*?\*/)
    |(?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
    |(?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
    |(?P<number>(?:0[xX][0-9a-fA-F']+|0[bB][01']+|(?:\d[\d']*\.?[\d']*|\.\d[\d']*)(?:[eE][+-]?\d+)?)[uUlLfF]*)
    |(?P<ident>[A-Za-z_]\w*)
    |(?P<punct>\.\.\.|<=>|<<=|>>=|->\*|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=|.)
    """,
    re.S | re.X,
)


@dataclass
class Tok:
    kind: str
    text: str
    start: int
    end: int


def tokenize(src: str) -> list[Tok]:
    toks: list[Tok] = []
    pos = 0
    line_start = True
    while pos < len(src):
        m = TOKEN_RE.match(src, pos)
        if not m:  # a stray byte: step over it
            pos += 1
            continue
        kind = m.lastgroup if m.lastgroup != "delim" else "string"
        text = m.group(0)
        if kind == "punct" and text == "#" and line_start:
            # A preprocessor line, with its continuations: left alone.
            end = pos
            while True:
                nl = src.find("\n", end)
                if nl < 0:
                    end = len(src)
                    break
                if src[nl - 1] == "\\":
                    end = nl + 1
                    continue
                end = nl
                break
            pos = end
            continue
        if kind == "ws":
            if "\n" in text:
                line_start = True
        elif kind != "comment":
            line_start = False
            toks.append(Tok(kind, text, pos, m.end()))
        pos = m.end()
    return toks


KEYWORDS = set(
    """alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class co_await
    co_return co_yield concept const consteval constexpr constinit const_cast continue decltype
    default delete do double dynamic_cast else enum explicit export extern false float for friend
    goto if inline int long mutable namespace new noexcept nullptr operator private protected
    public register reinterpret_cast requires return short signed sizeof static static_assert
    static_cast struct switch template this thread_local throw true try typedef typeid typename
    union unsigned using virtual void volatile wchar_t while""".split()
)
ASSIGN_OPS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
COMPARE_SWAP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
TEMPLATE_INNER = {"::", ",", "*", "&", "(", ")", "[", "]", "...", "-", "<", ">", ">>"}


def template_brackets(toks: list[Tok]) -> dict[int, int]:
    """Indices of '<' that open template arguments, each with its closing '>' (or '>>')."""
    pairs: dict[int, int] = {}
    for i, t in enumerate(toks):
        if t.text != "<" or i == 0:
            continue
        prev = toks[i - 1]
        if prev.kind != "ident" or prev.text == "operator":
            continue
        depth, paren = 1, 0
        j = i + 1
        while j < len(toks):
            u = toks[j]
            if u.kind not in ("ident", "number") and u.text not in TEMPLATE_INNER:
                break
            if u.kind == "ident" and u.text in ("return", "if", "while", "for"):
                break
            if u.text == "(":
                paren += 1
            elif u.text == ")":
                paren -= 1
                if paren < 0:
                    break
            elif u.text == "<":
                depth += 1
            elif u.text == ">":
                depth -= 1
            elif u.text == ">>":
                depth -= 2
            if depth <= 0:
                nxt = toks[j + 1].text if j + 1 < len(toks) else ";"
                nxt_kind = toks[j + 1].kind if j + 1 < len(toks) else "punct"
                if nxt_kind == "ident" or nxt in ("(", ")", "{", "}", "::", ",", ";", ">", "&",
                                                  "*", "[", "=", "...", "&&", ">>"):
                    pairs[i] = j
                break
            j += 1
    return pairs


# ---------------------------------------------------------------------------------------------
# Changes


@dataclass
class Mutant:
    path: str  # relative to the root
    line: int
    col: int
    kind: str  # literal, compare, remove, given
    start: int  # offsets in the file's text
    end: int
    old: str
    new: str

    @property
    def id(self) -> str:
        if self.kind == "remove":
            what = "remove " + short(self.old)
        else:
            what = f"{short(self.old)} -> {short(self.new)}"
        return f"{self.path}:{self.line}:{self.col}: {what}"


def short(text: str, width: int = 70) -> str:
    text = " ".join(text.split())
    return text if len(text) <= width else text[: width - 3] + "..."


def step_number(text: str) -> str | None:
    if text[:2] in ("0x", "0X"):
        m = re.fullmatch(r"(.*?)([uUlL]*)", text)
    else:
        m = re.fullmatch(r"(.*?)([uUlLfF]*)", text)
    body, suffix = m.group(1), m.group(2)
    clean = body.replace("'", "")
    is_hex = clean[:2] in ("0x", "0X")
    is_float = not is_hex and (("." in clean) or ("e" in clean.lower()) or "f" in suffix.lower())
    if is_float:
        value = float(clean)
        new = 1.0 if value == 0 else value * 1.1
        out = f"{new:.6g}"
        if "." not in out and "e" not in out:
            out += ".0"
        return out + suffix
    if is_hex:
        digits = clean[2:]
        value = int(digits, 16)
        all_ones = value > 0 and set(digits.lower()) == {"f"}
        new = value - 1 if all_ones else value + 1
        out = format(new, "x")
        if any(c.isupper() for c in digits):
            out = out.upper()
        return clean[:2] + out.zfill(len(digits)) + suffix
    if clean[:2] in ("0b", "0B"):
        digits = clean[2:]
        value = int(digits, 2)
        return clean[:2] + format(value + 1, "b").zfill(len(digits)) + suffix
    if len(clean) > 1 and clean.startswith("0"):
        return "0" + format(int(clean, 8) + 1, "o") + suffix
    return str(int(clean) + 1) + suffix


def line_col(src: str, offset: int) -> tuple[int, int]:
    line = src.count("\n", 0, offset) + 1
    col = offset - (src.rfind("\n", 0, offset) + 1) + 1
    return line, col


def classify_braces(toks: list[Tok]) -> dict[int, str]:
    """Each '{' index mapped to 'code' (a block of statements), 'decl' or 'init'."""
    kinds: dict[int, str] = {}
    stack = ["decl"]
    match_bracket: dict[int, int] = {}
    opens: list[int] = []
    for i, t in enumerate(toks):
        if t.text == "[":
            opens.append(i)
        elif t.text == "]" and opens:
            match_bracket[i] = opens.pop()
    for i, t in enumerate(toks):
        if t.text == "{":
            prev = toks[i - 1].text if i else ";"
            prev_kind = toks[i - 1].kind if i else "punct"
            here = stack[-1]
            if prev in (")", "else", "do", "try", "mutable", "noexcept", "override", "final") or (
                    prev == "const" and i > 1 and toks[i - 2].text == ")"):
                kind = "code"
            elif prev == "]":
                k = match_bracket.get(i - 1, 0)
                before = toks[k - 1] if k else None
                kind = "init" if before is not None and (before.kind == "ident" or before.text == "]") else "code"
            elif here == "code" and prev in (";", "{", "}", ":"):
                kind = "code"
            elif here == "decl" and (prev_kind == "ident" or prev_kind == "string" or prev in (">", "}")):
                # namespace, struct, class, enum, extern "C" ... unless an initialiser.
                k = i - 1
                kind = "init"
                while k >= 0 and toks[k].text not in (";", "{", "}", "="):
                    if toks[k].text in ("namespace", "struct", "class", "union", "enum", "extern"):
                        kind = "decl"
                        break
                    k -= 1
            else:
                kind = "init"
            kinds[i] = kind
            stack.append(kind)
        elif t.text == "}" and len(stack) > 1:
            stack.pop()
    return kinds


def parse_postfix(toks: list[Tok], i: int, end: int, templates: dict[int, int]) -> tuple[int, str]:
    """Parses a name chain with calls, members and subscripts from toks[i]; returns the index
    after it and what it ends with ('call', 'name', 'incr' or '' when it is not one)."""
    def skip_group(j: int) -> int:
        opener = toks[j].text
        closer = {"(": ")", "[": "]", "{": "}"}[opener]
        depth = 0
        while j < end:
            if toks[j].text in ("(", "[", "{"):
                depth += 1
            elif toks[j].text in (")", "]", "}"):
                depth -= 1
                if depth == 0:
                    return j + 1
            j += 1
        return -1

    if i >= end:
        return i, ""
    t = toks[i]
    if t.kind == "ident" and (t.text not in KEYWORDS or t.text == "this"):
        j, last = i + 1, "name"
    elif t.text == "::" and i + 1 < end and toks[i + 1].kind == "ident":
        j, last = i + 2, "name"
    elif t.text == "(":
        j = skip_group(i)
        if j < 0:
            return i, ""
        last = "name"
    else:
        return i, ""
    while j < end:
        u = toks[j]
        if u.text in ("::", ".", "->") and j + 1 < end and toks[j + 1].kind == "ident":
            if toks[j + 1].text == "template" and j + 2 < end:
                j += 1
            j += 2
            last = "name"
        elif u.text == "<" and j in templates:
            j = templates[j] + 1
            last = "name"
        elif u.text in ("(", "["):
            k = skip_group(j)
            if k < 0:
                return i, ""
            last = "call" if u.text == "(" else "name"
            j = k
        elif u.text in ("++", "--"):
            j += 1
            last = "incr"
        else:
            break
    return j, last


def statement_mutants(src: str, toks: list[Tok], templates: dict[int, int]) -> list[tuple[int, int]]:
    """(first token, ';' token) of each statement that is a call, assignment or increment."""
    braces = classify_braces(toks)
    found: list[tuple[int, int]] = []
    stack: list[list] = [["decl", 0]]  # kind, paren depth
    at_start = False
    header_depth: list[int] = []  # depths at which a control header's ')' ends
    awaiting_case = False
    n = len(toks)
    i = 0
    while i < n:
        t = toks[i]
        ctx = stack[-1]
        if ctx[0] == "code" and ctx[1] == 0 and at_start and t.text not in ("{", "}", ";") \
                and not (t.kind == "ident" and t.text in KEYWORDS and t.text != "this"):
            # Find the statement's end.
            depth, j = 0, i
            while j < n:
                x = toks[j].text
                if x in ("(", "[", "{"):
                    depth += 1
                elif x in (")", "]", "}"):
                    depth -= 1
                    if depth < 0:
                        break
                elif x == ";" and depth == 0:
                    break
                j += 1
            if j < n and toks[j].text == ";":
                if toks[i].text in ("++", "--"):
                    k, last = parse_postfix(toks, i + 1, j, templates)
                    if last and k == j:
                        found.append((i, j))
                else:
                    s = i + 1 if toks[i].text == "*" else i
                    k, last = parse_postfix(toks, s, j, templates)
                    if last and k < j and toks[k].text in ASSIGN_OPS:
                        found.append((i, j))
                    elif k == j and s == i and last in ("call", "incr"):
                        found.append((i, j))
        at_start = False
        x = t.text
        if x == "{":
            stack.append([braces.get(i, "init"), 0])
            at_start = True
        elif x == "}":
            if len(stack) > 1:
                stack.pop()
            at_start = True
        elif x in ("(", "["):
            ctx[1] += 1
        elif x in (")", "]"):
            ctx[1] -= 1
            if x == ")" and header_depth and header_depth[-1] == ctx[1] and ctx[0] == "code":
                header_depth.pop()
                at_start = True
        elif x == ";":
            at_start = ctx[1] == 0
        elif t.kind == "ident" and x in ("if", "while", "for", "switch") and ctx[0] == "code":
            header_depth.append(ctx[1])
        elif t.kind == "ident" and x in ("else", "do") and ctx[0] == "code":
            at_start = True
        elif t.kind == "ident" and x in ("case", "default") and ctx[0] == "code":
            awaiting_case = True
        elif x == ":" and awaiting_case:
            awaiting_case = False
            at_start = True
        i += 1
    return found


def find_mutants(rel: str, src: str, kinds: set[str]) -> list[Mutant]:
    toks = tokenize(src)
    templates = template_brackets(toks)
    closers = set(templates.values())
    # Tokens whose change cannot compile or changes no behaviour: static_assert's condition,
    # template arguments, array bounds of declarations, alignas and friends.
    skip: set[int] = set()
    for i, t in enumerate(toks):
        if t.kind == "ident" and t.text in ("static_assert", "alignas", "alignof", "sizeof",
                                            "operator", "decltype") and i + 1 < len(toks):
            if t.text == "operator":
                skip.add(i + 1)
                continue
            depth, j = 0, i + 1
            while j < len(toks):
                if toks[j].text == "(":
                    depth += 1
                elif toks[j].text == ")":
                    depth -= 1
                    if depth == 0:
                        break
                skip.add(j)
                j += 1
    for a, b in templates.items():
        skip.update(range(a, b + 1))
    for i, t in enumerate(toks):
        if t.text == "[" and i >= 2 and toks[i - 1].kind == "ident" and (
                toks[i - 2].kind == "ident" or toks[i - 2].text in ("*", "&", ">")):
            j = i + 1
            while j < len(toks) and toks[j].text != "]":
                skip.add(j)
                j += 1
    out: list[Mutant] = []

    def add(kind: str, start: int, end: int, new: str) -> None:
        line, col = line_col(src, start)
        out.append(Mutant(rel, line, col, kind, start, end, src[start:end], new))

    for i, t in enumerate(toks):
        if i in skip:
            continue
        if "literal" in kinds and t.kind == "number":
            new = step_number(t.text)
            if new is not None and new != t.text:
                add("literal", t.start, t.end, new)
        elif "compare" in kinds and t.text in COMPARE_SWAP and i not in templates and i not in closers:
            add("compare", t.start, t.end, COMPARE_SWAP[t.text])
    if "remove" in kinds:
        for a, b in statement_mutants(src, toks, templates):
            start, end = toks[a].start, toks[b].end
            text = src[start:end]
            add("remove", start, end, ";" + "\n" * text.count("\n"))
    out.sort(key=lambda m: (m.start, m.kind))
    return out


def given_mutant(rel: str, src: str, spec: str) -> Mutant:
    """LINE:OLD=>NEW on the file: the first OLD on that line becomes NEW."""
    line_text, _, rest = spec.partition(":")
    old, sep, new = rest.partition("=>")
    if not sep or not line_text.isdigit():
        sys.exit(f"mutate: a change is FILE:LINE:OLD=>NEW, not '{spec}'")
    line = int(line_text)
    lines = src.split("\n")
    if line < 1 or line > len(lines):
        sys.exit(f"mutate: {rel} has no line {line}")
    base = sum(len(x) + 1 for x in lines[: line - 1])
    col = lines[line - 1].find(old)
    if col < 0 or not old:
        sys.exit(f"mutate: {rel}:{line} does not hold '{old}'")
    return Mutant(rel, line, col + 1, "given", base + col, base + col + len(old), old, new)


# ---------------------------------------------------------------------------------------------
# The build and its test programs


def run(cmd: list[str], **kw) -> subprocess.CompletedProcess:
    # A failing test may print any bytes (a changed table of text codes does): read them all.
    return subprocess.run(cmd, text=True, errors="replace", stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, **kw)


class Build:
    def __init__(self, folder: Path, jobs: int):
        self.dir = folder
        self.jobs = jobs
        query = folder / ".cmake" / "api" / "v1" / "query" / "codemodel-v2"
        reply = folder / ".cmake" / "api" / "v1" / "reply"
        if not (folder / "CMakeCache.txt").exists() or not query.exists() or not reply.exists():
            query.parent.mkdir(parents=True, exist_ok=True)
            query.touch()
            print(f"mutate: configuring {folder}", flush=True)
            r = run(["cmake", "-S", str(ROOT), "-B", str(folder), "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=Debug", "-DVDR3_SANITIZE=OFF", "-DVDR3_BUILD_BENCH=OFF",
                     "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"])
            if r.returncode:
                sys.exit(r.stdout + "\nmutate: configuring failed")
        self.targets = self._load_targets(reply)

    def _load_targets(self, reply: Path) -> dict[str, dict]:
        index = sorted(reply.glob("codemodel-v2-*.json"), key=lambda p: p.stat().st_mtime)[-1]
        model = json.loads(index.read_text())
        targets = {}
        for ref in model["configurations"][0]["targets"]:
            t = json.loads((reply / ref["jsonFile"]).read_text())
            targets[t["name"]] = t
        return targets

    def library_of(self, rel: str) -> list[str]:
        libs = [t["name"] for t in self.targets.values()
                if t["type"] in ("STATIC_LIBRARY", "OBJECT_LIBRARY", "SHARED_LIBRARY")
                and any(s["path"] == rel for s in t.get("sources", []))]
        if libs or not rel.endswith((".h", ".hpp")):
            return libs
        folder = str(Path(rel).parent)
        return [t["name"] for t in self.targets.values()
                if t["type"] in ("STATIC_LIBRARY", "INTERFACE_LIBRARY") and t["paths"]["source"] == folder]

    def test_programs(self) -> dict[str, dict]:
        return {n: t for n, t in self.targets.items()
                if t["type"] == "EXECUTABLE" and n.endswith("_tests")
                and t["paths"]["source"].startswith("tests")}

    def direct_links(self, program: dict) -> set[str]:
        lists = (ROOT / program["paths"]["source"] / "CMakeLists.txt").read_text()
        lists = re.sub(r"#[^\n]*", "", lists)
        names: set[str] = set()
        for m in re.finditer(r"\b(vdr3_tests|target_link_libraries)\s*\(([^)]*)\)", lists):
            words = m.group(2).split()
            if m.group(1) == "target_link_libraries":
                if not words or words[0] != program["name"]:
                    continue
                words = words[1:]
            for w in words:
                if w in ("OWN_PROCESS",):
                    break
                names.add(w)
        return names

    def linked(self, program: dict) -> set[str]:
        """Every library the program links, through others too."""
        by_id = {t["id"]: n for n, t in self.targets.items()}
        return {by_id[d["id"]] for d in program.get("dependencies", []) if d["id"] in by_id}

    def test_texts(self, program: dict) -> list[str]:
        texts = []
        for s in program.get("sources", []):
            if s["path"].startswith("tests/") and s["path"].endswith((".cpp", ".h")):
                try:
                    texts.append((ROOT / s["path"]).read_text(errors="replace"))
                except OSError:
                    pass
        return texts

    def owners(self, rel: str, libs: list[str], with_demo: bool) -> list[str]:
        """The programs that name the library in their own CMakeLists.txt, and those that link
        it through another library and whose tests name the file's stem (a function it holds)."""
        stem = Path(rel).stem
        found = []
        for name, prog in self.test_programs().items():
            if not with_demo and prog["paths"]["source"].startswith("tests/demo"):
                continue
            if self.direct_links(prog) & set(libs):
                found.append(name)
            elif self.linked(prog) & set(libs) and any(stem in t for t in self.test_texts(prog)):
                found.append(name)
        return sorted(found)

    def nearest_first(self, rel: str, programs: list[str]) -> list[str]:
        """The programs whose tests name the file (its stem or its header), then the program of
        the folder that mirrors the file's (src/a/b -> tests/a/b), then the others."""
        stem = Path(rel).stem
        mirror = "tests/" + str(Path(rel).parent.relative_to("src"))

        def rank(name: str) -> tuple[int, str]:
            t = self.targets[name]
            named = any(Path(x["path"]).name.startswith(stem) for x in t.get("sources", []))
            if named or any(stem in x for x in self.test_texts(t)):
                return 0, name
            return (1 if t["paths"]["source"] == mirror else 2), name

        return sorted(programs, key=rank)

    def build(self, programs: list[str]) -> tuple[bool, str]:
        r = run(["cmake", "--build", str(self.dir), "-j", str(self.jobs), "--target", *programs])
        return r.returncode == 0, r.stdout

    def ctest_names(self, programs: list[str]) -> list[str]:
        if getattr(self, "_tests", None) is None:
            r = run(["ctest", "--test-dir", str(self.dir), "--show-only=json-v1"])
            self._tests = json.loads(r.stdout)
        data = self._tests
        paths = {str(self.dir / p["paths"]["build"] / p["nameOnDisk"]) for n, p in self.targets.items()
                 if n in programs}
        names = []
        for test in data.get("tests", []):
            cmd = test.get("command") or []
            if cmd and os.path.realpath(cmd[0]) in {os.path.realpath(p) for p in paths}:
                names.append(test["name"])
        return names

    def ctest(self, names: list[str], timeout: float, stop: bool = True) -> tuple[str, str]:
        """Runs the named tests; returns ('pass'|'fail'|'timeout', what failed)."""
        regex = "^(" + "|".join(re.escape(n) for n in names) + ")$"
        cmd = ["ctest", "--test-dir", str(self.dir), "-R", regex, "-FA", ".*", "-j", str(self.jobs),
               "--timeout", str(int(timeout) + 1), "--output-on-failure"]
        if stop:
            cmd.append("--stop-on-failure")
        env = dict(os.environ, VDR3_HEADLESS="1", SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        r = run(cmd, env=env)
        if r.returncode == 0:
            return "pass", ""
        failed = re.findall(r"^\s*\d+ - (\S+) \((\w+)\)", r.stdout, re.M)
        if any(why == "Timeout" for _, why in failed):
            return "timeout", ", ".join(n for n, _ in failed)
        return "fail", ", ".join(n for n, _ in failed) or r.stdout[-500:]


# ---------------------------------------------------------------------------------------------
# Keeping the files whole


class Restorer:
    """Puts a changed file back, whatever ends the run."""

    def __init__(self, backup_dir: Path):
        self.backup_dir = backup_dir
        self.current: tuple[Path, str] | None = None
        self.recover()

    def recover(self) -> None:
        if not self.backup_dir.exists():
            return
        for copy in self.backup_dir.rglob("*"):
            if copy.is_file():
                target = ROOT / copy.relative_to(self.backup_dir)
                target.write_bytes(copy.read_bytes())
                print(f"mutate: put back {target.relative_to(ROOT)} from a run that was stopped")
                copy.unlink()

    def apply(self, path: Path, original: str, changed: str) -> None:
        copy = self.backup_dir / path.relative_to(ROOT)
        copy.parent.mkdir(parents=True, exist_ok=True)
        copy.write_bytes(original.encode())
        self.current = (path, original)
        path.write_bytes(changed.encode())

    def restore(self) -> None:
        if self.current is None:
            return
        path, original = self.current
        path.write_bytes(original.encode())
        copy = self.backup_dir / path.relative_to(ROOT)
        if copy.exists():
            copy.unlink()
        self.current = None


class Stop(Exception):
    pass


def on_signal(signum, frame):
    raise Stop(signal.Signals(signum).name)


# ---------------------------------------------------------------------------------------------


def load_equivalents() -> dict[str, str]:
    out = {}
    if EQUIVALENTS.exists():
        for raw in EQUIVALENTS.read_text().splitlines():
            if not raw.strip() or raw.lstrip().startswith("#"):
                continue
            change, _, why = raw.partition(" | ")
            out[change.strip()] = why.strip()
    return out


# A listed change either names one change (FILE:LINE:COL: WHAT) or the same change on every line
# of a range, at any column (FILE:A-B: WHAT), for a field no code reads in each row of a table.
RANGE_ENTRY_RE = re.compile(r"^(?P<path>.+?):(?P<a>\d+)-(?P<b>\d+): (?P<what>.+)$")
ID_RE = re.compile(r"^(?P<path>.+?):(?P<line>\d+):\d+: (?P<what>.+)$")


def listed_as(entry: str, change_id: str) -> bool:
    if entry == change_id:
        return True
    r, m = RANGE_ENTRY_RE.match(entry), ID_RE.match(change_id)
    return bool(r and m and r["path"] == m["path"] and r["what"] == m["what"]
                and int(r["a"]) <= int(m["line"]) <= int(r["b"]))


def is_listed(equivalents: dict[str, str], change_id: str) -> bool:
    return change_id in equivalents or any(listed_as(e, change_id) for e in equivalents)


def parse_lines(spec: str | None) -> tuple[int, int] | None:
    if not spec:
        return None
    a, _, b = spec.partition("-")
    return int(a), int(b or a)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog="\n".join(__doc__.split("\n")[1:]))
    ap.add_argument("files", nargs="*", help="source files (relative to the root or absolute)")
    ap.add_argument("--commit", help="take the C/C++ files of src/ this commit changed")
    ap.add_argument("--change", action="append", default=[], metavar="FILE:LINE:OLD=>NEW",
                    help="run this change only (repeatable); the first OLD on LINE becomes NEW")
    ap.add_argument("--kinds", default="literal,compare,remove",
                    help="changes to make: literal, compare, remove (comma separated)")
    ap.add_argument("--lines", help="only changes on these lines, A-B")
    ap.add_argument("--sample", type=int, help="run this many changes picked at random among all the files'")
    ap.add_argument("--limit", type=int, help="run at most this many changes in all")
    ap.add_argument("--seed", type=int, default=1, help="seed of --sample (default 1)")
    ap.add_argument("--programs", help="test programs to build and run instead of the owners")
    ap.add_argument("--with-demo", action="store_true", help="count the demo programs as owners")
    ap.add_argument("--build", default=str(ROOT / "build" / "mutate"), help="build folder")
    ap.add_argument("--jobs", type=int, default=4, help="parallel build and test jobs")
    ap.add_argument("--timeout", type=float, help="seconds a test may take (default: 5 x its clean run, at least 20)")
    ap.add_argument("--list", action="store_true", help="print the changes and stop")
    ap.add_argument("--all", action="store_true", help="also run the changes listed as equivalent")
    ap.add_argument("--report", help="also append the results to this file, one a line")
    ap.add_argument("--rerun", metavar="REPORT",
                    help="run again exactly the changes a report of this script lists (its files "
                         "and its changes; a change the file no longer holds is named and left out)")
    args = ap.parse_args()

    kinds = set(args.kinds.split(","))
    given: dict[str, list[str]] = {}
    for spec in args.change:
        file, _, rest = spec.partition(":")
        given.setdefault(file, []).append(rest)
    files = list(args.files) + [f for f in given if f not in args.files]
    rerun: dict[str, set[str]] = {}
    if args.rerun:
        for text in Path(args.rerun).read_text().splitlines():
            m = re.match(r"^(?:CAUGHT|SURVIVED|NOT COMPILED)\s+(\S+?):(\d+):(\d+): (.*?)(?: \((?:fail|crash|timeout)[^)]*\))?$", text)
            if m:
                rerun.setdefault(m.group(1), set()).add(f"{m.group(1)}:{m.group(2)}:{m.group(3)}: {m.group(4)}")
        files += [f for f in rerun if f not in files]
    if args.commit:
        r = run(["git", "-C", str(ROOT), "diff", "--name-only", f"{args.commit}~1", args.commit, "--",
                 "src"])
        files += [f for f in r.stdout.split() if f.endswith((".cpp", ".c", ".h")) and (ROOT / f).exists()]
    if not files:
        ap.error("no files: name them or give --commit")
    rels = []
    for f in files:
        p = Path(f)
        p = (p if p.is_absolute() else (Path.cwd() / p)).resolve()
        if not p.exists():
            sys.exit(f"mutate: no file {f}")
        rel = str(p.relative_to(ROOT))
        if rel not in rels:
            rels.append(rel)

    equivalents = load_equivalents()
    line_range = parse_lines(args.lines)
    rng = random.Random(args.seed)
    plan: list[tuple[str, list[Mutant]]] = []
    skipped_equivalent = 0
    for rel in rels:
        src = (ROOT / rel).read_bytes().decode()
        if rel in given:
            mutants = [given_mutant(rel, src, spec) for spec in given[rel]]
        else:
            mutants = find_mutants(rel, src, kinds)
            # Whether an entry is stale is a question about the file, not about the changes run.
            all_ids = {m.id for m in mutants}
            if line_range:
                mutants = [m for m in mutants if line_range[0] <= m.line <= line_range[1]]
            if args.rerun:
                wanted = rerun.get(rel, set())
                for gone in sorted(wanted - {m.id for m in mutants}):
                    print(f"mutate: the file no longer holds this change: {gone}")
                mutants = [m for m in mutants if m.id in wanted]
            if not args.all:
                listed = [e for e in equivalents if e.startswith(rel + ":")]
                for e in listed:
                    if not any(listed_as(e, i) for i in all_ids):
                        print(f"mutate: stale equivalent entry (no such change now): {e}")
                before = len(mutants)
                mutants = [m for m in mutants if not is_listed(equivalents, m.id)]
                skipped_equivalent += before - len(mutants)
        plan.append((rel, mutants))
    if args.sample:
        # Picked among the changes of every file named, so that a sample of a whole area costs
        # one clean run of its test programs.
        every = [m for _, ms in plan for m in ms]
        picked = set(id(m) for m in rng.sample(every, min(args.sample, len(every))))
        plan = [(rel, [m for m in ms if id(m) in picked]) for rel, ms in plan]
    if args.limit is not None:
        left = args.limit
        trimmed = []
        for rel, ms in plan:
            trimmed.append((rel, ms[:max(left, 0)]))
            left -= len(trimmed[-1][1])
        plan = trimmed

    if args.list:
        for rel, ms in plan:
            for m in ms:
                print(m.id)
        print(f"{sum(len(ms) for _, ms in plan)} changes; {skipped_equivalent} listed as equivalent")
        return 0

    build = Build(Path(args.build).resolve(), args.jobs)
    restorer = Restorer(build.dir / "mutate-backup")
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, on_signal)

    totals = {"caught": 0, "survived": 0, "not compiled": 0}
    report = open(args.report, "a") if args.report else None
    try:
        # The made data folder the tests copy, once.
        env = dict(os.environ, VDR3_HEADLESS="1")
        made_image = False
        clean_runs: dict[frozenset, tuple[str, str, float]] = {}
        for rel, mutants in plan:
            if not mutants:
                continue
            if args.programs:
                programs = args.programs.split(",")
            else:
                libs = build.library_of(rel)
                if not libs:
                    print(f"mutate: {rel} belongs to no library of the build; skipped")
                    continue
                programs = build.owners(rel, libs, args.with_demo)
            if not programs:
                print(f"mutate: no test program links {rel}'s library; skipped")
                continue
            ok, out = build.build(programs + ([] if made_image else ["vdr3_make_image"]))
            if not ok:
                print(out[-3000:])
                print(f"mutate: {rel}: the unchanged build fails; skipped")
                continue
            if not made_image:
                r = run(["ctest", "--test-dir", str(build.dir), "-R", "^MadeImage$"], env=env)
                if r.returncode:
                    sys.exit(r.stdout + "\nmutate: making the test data folder failed")
                made_image = True
            programs = build.nearest_first(rel, programs)
            print(f"mutate: {rel}: {len(mutants)} changes, test programs {', '.join(programs)}", flush=True)
            by_program = {p: build.ctest_names([p]) for p in programs}

            def staged(order: list[str]) -> dict[tuple, list[str]]:
                return {tuple(order[:1]): by_program[order[0]],
                        tuple(order[1:]): [n for p in order[1:] for n in by_program[p]]}

            stage_names = staged(programs)
            key = frozenset(programs)
            if key not in clean_runs:
                began = time.monotonic()
                status, failed = build.ctest(build.ctest_names(programs), 600, stop=False)
                clean_runs[key] = (status, failed, time.monotonic() - began)
            status, failed, clean_time = clean_runs[key]
            if status != "pass":
                print(f"mutate: {rel}: tests fail without a change ({failed}); skipped")
                continue
            timeout = args.timeout or max(20.0, 5 * clean_time)
            original = (ROOT / rel).read_bytes().decode()
            for m in mutants:
                changed = original[: m.start] + m.new + original[m.end:]
                restorer.apply(ROOT / rel, original, changed)
                try:
                    # The program most likely to notice first, alone; then the others at once.
                    verdict, detail = "survived", ""
                    for stage in (programs[:1], programs[1:]):
                        if not stage:
                            continue
                        ok, out = build.build(stage)
                        if not ok:
                            verdict = "not compiled"
                            break
                        status, failed = build.ctest(stage_names[tuple(stage)], timeout)
                        if status != "pass":
                            verdict, detail = "caught", f" ({status}: {failed})"
                            # The catcher goes first for the file's next change.
                            catcher = next((p for p in programs if failed.startswith(p)), None)
                            if catcher:
                                programs.remove(catcher)
                                programs.insert(0, catcher)
                                stage_names = staged(programs)
                            break
                finally:
                    restorer.restore()
                totals[verdict] += 1
                line = f"{verdict.upper():12} {m.id}{detail}"
                print(line, flush=True)
                if report:
                    report.write(line + "\n")
                    report.flush()
    except Stop as stop:
        restorer.restore()
        print(f"mutate: stopped by {stop}; the file is restored")
        return 130
    finally:
        restorer.restore()
        if report:
            report.close()
    tried = totals["caught"] + totals["survived"]
    share = f"{100 * totals['caught'] / tried:.0f}%" if tried else "-"
    print(f"mutate: {totals['caught']} caught, {totals['survived']} survived ({share} caught), "
          f"{totals['not compiled']} not compiled, {skipped_equivalent} listed as equivalent")
    return 0 if totals["survived"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
