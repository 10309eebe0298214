#!/bin/sh
# Sets everything up, builds the seven plug-ins and exercises them in the
# development host: what each registers, a few encodings through
# libTWNetCodecs, and a branded library run as a program.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh

cmake --preset i386 >/dev/null
cmake --build --preset i386 -j "$(nproc 2>/dev/null || echo 2)"

plugins=build/i386/plugins
tool=build/i386/tool/tavtool

for plugin in qvrpicture qvrscreenshot qvrtext qvrutil qvrprocess libTWFacetKit libTWNetCodecs; do
    echo "== $plugin registers"
    "$tool" list "$plugins/$plugin.so"
done

call() {
    printf '%s' "== $*: "
    "$tool" call "$plugins/libTWNetCodecs.so" "$@"
}
call EncodeBase64 "Hello, Tavora!"
call DecodeBase64 "SGVsbG8sIFRhdm9yYSE=" UTF-8
call EncodeBase64 hex:000102fdfeff 4
call EncodeQuotedPrintable "caf$(printf '\303\251') = 5.00"
call DecodeQuotedPrintable "caf=C3=A9 =3D 5=2E00" UTF-8
call EncodeURLComponent "a b/c?d=e&f~"
call DecodeURLComponent "a%20b%2Fc%3Fd%3De%26f%7E+" UTF-8

echo "== qvrprocess run as a program:"
"$plugins/qvrprocess.so"
