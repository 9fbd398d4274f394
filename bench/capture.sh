#!/usr/bin/env bash
# Runs the capture benchmark on X servers of 1920x1080 and 3840x2160 (Xvfb) and on desktops of
# real RandR monitors (Xorg with the dummy driver, through the bed tests/beds/monitors.sh, or
# MONITORS_SH): 3840x2160 beside 1920x1080, and 3840x2160 alone. Each has openbox; the first
# capture of fresh processes is compared with later ones. The monitor desktops need root;
# without it they are left out, with the reason.
set -euo pipefail
bench=${1:-build/bench/capture_bench}
runs=${FIRST_RUNS:-9}
monitors=${MONITORS_SH:-$(dirname "$0")/../tests/beds/monitors.sh}
server_pid= openbox_pid= monitor_dir=
trap 'kill ${openbox_pid:-} ${server_pid:-} 2>/dev/null || true
      [ -z "$monitor_dir" ] || bash "$monitors" stop "$monitor_dir"' EXIT

# The benchmark on a display that is up: a window manager, repeated runs, fresh processes.
run_on() {
    local display=$1 firsts=()
    DISPLAY=$display openbox >/dev/null 2>&1 &
    openbox_pid=$!
    sleep 0.5
    DISPLAY=$display "$bench"
    for _ in $(seq "$runs"); do firsts+=("$(DISPLAY=$display "$bench" --first)"); done
    # Each run prints the freeze until shown, and until its picture and instructions are on
    # the screen.
    median_of() {
        printf '%s\n' "${firsts[@]}" | awk -v c="$1" '{print $c}' | sort -n |
            awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
    }
    printf '  first freeze of a fresh process, medians of %d: shown %s, picture and its ' "$runs" \
        "$(median_of 1)"
    printf 'instructions on the screen %s\n' "$(median_of 2)"
    kill "$openbox_pid" 2>/dev/null || true
}

# Xvfb shares its framebuffer as a file (-fbdir): the benchmark watches the screen there, as
# it is drawn, rather than through requests that wait for the server to turn to them.
framebuffer_dir=$(mktemp -d)
for size in 1920x1080 3840x2160; do
    display=:$((90 + RANDOM % 500))
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -fbdir "$framebuffer_dir" \
        >/dev/null 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    echo "Xvfb $size"
    export SKRIMO_BENCH_FRAMEBUFFER=$framebuffer_dir/Xvfb_screen0
    run_on "$display"
    unset SKRIMO_BENCH_FRAMEBUFFER
    kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
done
rm -rf "$framebuffer_dir"

if [ "$(id -u)" != 0 ] || [ ! -f "$monitors" ]; then
    echo "monitor desktops left out: they need root and $monitors (set MONITORS_SH)"
    exit 0
fi
for layout in "3840x2160 1920x1080" "3840x2160"; do
    display=:$((600 + RANDOM % 300))
    monitor_dir=$(mktemp -d)
    # shellcheck disable=SC2086 # one argument per monitor
    bash "$monitors" start "$monitor_dir" "$display" $layout
    echo "Xorg monitors $layout"
    run_on "$display"
    bash "$monitors" stop "$monitor_dir"
    monitor_dir=
    wait 2>/dev/null || true
done
