#!/bin/bash
# Runs a window check under a virtual X server. Without xvfb-run the check is
# skipped (exit 77) with its reason, unless CI=true asks for a failure.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed"
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
