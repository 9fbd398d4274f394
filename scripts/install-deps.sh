#!/usr/bin/env bash
# Installs the Debian packages that building (and, with --test, testing) Skrimo needs.
# Quick when everything is there: it asks dpkg first and calls apt-get only for what is missing.
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
  libcups2-dev
  libxcb1-dev libxcb-shm0-dev libxcb-image0-dev libx11-xcb-dev
  fonts-dejavu-core
  qt6-wayland qt6-base-private-dev libwayland-dev libwayland-bin
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev clang-format git
  # The compiler cache: a second ./test in the same clone compiles only what changed.
  ccache
  xvfb openbox xdotool xclip x11-utils x11-xserver-utils
  xserver-xorg-core xserver-xorg-video-dummy
  imagemagick netpbm libtiff-tools giflib-tools pngcheck poppler-utils libjpeg-turbo-progs
  cups cups-client cups-bsd printer-driver-cups-pdf
  desktop-file-utils appstream man-db librsvg2-bin
  dpkg-dev debhelper fakeroot lintian mmdebstrap
  clang libclang-rt-14-dev
  libimagequant-dev
  sway swaybg grim wtype wl-clipboard pipewire dbus dbus-x11
  xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  # sway's X server: the program runs through it when it is made to use X11 on Wayland.
  xwayland
  locales
  # The accessibility test reads the program's tree as a screen reader does: the AT-SPI bus and
  # registry, and the GObject bindings of its client library for the walker scripts.
  at-spi2-core gir1.2-atspi-2.0 python3-gi
  # The GNOME test bed: GNOME Shell as the compositor, its portal, and the bed's helpers
  # (python3-gi with GDK for input, gsettings for a still desktop).
  gnome-shell xdg-desktop-portal-gnome python3-gi gir1.2-gtk-3.0 libglib2.0-bin
  # The KDE Plasma test bed: KWin, its portal and the pieces of Plasma that portal's QML
  # imports; plasma-wayland-protocols describes KWin's fake input, which the bed's input tool
  # speaks.
  kwin-wayland kwin-style-breeze xdg-desktop-portal-kde qtwayland5
  qml-module-org-kde-kirigami2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  qml-module-qtquick2 plasma-wayland-protocols
)
# The widget tests run once more, and the e2e tests can run, in this locale: its decimal comma
# shows any number read or written through the locale where it must not be.
test_locale=de_DE.UTF-8

packages=("${build_packages[@]}")
if [ "${1:-}" = "--test" ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Generated through /etc/locale.gen, so that a later locale-gen keeps it.
if [ "${1:-}" = "--test" ] && ! locale -a 2>/dev/null | grep -qix "${test_locale%%.*}\.utf-\?8"; then
  echo "Generating the locale $test_locale"
  entry="$test_locale UTF-8"
  if grep -q "^# *$entry" /etc/locale.gen; then
    "${sudo_cmd[@]}" sed -i "s/^# *$entry/$entry/" /etc/locale.gen
  elif ! grep -q "^$entry" /etc/locale.gen; then
    echo "$entry" | "${sudo_cmd[@]}" tee -a /etc/locale.gen > /dev/null
  fi
  "${sudo_cmd[@]}" locale-gen
fi
