#!/bin/sh
# Makes what a user installs from a build's seven plug-ins:
#   OUT_DIR/tavora-plugins-VERSION-linux-i386.tar.gz
# holding the stripped libraries, their debug files (debug/NAME.so.debug,
# named by each library's debug link and build id), INSTALL and SHA256SUMS.
# The same libraries give the same archive byte for byte: entries sorted,
# owners and modes fixed, every date the source date (SOURCE_DATE_EPOCH, else
# the last commit's time, else the release's date), gzip without name or time.
# Usage: release/package.sh PLUGIN_DIR OUT_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: $0 PLUGIN_DIR OUT_DIR" >&2; exit 2; }
plugins=$1
out=$2

version=$(sed -n 's/^project(TavoraPlugins VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
name=tavora-plugins-$version-linux-i386
libraries="qvrpicture qvrscreenshot qvrtext qvrutil qvrprocess libTWFacetKit libTWNetCodecs"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 1500076800)
fi

for library in $libraries; do
    [ -f "$plugins/$library.so" ] || { echo "package: $plugins/$library.so is missing" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT INT TERM
mkdir -p "$stage/$name/debug" "$out"
for library in $libraries; do
    built=$plugins/$library.so
    shipped=$stage/$name/$library.so
    debug=$stage/$name/debug/$library.so.debug
    objcopy --only-keep-debug "$built" "$debug"
    strip --strip-all -o "$shipped" "$built"
    # gdb finds the debug file by this link (its name and checksum) beside the
    # library or in a debug folder, or by the build id both keep.
    objcopy --add-gnu-debuglink="$debug" "$shipped"
    chmod 0755 "$shipped"
    chmod 0644 "$debug"
done
install -m 0644 "$here/INSTALL" "$stage/$name/INSTALL"
(cd "$stage/$name" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
chmod 0644 "$stage/$name/SHA256SUMS"

archive=$out/$name.tar.gz
tar --create --format=ustar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode='u+w,go-w' -C "$stage" "$name" | gzip -9 -n > "$archive.tmp"
mv "$archive.tmp" "$archive"
echo "$archive"
(cd "$out" && sha256sum "$name.tar.gz")
