#!/bin/sh
# Proof that the shipped libraries load on an older Linux than the one that
# built them: a Debian 11 i386 userland (glibc 2.31, GCC 10's C++ runtime and
# GTK 2), made once with debootstrap from Debian's package registry and kept
# in build/old-system/. The libraries of the release archive are copied in,
# and there:
#   - ldd -r finds every symbol and symbol version of each;
#   - each branded library run as a program prints its banner;
#   - all seven load into one process with RTLD_NOW and start through
#     TAVIPluginMain with a resolver that knows no service (load_all_plugins.c).
# Any failure, including a registry that cannot be reached, is said and ends
# the script with status 1; it never passes without having checked.
# Usage (as root): release/old_system/check.sh ARCHIVE.tar.gz
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 ARCHIVE.tar.gz" >&2; exit 2; }
archive=$1
cache=$top/build/old-system
root=$cache/debian11-i386
branded="qvrpicture qvrscreenshot qvrtext qvrutil qvrprocess"
libraries="$branded libTWFacetKit libTWNetCodecs"
banner="QVR Plugin, version 17.3, built Jul 15 2017"

fail() {
    echo "old system: FAILED: $*" >&2
    exit 1
}

if [ ! -e "$root/.made" ]; then
    [ "$(id -u)" = 0 ] || fail "making the Debian 11 userland takes root"
    command -v debootstrap >/dev/null || fail "debootstrap is not installed (scripts/setup.sh installs it)"
    rm -rf "$root"
    mkdir -p "$cache"
    # The Debian mirror this machine's apt uses, else debootstrap's own default.
    mirror=$(sed -n 's/^URIs: *\([^ ]*\/debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    echo "== old system: making a Debian 11 i386 userland with debootstrap, once (kept in $root)"
    if ! debootstrap --arch=i386 --variant=minbase --include=libgtk2.0-0,libstdc++6 bullseye "$root" $mirror \
        >"$cache/debootstrap.log" 2>&1; then
        tail -n 5 "$cache/debootstrap.log" >&2
        fail "debootstrap could not make the Debian 11 userland; is Debian's package registry reachable? \
(log: $cache/debootstrap.log). The libraries were not checked on an older system."
    fi
    touch "$root/.made"
fi

rm -rf "$root/tavora"
mkdir "$root/tavora"
tar -C "$root/tavora" --strip-components=1 -xzf "$archive"
# Built like the plug-ins, so it too asks for nothing the old system lacks.
gcc -m32 -std=c99 -Wall -Wextra -Werror -fPIC -shared -I"$top/release" -o "$root/tavora/load_all_plugins.so" \
    "$here/load_all_plugins.c" -Wl,--no-as-needed -l:libdl.so.2

in_old_system() { chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin "$@"; }

echo "== old system: $(in_old_system /lib/i386-linux-gnu/libc.so.6 | head -n 1 | sed 's/\.$//'), \
$(cd "$root/usr/lib/i386-linux-gnu" && ls libstdc++.so.6.*), GTK $(cd "$root/usr/lib/i386-linux-gnu" && ls libgtk-x11-2.0.so.0.*)"
problems=0
for library in $libraries; do
    if report=$(in_old_system ldd -r "/tavora/$library.so" 2>&1) &&
        ! printf '%s\n' "$report" | grep -q -e 'not found' -e 'undefined symbol'; then
        echo "$library.so: ldd -r finds every library, symbol and version"
    else
        printf '%s.so: ldd -r:\n%s\n' "$library" "$report"
        problems=$((problems + 1))
    fi
done
for library in $branded; do
    if in_old_system "/tavora/$library.so" >"$cache/banner" 2>&1 && printf '%s\n' "$banner" | cmp -s - "$cache/banner"; then
        echo "$library.so run as a program: $banner"
    else
        printf '%s.so run as a program printed:\n' "$library"
        cat "$cache/banner"
        problems=$((problems + 1))
    fi
done
paths=""
for library in $libraries; do paths="$paths /tavora/$library.so"; done
if ! in_old_system TAV_PLUGINS="${paths# }" LD_PRELOAD=/tavora/load_all_plugins.so /bin/true; then
    echo "the seven libraries did not all load and start in one process"
    problems=$((problems + 1))
fi
[ "$problems" -eq 0 ] || fail "$problems check(s) failed on Debian 11"
echo "old system: all seven libraries load and start on Debian 11 i386"
