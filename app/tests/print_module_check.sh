#!/bin/bash
# vorn-viewer --print plots through the print module: the window's module and
# its libraries (SDL2, GL with GLX or EGL, Dear ImGui, GIO) are never loaded,
# and the print module does not even name them. (The GL dispatch library that
# GLU names is loaded: the glyph tessellator needs no GL context.) A DWG
# drawing printed this way is converted by the program's own worker.
# usage: print_module_check.sh VIEWER PRINT_MODULE DRAWING WORK_DIR
set -u
viewer=$1 print_module=$2 drawing=$3 work=$4
window_libraries='libSDL2|libGL\.so|libGLX|libEGL|libimgui|libgio-2'
fail() { echo "FAIL: $*"; exit 1; }

needed=$(readelf -d "$print_module" | grep NEEDED) || fail "readelf cannot read $print_module"
if grep -Eq "$window_libraries" <<<"$needed"; then fail "the print module needs a window library: $needed"; fi

rm -rf "$work" && mkdir -p "$work"
out=$work/out.pdf
LD_DEBUG=files LD_DEBUG_OUTPUT=$work/loader "$viewer" --print "$out" "$drawing" >"$work/stdout" 2>"$work/stderr"
status=$?
[ $status -eq 0 ] || fail "vorn-viewer --print ended with $status: $(cat "$work/stderr")"
[ -s "$out" ] || fail "no plot file was written"
[ "$(head -c 5 "$out")" = "%PDF-" ] || fail "the plot file is not a PDF"
loaded=$(cat "$work"/loader.* | grep -E 'file=' | sed -E 's/.*file=([^ ]+).*/\1/' | sort -u)
grep -q 'vorn-viewer-print\.so' <<<"$loaded" || fail "the print module was not loaded: $loaded"
if grep -q 'vorn-viewer-modes\.so' <<<"$loaded"; then fail "the window module was loaded"; fi
if grep -Eq "$window_libraries" <<<"$loaded"; then
  fail "a window library was loaded: $(grep -E "$window_libraries" <<<"$loaded" | tr '\n' ' ')"
fi

# A DWG drawing printed from the module is converted by the program's own
# worker. It needs the shared sample drawings (VORN_TESTDATA, else
# ../shared/testdata beside the source tree); without them this part is
# skipped with the reason, and with CI=true their absence fails.
data=${VORN_TESTDATA:-$(cd "$(dirname "$0")/../.." && pwd)/../shared/testdata}
dwg=""
[ -d "$data" ] && dwg=$(find "$data" -path '*2010*' -name Line.dwg | head -1)
if [ -z "$dwg" ]; then
  reason="no DWG sample under $data (set VORN_TESTDATA to the sample drawings' folder)"
  [ "${CI:-}" = true ] && fail "$reason"
  echo "skipped the DWG plot: $reason"
else
  "$viewer" --print "$work/dwg.pdf" "$dwg" >"$work/dwg.stdout" 2>"$work/dwg.stderr"
  status=$?
  [ $status -eq 0 ] || fail "vorn-viewer --print of $dwg ended with $status: $(cat "$work/dwg.stderr")"
  [ "$(head -c 5 "$work/dwg.pdf")" = "%PDF-" ] || fail "the DWG plot is not a PDF"
fi
echo "vorn-viewer --print loaded $(wc -l <<<"$loaded") files, no window library"
