#!/usr/bin/env bash
# Starts the game in a window; on a machine without a display, plays a bots-only match headless
# and prints its account instead, so the game's main job is still visible.
set -euo pipefail
bin="$1"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --probe-window >/dev/null 2>&1; then
  exec "$bin"
fi
echo "No display found: playing a bots-only arena match headless instead (try xvfb-run for a window)."
exec "$bin" --headless --scene 2 --seconds 125 --bots-only --summary
