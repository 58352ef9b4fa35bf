#!/usr/bin/env bash
# Shows respatch on a private X server and saves a screenshot of the screen as a PNG.
# Usage: scripts/respatch-screenshot.sh [respatch-binary] [out.png]
#   respatch-binary defaults to build/patcher/src/patcher/respatch, out.png to respatch.png.
# Needs xvfb-run (xvfb, xauth) and ImageMagick's import. Not part of CI.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$here/build/patcher/src/patcher/respatch}")
out=$(realpath -m "${2:-respatch.png}")
[ -x "$bin" ] || { echo "no respatch at $bin (build it first)" >&2; exit 1; }

export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" bash -c '
  set -euo pipefail
  bin=$1 out=$2
  # An empty folder, so that a click on Patch could not touch anything.
  work=$(mktemp -d)
  trap "rm -rf \"$work\"" EXIT
  (cd "$work" && exec "$bin") &
  pid=$!
  # Wait until the form is mapped (at most 10 s).
  for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Resolution Patcher\""; then break; fi
    sleep 0.1
  done
  sleep 0.5
  import -window root "$out"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' bash "$bin" "$out"
echo "wrote $out"
