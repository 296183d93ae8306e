#!/bin/bash
# What vorn-viewer answers before it loads a module. Without its modules next
# to it, or with a file there that is not one of them, the mode does not start,
# the message names the module file and the status is 1; --version and a DWG
# worker copy need no module, and a worker that cannot write its reply ends
# with status 1.
# usage: launcher_check.sh VIEWER WORK_DIR
set -u
viewer=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
cp "$viewer" "$work/vorn-viewer" || fail "cannot copy $viewer"
touch "$work/a.dxf"

# run EXPECTED_STATUS EXPECTED_STDERR ARGS...
run() {
  local want_status=$1 want_err=$2
  shift 2
  "$work/vorn-viewer" "$@" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ $status -eq "$want_status" ] || fail "vorn-viewer $* ended with $status, not $want_status: $(cat "$work/stderr")"
  [ "$(cat "$work/stderr")" = "$want_err" ] || fail "vorn-viewer $* wrote: $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "vorn-viewer $* wrote to standard output: $(cat "$work/stdout")"
}

print_module=$work/vorn-viewer-print.so
modes_module=$work/vorn-viewer-modes.so
tail_text="; build the whole program, or install the module next to the executable"
run 1 "vorn-viewer: the plotting and printing modes could not be loaded from $print_module ($print_module: cannot open shared object file: No such file or directory)$tail_text" \
  --print "$work/out.pdf" "$work/a.dxf"
run 1 "vorn-viewer: the window, plotting and printing modes could not be loaded from $modes_module ($modes_module: cannot open shared object file: No such file or directory)$tail_text" \
  "$work/a.dxf"
[ ! -e "$work/out.pdf" ] || fail "a plot file was written"

# A shared library that exports no entry of ours (one the program has loaded already).
other=$(ldd "$viewer" | sed -nE 's/.*=> (\/[^ ]*libz\.so[^ ]*) .*/\1/p' | head -1)
[ -n "$other" ] || fail "no system library to stand in for a module: $(ldd "$viewer")"
ln -s "$other" "$print_module"
run 1 "vorn-viewer: $print_module has no vorn_viewer_run_mode; it is not this program's module" --list-printers

"$work/vorn-viewer" --version >"$work/stdout" 2>"$work/stderr" || fail "--version failed without the modules"
[ "$(cat "$work/stdout")" = "Vorn Viewer 0.21.0" ] || fail "--version wrote: $(cat "$work/stdout")"

"$work/vorn-viewer" --dwg-worker </dev/null >"$work/reply" 2>"$work/stderr"
status=$?
[ $status -eq 0 ] || fail "a worker copy ended with $status: $(cat "$work/stderr")"
[ -s "$work/reply" ] || fail "a worker copy wrote no reply"
[ ! -s "$work/stderr" ] || fail "a worker copy wrote: $(cat "$work/stderr")"
"$work/vorn-viewer" --dwg-worker </dev/null >&- 2>"$work/stderr"
status=$?
[ $status -eq 1 ] || fail "a worker copy that cannot write its reply ended with $status, not 1"
echo "vorn-viewer answers --version and the worker and reports missing and foreign modules"
