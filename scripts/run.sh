#!/usr/bin/env bash
# Installs what is missing, builds an optimised program and runs it. With no game data in
# $VDR3_DATA (or "Image" beside the program) it runs on the synthetic demo data.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build=${VDR3_RUN_BUILD:-$here/build/release}
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVDR3_BUILD_TESTS=OFF -DVDR3_BUILD_BENCH=OFF
exec "$build/src/shell/vdr3" "$@"
