#!/usr/bin/env bash
# Times the freeze on each Wayland desktop and each of its screen roads, beside the desktop's
# own screenshot service in the same run: F8 until the frozen windows are shown (skrimo's own
# debug line "frozen screen up"), then Esc, RUNS times a road. The yardsticks:
#   sway   grim's screencopy in process, the pixels in its shared memory; and grim itself, a
#          whole process writing the desktop's picture (PPM, and PNG as shipped)
#   KDE    org.kde.KWin.ScreenShot2.CaptureWorkspace, the pixels read from its pipe
#   GNOME  org.gnome.Shell.Screenshot.Screenshot, the shell writing its PNG; and that PNG read
#          back, the pixels in memory as a freeze has them
# Each desktop is one output of 1920x1080 on its test bed (tests/beds); the roads are forced
# through SKRIMO_SCREEN_SOURCE. Prints the median and quartiles of each row, in ms.
#
#   bench/wayland_freeze.sh [BUILD_DIR] [RUNS]      DESKTOPS="sway kde gnome" by default
#
# BASELINE=OTHER_BUILD_DIR times that build's skrimo too, for a before and after in one run.
# The rows of a desktop take turns, ROUND runs each (5 by default), so that a load that comes
# and goes meanwhile falls on every row alike.
#
# Needs the beds' packages (scripts/install-deps.sh --test); under root the desktops and skrimo
# run as the beds' user.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-15}
round=${ROUND:-5}
beds=${WLBED_DIR:-$(dirname "$(realpath "$0")")/../tests/beds}
desktops=${DESKTOPS:-sway kde gnome}
user=${SESSION_USER:-wltest}
work=$(mktemp -d /tmp/skrimo-freeze-XXXXXX)
chmod 755 "$work"
bed=; dir=; skrimo_pid=; keyboard_pid=
cleanup() {
    [ -z "$skrimo_pid" ] || kill "$skrimo_pid" 2>/dev/null || true
    [ -z "$keyboard_pid" ] || kill "$keyboard_pid" 2>/dev/null || true
    [ -z "$bed" ] || bash "$bed" stop "$dir" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

as_user() {
    if [ "$(id -u)" = 0 ]; then runuser -u "$user" -- "$@"; else "$@"; fi
}
# Grim as a whole process writing the desktop in the format given, COUNT times.
grims() {
    local kind=$1 count=$2
    for i in $(seq "$count"); do
        [ "$i" = 1 ] || sleep 1 # apart, as compositor_shot's shots are
        local start
        start=$(date +%s%N)
        as_user grim -t "$kind" "$dir/grim.$kind"
        echo "$((($(date +%s%N) - start) / 1000))" | awk '{print $1 / 1000}'
    done
}
shots() { as_user "$build/bench/compositor_shot" "$1" "$2" "$dir/shell.png"; }

# Median and quartiles of the numbers on stdin.
quartiles() {
    sort -n | awk '{a[NR] = $1}
        END { if (NR == 0) { print "-"; exit }
              q = int((NR + 3) / 4); m = int((NR + 1) / 2); t = NR + 1 - q
              printf "%7.1f  [%6.1f, %6.1f]  n=%d", a[m], a[q], a[t], NR }'
}
row() { printf '%-7s %-34s %s\n' "$1" "$2" "$(quartiles)"; }
bed_script() {
    case $1 in
    sway) for s in sway.sh session.sh; do [ -f "$beds/$s" ] && { echo "$beds/$s"; return; }; done ;;
    *) echo "$beds/$1.sh" ;;
    esac
}
key() {
    if [ "$desktop" = sway ]; then as_user wtype -k "$1"; else bash "$bed" input "$dir" key "$1"; fi
}

