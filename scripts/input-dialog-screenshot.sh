#!/usr/bin/env bash
# Screenshot of the input configuration dialog under Xvfb (not part of CI).
# Usage: scripts/input-dialog-screenshot.sh [build-dir] [out.png] [language code]
# Needs Xvfb and ImageMagick's import. The dialog reads bindings from a fresh settings file.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/input}
out=${2:-$build/input-dialog.png}
language=${3:-3}

cmake --build "$build" --target shell_input_dialog_show >/dev/null

n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
config=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$config"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

DISPLAY=":$n" VDR3_CONFIG="$config/registry.ini" ASAN_OPTIONS=detect_leaks=0 \
  "$build/tests/shell/shell_input_dialog_show" --language "$language" --select 35 \
  --close-after 8 >/dev/null &
app=$!
sleep 3
DISPLAY=":$n" import -window root "$out"
wait "$app"
echo "$out"
