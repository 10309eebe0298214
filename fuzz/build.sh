#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer, for i386 like the
# plug-ins, under AddressSanitizer and UndefinedBehaviorSanitizer: those of
# the parsers alone into build/fuzz/ (each fuzz/<name>.cpp gives
# build/fuzz/<name>), and those that go through the development host, with
# the host and the plug-ins built the same way, into build/i386-fuzz/fuzz/.
set -eu
cd "$(dirname "$0")/.."

CXX=${CXX:-clang++-14}
out=build/fuzz
mkdir -p "$out/obj"

common="-m32 -std=c++17 -g -O1 -Wall -Wextra -Werror -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# Libraries are instrumented for coverage; only the targets link libFuzzer's main.
library="$common -fsanitize=fuzzer-no-link,address,undefined"

compile() {  # source object [flags...]
    src=$1 obj=$2
    shift 2
    $CXX $library "$@" -c "$src" -o "$obj"
}

# The codec core as CMake builds it: each codecs_<set>.cpp with -m<set>.
codecs=plugins/libTWNetCodecs
core=""
for src in "$codecs"/codecs*.cpp; do
    name=$(basename "$src" .cpp)
    set=${name#codecs_}
    flags=""
    case $set in ssse3|avx2) flags="-m$set" ;; esac
    compile "$src" "$out/obj/$name.o" $flags
    core="$core $out/obj/$name.o"
done
compile devhost/language/declaration.cpp "$out/obj/declaration.o" -Idevhost
styles=plugins/qvrutil
compile "$styles/style_data.cpp" "$out/obj/style_data.o"

for target in base64 quoted_printable url_component; do
    $CXX $common -fsanitize=fuzzer,address,undefined -I"$codecs" fuzz/$target.cpp $core -o "$out/$target"
done
$CXX $common -fsanitize=fuzzer,address,undefined -Idevhost fuzz/declaration.cpp "$out/obj/declaration.o" \
    -o "$out/declaration"
screenshot=plugins/qvrscreenshot
compile "$screenshot/screenshot_decoding.cpp" "$out/obj/screenshot_decoding.o" -Ipicture
for target in mac_style_data win_style_data; do
    $CXX $common -fsanitize=fuzzer,address,undefined -I"$styles" fuzz/$target.cpp "$out/obj/style_data.o" \
        -o "$out/$target"
done
$CXX $common -fsanitize=fuzzer,address,undefined -I"$screenshot" -Ipicture fuzz/screenshot_from_string.cpp \
    "$out/obj/screenshot_decoding.o" -o "$out/screenshot_from_string"
touch "$out/.built"

cmake --preset i386-fuzz >/dev/null
cmake --build --preset i386-fuzz
