#!/usr/bin/env bash
# The include check must fail when a file reaches up or sideways: plants such includes in a
# copy of the sources and expects the check to name each of them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
(cd "$source_root" && tar cf - app capture output help host) | (cd "$copy" && tar xf -)

"$here/check_includes.sh" "$copy" >/dev/null || { echo "the untouched copy fails"; exit 1; }

expect_refused() { # FILE INCLUDE
  local file=$1 include=$2
  cp "$copy/$file" "$copy/$file.orig"
  printf '#include "%s"\n' "$include" >>"$copy/$file"
  if out=$("$here/check_includes.sh" "$copy"); then
    echo "not refused: $file including $include"
    exit 1
  fi
  grep -qF "$file includes $include" <<<"$out" || { echo "unexpected report: $out"; exit 1; }
  mv "$copy/$file.orig" "$copy/$file"
}

expect_refused host/runtime/numbers.cpp app/main_window.h      # up across the tree
expect_refused host/runtime/profile.cpp host/imaging/held_image.h # up within host
expect_refused host/imaging/held_image.cpp host/platform.h
expect_refused host/qt/screen.cpp capture/capturer.h
expect_refused capture/capturer.cpp output/save_step.h          # sideways
expect_refused output/save_step.cpp app/session.h
echo "every planted include was refused"
