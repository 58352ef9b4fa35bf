#!/usr/bin/env python3
# How often a bounded fuzz run reached each named place in the parsers: a line found by its
# text in a source file, with the count clang's coverage gives that line. A place whose text is
# no longer in its file is reported as such, so the list cannot go stale unnoticed.
# Usage: scripts/fuzz-sites.py <exe> <profdata>
import re, subprocess, sys

# (file under src/, text on the line, what reaching it shows)
SITES = [
    ("game/loader/lzss.cpp", "uint32_t out = lzss_decode(input, output, n, s.first_piece", "LZSS decoder, streamed"),
    ("game/loader/link_parse.cpp", "s.packed = true;", "packed LINK entry opened"),
    ("emu/gif/gif.cpp", "EmuGifPackedAd(at, uint32_t(nloop)", "GIF PACKED with A+D"),
    ("emu/gif/gif.cpp", "packed_items(tag, at, limit);", "GIF PACKED, other registers"),
    ("emu/gif/gif.cpp", "EmuGifReglist(at, uint32_t(nloop)", "GIF REGLIST"),
    ("emu/gif/gif.cpp", "g_list.image_pending = uint32_t(nloop);", "GIF IMAGE"),
    ("emu/gif/gif.cpp", "port_block(tag, at, limit);", "GIF fourth mode (port block)"),
    ("emu/gif/gif.cpp", "RenderCommand(GsRenderCommand{data}.command(), item);", "GIF render command"),
    ("emu/vif/vif1.cpp", "cap.at649_s8 = source;", "UNPACK, CL 4 WL 2 (weights)"),
    ("emu/vif/vif1.cpp", "cap.at1_v3 = source;", "UNPACK, CL 4 WL 1"),
    ("emu/vif/vif1.cpp", "const bool v4_32 = format == VifFormat::V4_32;", "UNPACK, CL 4 WL 4"),
    ("emu/vif/vif1.cpp", "uint32_t& k = cap.list_count;", "UNPACK, CL 6 WL 1"),
    ("emu/vif/vif1.cpp", "DbgReportOnce(kModule, 268);", "UNPACK, any other CL and WL"),
    ("emu/vif/vif1.cpp", "g_render_manager->RenderRunMicroProgram(g_vu.program);", "micro-program start (MSCNT)"),
]

exe, prof = sys.argv[1:3]
# One listing of every source the program holds, headed by each file's path; lines read
# "  597|  1.17k|    text".
out = subprocess.run(["llvm-cov", "show", exe, "-instr-profile=" + prof, "-use-color=false"],
                     capture_output=True, text=True).stdout
files, current = {}, None
for l in out.splitlines():
    if l.endswith(":") and not l.startswith(" "):
        current = files.setdefault(l[:-1], [])
    elif current is not None and re.match(r"^\s*\d+\|", l):
        current.append(l.split("|", 2))
for path, text, label in SITES:
    lines = next((v for k, v in files.items() if k.endswith("src/" + path)), None)
    if lines is None or all(l[1].strip() in ("0", "") for l in lines):
        continue  # a file this program does not hold, or only links in
    hits = [l for l in lines if len(l) == 3 and text in l[2]]
    if not hits:
        print(f"  {label:36} text not found in {path}")
        continue
    count = hits[0][1].strip()
    print(f"  {label:36} {'reached ' + count if count not in ('0', '') else 'NOT reached'}")
