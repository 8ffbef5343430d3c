#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer (and AddressSanitizer and UBSan) and runs
# each for a fixed number of inputs from its seeds, with a fixed random seed so that a run is
# repeatable: scripts/fuzz.sh [inputs per target, default 30000] [seconds cap per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-30000}
seconds=${2:-60}
build="$root/build-fuzz"
bash "$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESKTAL_FUZZ=ON -DVESKTAL_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_all --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:allocator_may_return_null=1
failed=0
for target in "$build"/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target" _fuzz)
    work=$(mktemp -d)
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
    echo "fuzzing $name: $runs inputs"
    if ! (cd "$work" && "$target" -seed=1 -runs="$runs" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
            -print_final_stats=0 "$work" >"$work.log" 2>&1); then
        echo "fuzz target $name failed:"; tail -n 40 "$work.log"; failed=1
    fi
    rm -rf "$work" "$work.log"
done
exit $failed
