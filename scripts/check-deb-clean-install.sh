#!/usr/bin/env bash
# Installs the Debian package (the newest in build-deb/, or the one given) on a clean Debian 12
# system, as `apt install ./skrimo_*.deb` does: a minimal chroot with apt and nothing else, made
# by mmdebstrap, where apt brings the package's dependencies and recommendations. There the
# program must
# - answer --version and show its main window on an X server of that system (Xvfb);
# - on a headless sway desktop (the sway test bed, tests/beds/sway.sh, its packages installed
#   before Skrimo as on a sway desktop) say nothing about XWayland, and capture the whole
#   screen with F9 exactly as the compositor's own screenshot (grim) shows it.
# Downloads the packages from the Debian archive.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:-$(ls -t build-deb/skrimo_*.deb | head -n 1)}")

[ -f tests/beds/sway.sh ] || { echo "the sway test bed tests/beds/sway.sh is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$deb" "$work/skrimo.deb"
cp -r tests/beds "$work/beds"
# The desktop's background: a picture whose every pixel tells where it belongs.
convert -size 1920x1080 -seed 26 plasma: -depth 8 PNG24:"$work/background.png"

# Runs inside the chroot as root, in its own folder.
cat > "$work/on-x11.sh" <<'X11'
set -e
skrimo --version
xvfb-run -a sh -c 'skrimo & pid=$!
for i in $(seq 20); do
  if xwininfo -root -tree | grep -q "Skrimo v4.1"; then kill $pid; echo main window shown; exit 0; fi
  sleep 1
done
kill $pid; echo no main window; exit 1'
X11

cat > "$work/on-sway.sh" <<'SWAY'
set -euo pipefail
cd "$(dirname "$0")"
as_user() { runuser -u wltest -- "$@"; }
# Tries the command that follows until it succeeds, for up to $1 seconds.
within() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
# Programs started in the background as the user, by their runuser's PID (it passes the
# signal on).
started=()
stop() {
  [ ${#started[@]} -eq 0 ] || kill "${started[@]}" 2>/dev/null || true
  bash ./beds/sway.sh stop "$PWD/session"
}
trap stop EXIT
bash ./beds/sway.sh start "$PWD/session" 1920x1080
eval "$(bash ./beds/sway.sh env "$PWD/session")"
install -d -o wltest shots

as_user swaymsg output HEADLESS-1 bg "$PWD/background.png" center >/dev/null
pngtopnm background.png > background.ppm
shows_background() { as_user grim -t ppm shots/desktop.ppm && cmp -s shots/desktop.ppm background.ppm; }
within 15 shows_background || { echo "the desktop does not show its background"; exit 1; }

# A keyboard that stays: one that comes and goes with each wtype races the program's binding.
runuser -u wltest -- wtype -s 86400000 & started+=($!)
# As a user starts it: the window system is the program's own choice.
runuser -u wltest -- env -u QT_QPA_PLATFORM QT_LOGGING_RULES=skrimo.debug=true skrimo \
  > skrimo.log 2>&1 & started+=($!)
has_keyboard() { grep -q 'active window: "Skrimo v4.1"' skrimo.log; }
within 30 has_keyboard || { echo "the main window never took the keyboard"; cat skrimo.log; exit 1; }
if grep -q XWayland skrimo.log || ! grep -q "window system: wayland" skrimo.log; then
  echo "Skrimo does not run as a Wayland program:"; cat skrimo.log; exit 1
fi

as_user wtype -k F9
captured() {
  as_user wl-paste --no-newline --type image/png > shots/clipboard.png 2>/dev/null &&
    pngtopnm shots/clipboard.png > shots/clipboard.ppm 2>/dev/null &&
    cmp -s shots/clipboard.ppm shots/desktop.ppm
}
if ! within 30 captured; then
  echo "F9 did not put the desktop on the clipboard: $(head -c 20 shots/clipboard.ppm 2>/dev/null | head -n 2 | tr '\n' ' ')"
  cmp shots/clipboard.ppm shots/desktop.ppm || true
  cat skrimo.log
  exit 1
fi
echo "F9 on sway equals grim's picture"
SWAY

# The bed's packages first, as a sway desktop has them (and a machine id, which an installed
# system has and D-Bus needs); then Skrimo as the README installs it.
mmdebstrap --variant=apt \
  --include=passwd,xvfb,xauth,x11-utils,netpbm \
  --include=sway,swaybg,grim,wtype,wl-clipboard,pipewire,dbus,dbus-x11,libglib2.0-bin \
  --include=xdg-desktop-portal,xdg-desktop-portal-wlr,xdg-desktop-portal-gtk \
  --customize-hook='chroot "$1" sh -c "dbus-uuidgen > /etc/machine-id"' \
  --customize-hook='mkdir -p "$1/opt/skrimo-check"' \
  --customize-hook="copy-in $work/skrimo.deb $work/beds $work/background.png $work/on-x11.sh $work/on-sway.sh /opt/skrimo-check" \
  --customize-hook='chmod -R a+rX "$1/opt/skrimo-check"' \
  --customize-hook='chroot "$1" apt-get install -y -q --install-recommends /opt/skrimo-check/skrimo.deb' \
  --customize-hook='chroot "$1" bash /opt/skrimo-check/on-x11.sh' \
  --customize-hook='chroot "$1" bash /opt/skrimo-check/on-sway.sh' \
  bookworm /dev/null
echo "installed and ran on a clean system: $deb"
