#!/usr/bin/env bash
# Checks that the C++ sources under DIR keep the project's format (.clang-format there).
#
#   check_format.sh CLANG_FORMAT DIR
#
# A git checkout lists its tracked files; an exported tree (no git) has its files found, build
# folders left out. Finding no file at all is a failure: a check that reads nothing proves
# nothing.
set -euo pipefail

clang_format=$1
cd "$2"

files=()
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r -d '' f; do files+=("$f"); done < <(git ls-files -z '*.cpp' '*.h')
else
    while IFS= read -r -d '' f; do files+=("$f"); done < <(
        find . \( -name '.git' -o -name 'build*' -o -name '_*' \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi

if [ ${#files[@]} -eq 0 ]; then
    echo "check_format.sh: no C++ sources found in $PWD" >&2
    exit 1
fi
"$clang_format" --dry-run --Werror "${files[@]}"
echo "check_format.sh: ${#files[@]} files keep the format"
