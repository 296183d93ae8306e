#!/usr/bin/env bash
# Installs what is missing, builds Vorn Viewer in Release and runs it with the
# given arguments; without arguments it opens the sample drawing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$ROOT/build/release" --target vorn-viewer
if [ "$#" -eq 0 ]; then
  set -- "$ROOT/samples/vorn-sample.dxf"
fi
exec "$ROOT/build/release/app/vorn-viewer" "$@"