# Skrimo (the binary given, in $work) on the road given, COUNT times: the freeze of each F8,
# in ms.
freezes() {
    local road=$1 binary=$2 count=$3 log=$work/$desktop-$1-$2.log
    # Started without a shell between, so that its PID is the one to stop; its output stays out
    # of the pipe that carries the times.
    local run=(env QT_LOGGING_RULES="skrimo.debug=true" SKRIMO_SCREEN_SOURCE="$road" "$work/$binary")
    [ "$(id -u)" != 0 ] || run=(runuser -u "$user" -- "${run[@]}")
    "${run[@]}" > /dev/null 2> "$log" &
    skrimo_pid=$!
    for _ in $(seq 150); do grep -q "screen source" "$log" && break; sleep 0.1; done
    sleep 1.5 # the main window is up and has the keyboard
    for i in $(seq "$count"); do
        key F8
        for _ in $(seq 200); do
            [ "$(grep -c 'frozen screen up' "$log")" -ge "$i" ] && break
            sleep 0.05
        done
        key Escape
        sleep 0.8 # the main window comes back and takes the keyboard
    done
    grep -q "screen source: $road" "$log" || echo "$desktop: skrimo did not take the $road road" >&2
    ! grep -q "asking the portal" "$log" || echo "$desktop: the $road road fell back" >&2
    kill "$skrimo_pid"; wait "$skrimo_pid" 2>/dev/null || true; skrimo_pid=
    grep -o 'frozen screen up [0-9.]*' "$log" | awk '{print $4}'
}

cp "$build/skrimo" "$work/skrimo"
[ -z "${BASELINE:-}" ] || cp "$BASELINE/skrimo" "$work/skrimo-baseline"
[ ! -f "$build/skrimo.html" ] || cp "$build/skrimo.html" "$work/"
[ "$(id -u)" != 0 ] || chown -R "$user" "$work"
printf '%-7s %-34s %s\n' desktop "what (ms)" "median  [quartiles]"
for desktop in $desktops; do
    bed=$(bed_script "$desktop"); dir=$work/$desktop
    # A bed that builds its tools first (KDE's input device).
    ! grep -q '^prepare)' "$bed" || bash "$bed" prepare "$dir" >/dev/null 2>&1
    bash "$bed" start "$dir" 1920x1080 >/dev/null
    eval "$(bash "$bed" env "$dir")"
    export DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR WAYLAND_DISPLAY XDG_CURRENT_DESKTOP \
        XDG_SESSION_TYPE QT_QPA_PLATFORM
    # Each row: its label, and the command that times COUNT runs when COUNT is added.
    labels=(); commands=()
    add_row() { labels+=("$1"); commands+=("$2"); }
    case $desktop in
    sway)
        export SWAYSOCK
        # A keyboard that stays: one that comes and goes with each key races skrimo's binding.
        keyboard=(wtype -s 86400000)
        [ "$(id -u)" != 0 ] || keyboard=(runuser -u "$user" -- "${keyboard[@]}")
        "${keyboard[@]}" > /dev/null & keyboard_pid=$!
        add_row "screencopy as grim (in process)" "shots screencopy"
        add_row "grim -t ppm (whole process)" "grims ppm"
        add_row "grim -t png (whole process)" "grims png"
        roads="screencopy portal" ;;
    kde)
        add_row "KWin ScreenShot2 (in process)" "shots kwin"
        roads="kwin portal" ;;
    gnome)
        add_row "Shell Screenshot (in process)" "shots gnome"
        add_row "Shell Screenshot, PNG read back" "shots gnome-read"
        roads="portal" ;;
    esac
    for road in $roads; do
        add_row "skrimo freeze, $road road" "freezes $road skrimo"
        [ -z "${BASELINE:-}" ] || add_row "baseline freeze, $road road" "freezes $road skrimo-baseline"
    done
    left=$runs
    while [ "$left" -gt 0 ]; do
        count=$((left < round ? left : round))
        for i in "${!commands[@]}"; do
            ${commands[$i]} "$count" >> "$work/$desktop-row$i"
        done
        left=$((left - count))
    done
    for i in "${!labels[@]}"; do
        row "$desktop" "${labels[$i]}" < "$work/$desktop-row$i"
    done
    [ -z "$keyboard_pid" ] || { kill "$keyboard_pid"; keyboard_pid=; }
    bash "$bed" stop "$dir" >/dev/null 2>&1 || true
    bed=
done
