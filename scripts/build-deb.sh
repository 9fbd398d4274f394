#!/usr/bin/env bash
# Builds the Debian package from this tree (dpkg-buildpackage, unsigned) into build-deb/ (or the
# folder given), then checks it: lintian must report no error, and `dpkg -c` must list every
# file that the install lays out. Needs what `scripts/install-deps.sh --test` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-buildpackage writes the package beside the source folder, so it builds a copy of the
# tree (the files git has or would add) in a folder of its own.
version=$(dpkg-parsechangelog -S Version)
src="$work/skrimo-$version"
mkdir "$src"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$src"

(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b)
deb=$(ls "$work"/skrimo_"$version"_*.deb)

echo "== lintian"
lintian --fail-on error --info "$work"/skrimo_"$version"_*.changes

echo "== dpkg -c"
listing=$(dpkg -c "$deb")
echo "$listing"
expected=(
  usr/bin/skrimo
  usr/share/skrimo/skrimo.html
  usr/share/applications/com.example.skrimo.desktop
  usr/share/metainfo/com.example.skrimo.metainfo.xml
  usr/share/man/man1/skrimo.1.gz
  usr/share/icons/hicolor/scalable/apps/skrimo.svg
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/skrimo.png")
done
missing=0
for file in "${expected[@]}"; do
  if ! grep -q " \./$file\$" <<<"$listing"; then
    echo "missing from the package: $file" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ]

mkdir -p "$out"
cp "$deb" "$out/"
echo "== built $out/$(basename "$deb")"
