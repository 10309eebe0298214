#!/bin/sh
# Builds the seven plug-ins a second time, from a copy of this source tree at
# another path into another build folder, packages both builds and compares
# the two archives byte for byte. The first build is the one given (the test
# command's); its archive is left in OUT_DIR.
# Usage: release/check_reproducible.sh BUILD_DIR OUT_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
build=$1
out=$2
libraries="qvrpicture qvrscreenshot qvrtext qvrutil qvrprocess libTWFacetKit libTWNetCodecs"

first=$("$here/package.sh" "$build/plugins" "$out" | head -n 1)

other=$(mktemp -d /tmp/tavora-second-build.XXXXXX)
trap 'rm -rf "$other"' EXIT INT TERM
mkdir "$other/source"
tar -C "$top" --exclude=./build --exclude=./.git -cf - . | tar -C "$other/source" -xf -
echo "== second build of the seven plug-ins in $other/source/build/i386"
(cd "$other/source" && cmake --preset i386 >/dev/null &&
    cmake --build --preset i386 -j "$(nproc 2>/dev/null || echo 2)" --target $libraries >/dev/null)
second=$("$here/package.sh" "$other/source/build/i386/plugins" "$other/dist" | head -n 1)

if cmp -s "$first" "$second"; then
    echo "reproducible: both builds give $(basename "$first"), sha256 $(sha256sum "$first" | cut -d' ' -f1)"
    exit 0
fi
echo "NOT reproducible: $first and $second differ" >&2
mkdir "$other/a" "$other/b"
tar -C "$other/a" -xzf "$first"
tar -C "$other/b" -xzf "$second"
diff "$other"/a/*/SHA256SUMS "$other"/b/*/SHA256SUMS >&2 || true
exit 1
