#!/usr/bin/env bash
# Sets up the machine (system packages, build) and starts KORVEL.
# Usage: scripts/run.sh [high|low|lite]   (default: high)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
edition="${1:-high}"
case "$edition" in
  high|low|lite) ;;
  *) echo "usage: $0 [high|low|lite]" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh" "$root/build"
exec "$root/build/bin/korvel_$edition"
