#!/usr/bin/env bash
# Checks that the product's folders include each other downwards only:
#   app -> capture, output, help -> host -> host/imaging -> host/runtime
# capture, output and help are neighbours that know nothing of each other. Prints each include
# that points the wrong way and fails when there is one.
# Usage: check_includes.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(dirname "$0")/../..}
cd "$root"

# The folders a file in the given folder may include from.
allowed_for() {
  case $1 in
    host/runtime*) echo "host/runtime" ;;
    host/imaging*) echo "host/runtime host/imaging" ;;
    host*) echo "host" ;;
    capture*) echo "host capture" ;;
    output*) echo "host output" ;;
    help*) echo "host help" ;;
    app*) echo "host capture output help app" ;;
  esac
}

files=$(find app capture output help host -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
if [ -z "$files" ]; then
  echo "no sources found under $PWD" >&2
  exit 2
fi

bad=0
for file in $files; do
  allowed=$(allowed_for "$file")
  while IFS= read -r included; do
    ok=0
    for folder in $allowed; do
      case $included in "$folder"/*) ok=1 ;; esac
    done
    # Only the project's own folders are ruled; Qt and library headers are not.
    case $included in app/* | capture/* | output/* | help/* | host/* | tests/* | bench/*) ;; *) ok=1 ;; esac
    if [ $ok -eq 0 ]; then
      echo "$file includes $included, a folder above or beside its own"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
exit $bad
