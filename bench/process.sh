#!/usr/bin/env bash
# Runs the whole-process benchmarks on Xvfb servers with openbox: start-up beside a bare Qt
# window and the idle memory at 1920x1080 and 3840x2160; the release of a section and F9 as
# another program sees them, at 1920x1080, 3840x2160 and 7680x4320, the first of each in fresh
# processes beside the next, and F9 beside a bare window of the viewer's size leaving the
# screen; the memory of a capture, its PNG and GIF saves and a second capture at each size.
#
#   bench/process.sh [BUILD_DIR]      RUNS=N (default 7), TRACE=1 prints the program's traces
set -euo pipefail
build=${1:-build}
runs=${RUNS:-7}
corpus=$(dirname "$0")/corpus
trace=()
[ -n "${TRACE:-}" ] && trace=(--trace)
server_pid= openbox_pid=
trap 'kill ${openbox_pid:-} ${server_pid:-} 2>/dev/null || true' EXIT

for size in 1920x1080 3840x2160 7680x4320; do
    display=:$((90 + RANDOM % 500))
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=$display openbox >/dev/null 2>&1 &
    openbox_pid=$!
    sleep 0.5
    echo "Xvfb $size"
    picture=$corpus/desktop-$size.png
    [ -f "$picture" ] || picture=$corpus/desktop-3840x2160.png
    what=(first release f9)
    [ "$size" = 7680x4320 ] || what=(startup first release f9)
    DISPLAY=$display "$build/bench/process_bench" --runs "$runs" --skrimo "$build/skrimo" \
        --bare "$build/bench/bare_window" --picture "$picture" "${trace[@]}" "${what[@]}"
    DISPLAY=$display "$build/bench/memory_bench"
    kill "$openbox_pid" "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
done
