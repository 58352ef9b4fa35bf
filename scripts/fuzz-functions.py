#!/usr/bin/env python3
# Per-function coverage of one fuzz target's profile: calls and regions reached of the functions
# under src/ whose (demangled) name matches a pattern.
# Usage: scripts/fuzz-functions.py <exe> <profdata> <regex>
import json, re, subprocess, sys
exe, prof, pattern = sys.argv[1:4]
data = json.loads(subprocess.run(["llvm-cov", "export", exe, "-instr-profile=" + prof], capture_output=True, text=True, check=True).stdout)
names = subprocess.run(["c++filt"], input="\n".join(f["name"] for f in data["data"][0]["functions"]), capture_output=True, text=True).stdout.split("\n")
for f, name in zip(data["data"][0]["functions"], names):
    path = f["filenames"][0]
    if "/src/" not in path or not path.endswith(".cpp") or not re.search(pattern, name):
        continue
    regions = f["regions"]; covered = sum(1 for r in regions if r[4] > 0)
    print(f"  {name[:70]:70} calls {f['count']:>9} regions {covered}/{len(regions)}")
