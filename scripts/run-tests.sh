#!/usr/bin/env bash
# Runs the ctest preset; without a display the tests get a virtual one, so the window and
# screenshot tests run on servers and in CI too.
set -euo pipefail
preset="$1"
jobs="${2:-$(nproc)}"
extra=()
# LeakSanitizer's exit-time scan can fail on its own ("does not work under ptrace") while Mesa's
# software rasteriser threads wind down; a test that fails that way gets one more run.
if [ "$preset" = asan ]; then extra=(--repeat until-pass:2); fi
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 720x1280x24 -noreset" ctest --preset "$preset" -j "$jobs" "${extra[@]}"
fi
exec ctest --preset "$preset" -j "$jobs" "${extra[@]}"
