#!/bin/sh
# Runs each fuzz target for SECONDS (default 20) on a temporary copy of its
# seed corpus in fuzz/corpus/<target>/, so the repository is left as it is;
# builds the targets first when a source is newer than the last build. The
# host_ targets read the reference ledger after each input instead of
# scanning for leaks, which would take most of their time. Fails
# when any target finds a crash, a sanitizer report or a failed check; the
# input that caused it is kept in build/fuzz/findings/.
set -eu
cd "$(dirname "$0")/.."

seconds=${1:-20}
out=build/fuzz
targets="base64 quoted_printable url_component declaration mac_style_data win_style_data screenshot_from_string"
host_targets="host_base64 host_quoted_printable host_url_component host_mac_style_data host_win_style_data
    host_screenshot_from_string"

stale=no
for target in $targets; do [ -x "$out/$target" ] || stale=yes; done
if [ $stale = no ] && [ -n "$(find fuzz plugins/libTWNetCodecs plugins/qvrutil plugins/qvrscreenshot picture/pixel_formats.h devhost/language -newer "$out/.built" -type f | head -n 1)" ]; then
    stale=yes
fi
[ $stale = no ] || fuzz/build.sh
# The host's build knows its own sources; up to date, it does nothing.
mkdir -p "$out"
[ -d build/i386-fuzz ] || cmake --preset i386-fuzz >/dev/null
if ! cmake --build --preset i386-fuzz >"$out/host-build.log" 2>&1; then
    tail -n 30 "$out/host-build.log"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$out/findings"

status=0
for target in $targets $host_targets; do
    binary="$out/$target" options="" seeds=fuzz/corpus/$target asan=${ASAN_OPTIONS:-}
    # Eight frames of where a block was made and freed say enough, and
    # unwinding the default thirty for every host value is most of a host
    # target's time.
    case $target in host_*) binary="build/i386-fuzz/fuzz/$target" options="-detect_leaks=0" asan="$asan:malloc_context_size=8" ;; esac
    # The decoders take the same bytes either way, and so the same seeds.
    case $target in host_base64 | host_quoted_printable | host_url_component) seeds=fuzz/corpus/${target#host_} ;; esac
    # Every two bytes of style data can become a host object: longer inputs
    # only repeat what 512 bytes reach, at a fraction of the speed.
    case $target in host_*style_data) options="$options -max_len=512" ;; esac
    mkdir -p "$work/$target"
    cp "$seeds"/* "$work/$target/"
    dict=""
    [ -f fuzz/$target.dict ] && dict="-dict=fuzz/$target.dict"
    log="$work/$target.log"
    if ASAN_OPTIONS="$asan" "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 $options \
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
