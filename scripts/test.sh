#!/bin/sh
# Sets everything up, then builds and runs the whole test suite twice: plainly
# and under AddressSanitizer and UndefinedBehaviorSanitizer, checks the release
# archive (reproducible, and loading on an older Linux), and then runs each
# fuzz target for a short while. Tests that need a display get a private Xvfb
# server started here.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

# A private X server, stopped on any exit.
. ./scripts/private_display.sh
start_private_display

status=0
for preset in i386 i386-sanitize; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    # Leak detection is on: what a plug-in keeps for its life stays reachable,
    # so every report is a real leak, but for the font caches fontconfig keeps
    # unreachable (tests/lsan.supp); their matches are not counted out on
    # standard error, where tests read what tavtool says. An allocation past
    # the sanitizer's limit answers null, as it would in a process out of
    # memory, so the code's own handling of that is what runs. (The plain run
    # has no sanitizer.)
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" ctest --preset "$preset" -j "$jobs" || status=1
done
# The release: two builds of one commit give the same archive, and what it
# holds loads on an older Linux (a Debian 11 userland made once, kept in build/).
echo "== release"
release/check_reproducible.sh build/i386 build/dist || status=1
release/old_system/check.sh build/dist/tavora-plugins-*-linux-i386.tar.gz || status=1
# A short fuzz run of the parsers of untrusted bytes, from their seed corpora,
# alone and through the development host.
echo "== fuzz"
fuzz/run.sh 20 || status=1
exit $status
