#!/usr/bin/env bash
# Runs the capture benchmark on X servers of 1920x1080 and 3840x2160 with openbox, and
# compares the first capture of fresh processes with later ones.
set -euo pipefail
bench=${1:-build/bench/capture_bench}
runs=${FIRST_RUNS:-9}

for size in 1920x1080 3840x2160; do
    display=:$((90 + RANDOM % 500))
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    openbox_pid=
    trap 'kill $xvfb ${openbox_pid:-} 2>/dev/null || true' EXIT
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=$display openbox >/dev/null 2>&1 &
    openbox_pid=$!
    sleep 0.5
    DISPLAY=$display "$bench"
    firsts=()
    for _ in $(seq "$runs"); do firsts+=("$(DISPLAY=$display "$bench" --first)"); done
    printf '  first freeze of a fresh process, median of %d: %s\n' "$runs" \
        "$(printf '%s\n' "${firsts[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
    kill "$openbox_pid" "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
done
