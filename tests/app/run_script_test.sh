#!/usr/bin/env bash
# scripts/run builds only the program before starting it: the tests, fuzz replays and
# benchmarks are scripts/test's to build. A cmake stand-in on PATH records what the script
# asks to build, and a stand-in program records the arguments it is started with.
#   run_script_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/tree/application"
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_test_lib.sh"

cat >"$work/bin/cmake" <<STUB
#!/bin/sh
echo "\$*" >>"$work/cmake.log"
STUB
cat >"$work/tree/application/orbelane" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$work/started.log"
STUB
chmod +x "$work/bin/cmake" "$work/tree/application/orbelane"

PATH="$work/bin:$PATH" ORBELANE_BUILD="$work/tree" bash "$source_dir/scripts/run" -reverse "a file.txt" >/dev/null

build=$(grep -- '--build' "$work/cmake.log") || fail "no build step: $(cat "$work/cmake.log")"
[ "$(wc -l <<<"$build")" = 1 ] || fail "more than one build: $build"
targets=$(sed -n 's/.*--target //p' <<<"$build")
[ "$targets" = orbelane ] || fail "builds '${targets:-everything}', not only the program"
[ "$(cat "$work/started.log")" = $'-reverse\na file.txt' ] || fail "arguments: $(cat "$work/started.log")"
echo "PASS: run script"
