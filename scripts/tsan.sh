#!/usr/bin/env bash
# The page pool's tests under ThreadSanitizer: scripts/tsan.sh [build-dir]
# Builds only the two test programs that hold them, in a build of their own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build-tsan"}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESKTAL_TSAN=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target imaging_tests document_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export QT_QPA_PLATFORM=offscreen
"$build/tests/imaging_tests" --gtest_filter='PagePool.*'
"$build/tests/document_tests" --gtest_filter='PagePool.*:BuildPages.*:PageCache.*:PageReadAhead.*'
