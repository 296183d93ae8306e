#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan, warnings
# as errors) and runs every test with CTest. Exits non-zero on any failure.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/test"
bash "$ROOT/scripts/setup.sh"

start=$(date +%s)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_WERROR=ON -DVORN_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DVORN_TEST_LINE_TABLES=OFF \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,--compress-debug-sections=zlib" >/dev/null
# One compile per core: the largest test batches need about 2.3 GB each.
cmake --build "$BUILD" -j"$(nproc)"
built=$(date +%s)

status=0
(cd "$BUILD" && ASAN_OPTIONS=detect_leaks=1 ctest -j"$(nproc)" --output-on-failure --no-tests=error) || status=$?
done_at=$(date +%s)

echo "build wall time: $((built - start)) s"
echo "test wall time: $((done_at - built)) s"
exit $status
