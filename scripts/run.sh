#!/usr/bin/env bash
# Installs what is missing, builds an optimised program and runs it. With no game data in
# $VDR3_DATA (or "Image" beside the program) it first writes the synthetic demo folder and runs
# on that.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build=${VDR3_RUN_BUILD:-$here/build/release}
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVDR3_BUILD_TESTS=OFF -DVDR3_BUILD_BENCH=OFF
program="$build/src/shell/vdr3"
data=${VDR3_DATA:-$(dirname "$program")/Image}
if [ ! -d "$data" ]; then
  data="$build/demo/Image"
  echo "run.sh: no game data found; running on the synthetic folder $data" >&2
  "$build/tools/make_image/vdr3_make_image" "$data" >&2
fi
export VDR3_DATA=$data
exec "$program" "$@"
