#!/bin/sh
# Runs each fuzz target for SECONDS (default 20) on a temporary copy of its
# seed corpus in fuzz/corpus/<target>/, so the repository is left as it is;
# builds the targets first when a source is newer than the last build. Fails
# when any target finds a crash, a sanitizer report or a failed check; the
# input that caused it is kept in build/fuzz/findings/.
set -eu
cd "$(dirname "$0")/.."

seconds=${1:-20}
out=build/fuzz
targets="base64 quoted_printable url_component declaration mac_style_data win_style_data screenshot_from_string"

stale=no
for target in $targets; do [ -x "$out/$target" ] || stale=yes; done
if [ $stale = no ] && [ -n "$(find fuzz plugins/libTWNetCodecs plugins/qvrutil plugins/qvrscreenshot picture/pixel_formats.h devhost/language -newer "$out/.built" -type f | head -n 1)" ]; then
    stale=yes
fi
[ $stale = no ] || fuzz/build.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$out/findings"

status=0
for target in $targets; do
    mkdir -p "$work/$target"
    cp fuzz/corpus/$target/* "$work/$target/"
    dict=""
    [ -f fuzz/$target.dict ] && dict="-dict=fuzz/$target.dict"
    log="$work/$target.log"
    if "$out/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$target-" $dict "$work/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        echo "fuzz $target: ${seconds}s, $runs runs, $rate/s, no findings"
    else
        echo "fuzz $target: FAILED"
        grep -E 'ERROR|check failed|runtime error|SUMMARY|Test unit written' "$log" || tail -n 30 "$log"
        status=1
    fi
done
exit $status
