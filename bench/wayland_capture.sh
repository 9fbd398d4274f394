#!/usr/bin/env bash
# Times the freeze on the Wayland road (the desktop portal's Screenshot, through its wlroots
# back end) on a headless sway desktop of 1920x1080 and of 3840x2160, side by side with grim
# writing the same picture as a whole process. The freeze is measured inside skrimo, from the
# capture's trigger to the frozen screen being shown (its own debug line), over F9 captures.
#
#   bench/wayland_capture.sh [build/skrimo] [runs]
#
# Needs the shared test bed (SESSION_SH, default ../shared/wayland/session.sh) and its packages
# (./test installs them); under root the desktop and skrimo run as the test bed's user.
set -euo pipefail
skrimo=$(realpath "${1:-build/skrimo}")
runs=${2:-9}
bed=${SESSION_SH:-$(dirname "$0")/../../shared/wayland/session.sh}
[ -f "$bed" ] || bed=/work/shared/wayland/session.sh
user=${SESSION_USER:-wltest}
dir=$(mktemp -d /tmp/skrimo-bench-XXXXXX)
chmod 755 "$dir"
skrimo_pid=
trap '[ -z "$skrimo_pid" ] || kill "$skrimo_pid" 2>/dev/null || true
      bash "$bed" stop "$dir/bed" 2>/dev/null || true; rm -rf "$dir"' EXIT

as_user() {
    if [ "$(id -u)" = 0 ]; then runuser -u "$user" -- "$@"; else "$@"; fi
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for size in 1920x1080 3840x2160; do
    bash "$bed" start "$dir/bed" "$size"
    eval "$(bash "$bed" env "$dir/bed")"
    export DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR WAYLAND_DISPLAY XDG_CURRENT_DESKTOP \
        XDG_SESSION_TYPE QT_QPA_PLATFORM SWAYSOCK
    # A keyboard that stays: the headless seat has none, and one that comes and goes with each
    # wtype races the client's binding of it.
    as_user wtype -s 86400000 &
    keyboard_pid=$!
    cp "$skrimo" "$dir/skrimo"
    [ "$(id -u)" != 0 ] || chown -R "$user" "$dir/skrimo"
    # grim as a whole process, writing the desktop's picture.
    grim_ms=$(for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        as_user grim "$dir/bed/grim.png"
        echo $((($(date +%s%N) - start) / 1000))
    done | median)
    # skrimo's freeze on the portal road.
    log=$dir/skrimo-$size.log
    as_user env QT_LOGGING_RULES="skrimo.debug=true" "$dir/skrimo" 2> "$log" &
    skrimo_pid=$!
    for _ in $(seq 100); do grep -q "window system" "$log" && break; sleep 0.1; done
    sleep 1
    for i in $(seq "$runs"); do
        as_user wtype -k F9
        for _ in $(seq 200); do
            [ "$(grep -c 'frozen screen up' "$log")" -ge "$i" ] && break
            sleep 0.05
        done
        sleep 0.5 # the viewer opens and takes the keyboard
    done
    seen=$(grep -c 'frozen screen up' "$log" || true)
    [ "$seen" = "$runs" ] || echo "$size: only $seen of $runs captures came" >&2
    freeze_ms=$(grep -o 'frozen screen up [0-9.]*' "$log" | awk '{print $4 * 1000}' | median)
    read_ms=$(grep -o 'screen read [0-9x]* in [0-9.]*' "$log" | awk '{print $5 * 1000}' | median)
    kill "$skrimo_pid" "$keyboard_pid"; wait "$skrimo_pid" 2>/dev/null || true; skrimo_pid=
    bash "$bed" stop "$dir/bed"
    sleep 0.5
    awk -v s="$size" -v n="$seen" -v g="$grim_ms" -v r="$read_ms" -v f="$freeze_ms" 'BEGIN {
        printf "%s: medians of %d, ms: grim %.1f | portal read %.1f | skrimo freeze %.1f (%.2fx grim)\n",
               s, n, g / 1000, r / 1000, f / 1000, f / g }'
done
