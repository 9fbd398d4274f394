#!/usr/bin/env bash
# Runs the whole-process benchmarks on Xvfb servers with openbox: start-up beside a bare Qt
# window and the idle memory at 1920x1080 and 3840x2160; the release of a section and F9 as
# another program sees them, at 1920x1080, 3840x2160 and 7680x4320, the first of each in fresh
# processes beside the next, and F9 beside a bare window of the viewer's size leaving the
# screen; the memory of a capture, its PNG and GIF saves and a second capture at each size.
# Start-up runs on a session bus of its own, as on a desktop: without one, every Qt program
# waits at start-up for the bus library's vain attempt to start one.
#
#   bench/process.sh [BUILD_DIR]
#     RUNS=N       captures of each kind (default 7)
#     LAUNCHES=N   start-up rounds (default 9)
#     EARLIER=PATH another build of the program, launched in the same start-up rounds
#     ROWS="..."   some of: startup first release f9 memory (default all)
#     TRACE=1      prints the program's traces
set -euo pipefail
build=${1:-build}
rows=" ${ROWS:-startup first release f9 memory} "
corpus=$(dirname "$0")/corpus
options=(--runs "${RUNS:-7}" --launches "${LAUNCHES:-9}" --skrimo "$build/skrimo"
    --bare "$build/bench/bare_window")
[ -n "${TRACE:-}" ] && options+=(--trace)
[ -n "${EARLIER:-}" ] && options+=(--earlier "$EARLIER")
server_pid= openbox_pid=
trap 'kill ${openbox_pid:-} ${server_pid:-} 2>/dev/null || true' EXIT

for size in 1920x1080 3840x2160 7680x4320; do
    startup=
    [[ $rows == *" startup "* && $size != 7680x4320 ]] && startup=1
    captures=()
    for row in first release f9; do
        [[ $rows == *" $row "* ]] && captures+=("$row")
    done
    memory=
    [[ $rows == *" memory "* ]] && memory=1
    [ -n "$startup" ] || [ ${#captures[@]} -gt 0 ] || [ -n "$memory" ] || continue

    display=:$((90 + RANDOM % 500))
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=$display openbox >/dev/null 2>&1 &
    openbox_pid=$!
    sleep 0.5
    echo "Xvfb $size, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    picture=$corpus/desktop-$size.png
    [ -f "$picture" ] || picture=$corpus/desktop-3840x2160.png
    if [ -n "$startup" ]; then
        # The bus daemon's complaint that it may not raise its file limit is no news.
        DISPLAY=$display dbus-run-session -- "$build/bench/process_bench" "${options[@]}" \
            startup 2> >(grep -v 'Failed to set fd limit' >&2)
    fi
    if [ ${#captures[@]} -gt 0 ]; then
        DISPLAY=$display "$build/bench/process_bench" "${options[@]}" --picture "$picture" \
            "${captures[@]}"
    fi
    if [ -n "$memory" ]; then
        DISPLAY=$display "$build/bench/memory_bench"
    fi
    kill "$openbox_pid" "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
done
