#!/usr/bin/env bash
# Sets up, builds and starts the program: scripts/run.sh [arguments for the program...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" "$root/build" >/dev/null
exec "$root/build/bin/vesktal" "$@"
