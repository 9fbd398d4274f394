#!/usr/bin/env bash
# Installs the Debian package (the newest in build-deb/, or the one given) on a clean Debian 12
# system: a minimal chroot with apt and nothing else, made by mmdebstrap, where apt brings the
# package's dependencies. There the program must answer --version and show its main window on
# an X server of that system (Xvfb). Downloads the packages from the Debian archive.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:-$(ls -t build-deb/skrimo_*.deb | head -n 1)}")

# Runs inside the chroot; `$!` and `$pid` belong to the inner shell.
check='
set -e
skrimo --version
xvfb-run -a sh -c "skrimo & pid=\$!
for i in \$(seq 20); do
  if xwininfo -root -tree | grep -q \"Skrimo v4.1\"; then kill \$pid; echo main window shown; exit 0; fi
  sleep 1
done
kill \$pid; echo no main window; exit 1"
'
mmdebstrap --variant=apt --include="$deb" --include=xvfb,xauth,x11-utils \
  --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
  --customize-hook="chroot \"\$1\" sh -c '$check'" \
  bookworm /dev/null
echo "installed and ran on a clean system: $deb"
