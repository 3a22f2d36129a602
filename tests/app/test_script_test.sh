#!/usr/bin/env bash
# scripts/test gives the same answer every run: it builds the fuzz tree and replays every
# target's corpus, and starts no search for new inputs. scripts/fuzz's bursts stop an input
# after a few seconds and put what they find into the target's corpus. Stand-ins on PATH take
# the place of cmake, ctest and clang-format; a stand-in fuzz target records how it is run.
#   test_script_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/fuzz" "$work/corpus"
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_test_lib.sh"

for tool in cmake ctest clang-format; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/tools.log"\n' "$tool" "$work" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
# The stand-in target: records its arguments; in a burst (-max_total_time) it "finds" an input
# when asked to, as libFuzzer does, into the artifact prefix, and fails.
cat >"$work/fuzz/target" <<STUB
#!/bin/sh
echo "\$*" >>"$work/target.log"
case "\$*" in
    *-max_total_time=*)
        if [ -e "$work/find" ]; then
            for arg in "\$@"; do
                case "\$arg" in -artifact_prefix=*) prefix=\${arg#-artifact_prefix=} ;; esac
            done
            echo found >"\${prefix}timeout-0123abcd"
            exit 1
        fi ;;
esac
exit 0
STUB
chmod +x "$work/fuzz/target"
echo seed >"$work/corpus/seed"
printf 'stand_in_fuzz %s %s -\n' "$work/fuzz/target" "$work/corpus" >"$work/fuzz/fuzz_targets.txt"

run() {
    PATH="$work/bin:$PATH" ORBELANE_BUILD="$work/build" ORBELANE_SANITIZE_BUILD="$work/asan" \
        ORBELANE_FUZZ_BUILD="$work/fuzz" ORBELANE_JOBS=2 "$@"
}

run bash "$source_dir/scripts/test" >"$work/test.out" 2>&1 || fail "scripts/test failed: $(tail -n 20 "$work/test.out")"
grep -q -- "-B $work/fuzz .*-DORBELANE_FUZZ=ON" "$work/tools.log" || fail "the fuzz tree is not configured"
grep -q -- "--build $work/fuzz" "$work/tools.log" || fail "the fuzz tree is not built"
[ -s "$work/target.log" ] || fail "no fuzz target ran over its corpus"
while read -r line; do
    [[ $line == *-runs=0* && $line == *"$work/corpus"* ]] || fail "a fuzz run that is not a replay: $line"
    [[ $line != *-max_total_time* ]] || fail "scripts/test searched for new inputs: $line"
done <"$work/target.log"

# A burst: a per-input limit of a few seconds, and the finding kept in the corpus.
: >"$work/target.log"
touch "$work/find"
if run bash "$source_dir/scripts/fuzz" --seconds 3 >"$work/fuzz.out" 2>&1; then
    fail "a burst with a finding passed"
fi
grep -q -- "-max_total_time=3" "$work/target.log" || fail "no burst: $(cat "$work/target.log")"
grep -q -- "-timeout=5 " "$work/target.log" || fail "the burst's per-input limit: $(cat "$work/target.log")"
[ -f "$work/corpus/timeout-0123abcd" ] || fail "the finding is not in the corpus: $(cat "$work/fuzz.out")"
echo "PASS: test and fuzz scripts"
