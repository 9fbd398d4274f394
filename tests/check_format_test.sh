#!/usr/bin/env bash
# The format check itself, on exported trees (no git): one with a badly formatted file and one
# with no sources must fail, a well formatted one must pass.
set -euo pipefail

clang_format=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for tree in bad empty good; do
    mkdir -p "$scratch/$tree"
    cp "$source_dir/.clang-format" "$scratch/$tree/"
done
printf 'int  main( ){return 0;}\n' >"$scratch/bad/main.cpp"
printf 'int main() {\n    return 0;\n}\n' >"$scratch/good/main.cpp"

status=0
expect() {
    local want=$1 tree=$2
    if "$source_dir/tests/check_format.sh" "$clang_format" "$scratch/$tree" >/dev/null 2>&1; then
        got=pass
    else
        got=fail
    fi
    if [ "$got" != "$want" ]; then
        echo "the format check should $want on the $tree tree, but it did not" >&2
        status=1
    fi
}
expect fail bad
expect fail empty
expect pass good
exit $status
