#!/bin/sh
# Installs everything the build and the tests need on Debian 12, as root.
# Quick when done: it only calls apt when a package is missing.
set -eu

# The i386 libraries the plug-ins and the development host build against,
# an X server for the tests, xwd for the screenshot benchmark, and for the
# fuzz targets clang with its i386 sanitizer and libFuzzer runtimes and the
# 32-bit GCC runtime it links with; debootstrap to make the older Debian on
# which the test command proves that the release loads.
PACKAGES="cmake ninja-build pkg-config g++-multilib gcc-multilib \
libgtk2.0-dev:i386 libgd-dev:i386 libpng-dev:i386 libffi-dev:i386 \
libgtest-dev:i386 libgmock-dev:i386 xvfb xauth x11-apps coreutils \
clang-14 libclang-rt-14-dev lib32gcc-12-dev lib32stdc++-12-dev \
debootstrap debian-archive-keyring"

export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi

missing=""
for p in $PACKAGES; do
    # A package installed for several architectures answers once for each.
    st=$(dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | head -n 1 || true)
    [ "$st" = "installed" ] || missing="$missing $p"
done

if [ -n "$missing" ]; then
    apt-get update -q
    apt-get install -y -q --no-install-recommends $missing
fi
