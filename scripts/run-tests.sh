#!/usr/bin/env bash
# Runs the ctest preset; without a display the tests get a virtual one, so the window and
# screenshot tests run on servers and in CI too.
set -euo pipefail
preset="$1"
jobs="${2:-$(nproc)}"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1400x1400x24 -noreset" ctest --preset "$preset" -j "$jobs"
fi
exec ctest --preset "$preset" -j "$jobs"
