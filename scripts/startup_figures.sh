#!/usr/bin/env bash
# Start-up figures of the three programs: wall time from process start until
# the main window is mapped (the banner is the constructor's last step, the
# window is shown right after it) and resident memory once it stands.
# Runs one program at a time under a virtual X server with software OpenGL.
# Usage: scripts/startup_figures.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" != "--inside-x" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" --inside-x "${1:-$root/build}"
fi
bin="$2/bin"
export LIBGL_ALWAYS_SOFTWARE=1

measure() {
  local program="$1"
  local start now pid rss
  start=$(date +%s.%N)
  "$bin/$program" >/dev/null 2>&1 &
  pid=$!
  until xwininfo -root -tree 2>/dev/null | grep -q '"KORVEL v1.0"'; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "$program exited early" >&2; return 1; fi
    sleep 0.05
  done
  now=$(date +%s.%N)
  sleep 2
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  printf '%-12s %8.2f s to the window %10.0f MiB resident\n' "$program" \
    "$(echo "$now - $start" | bc)" "$(echo "$rss / 1024" | bc)"
}

for program in korvel_lite korvel_low korvel_high; do measure "$program"; done
