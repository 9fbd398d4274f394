#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan, UBSan, libFuzzer) into DIR and runs each one for
# SECONDS on a scratch copy of its seed corpus (fuzz/corpus/NAME, plus fuzz/regressions/NAME).
#
#   fuzz/run.sh DIR SECONDS
#
# A crash stops with the failing input kept in DIR/findings/NAME; copy it to
# fuzz/regressions/NAME/, where every build's unit tests replay it, and fix the cause.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
seconds=$2

if [ ! -f "$dir/build.ninja" ]; then
    CXX=clang++ cmake -S . -B "$dir" -G Ninja -DSKRIMO_FUZZ=ON -DSKRIMO_WARNINGS_AS_ERRORS=ON \
        -DSKRIMO_SANITIZE=address,undefined,fuzzer-no-link -DCMAKE_UNITY_BUILD=ON \
        -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
fi
# The fuzz targets alone: the rest of the tree is built and tested by the other builds.
cmake --build "$dir" --parallel "$(nproc)" --target fuzz/all

# Qt's offscreen platform: the targets need no display, but Qt may ask for one.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
# One target's run; its report is printed whole, as targets run side by side.
fuzz_one() {
    local fuzzer=$1 name work findings seeds start runs
    name=$(basename "$fuzzer" _fuzzer)
    work="$dir/fuzz-work/$name"
    findings="$dir/findings/$name"
    rm -rf "$work"
    mkdir -p "$work" "$findings"
    seeds=(fuzz/corpus/"$name")
    [ -d fuzz/regressions/"$name" ] && seeds+=(fuzz/regressions/"$name")
    start=$(date +%s)
    if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
        -artifact_prefix="$findings/" "$work" "${seeds[@]}" >"$dir/fuzz-$name.log" 2>&1; then
        runs=$(grep -o 'Done [0-9]* runs' "$dir/fuzz-$name.log" | tail -1 || true)
        echo "fuzz $name: no finding in $(($(date +%s) - start)) s (${runs:-?})"
    else
        { echo "fuzz $name: FINDING, input kept in $findings; log: $dir/fuzz-$name.log"
          tail -30 "$dir/fuzz-$name.log"; } >&2
        return 1
    fi
}

# As many targets at a time as there are processors.
status=0
running=0
for fuzzer in "$dir"/fuzz/*_fuzzer; do
    if [ "$running" -ge "$(nproc)" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
    fuzz_one "$fuzzer" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
