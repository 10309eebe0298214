#!/bin/sh
# Sets everything up, builds the seven plug-ins and exercises them in the
# development host: what each registers, a few encodings through
# libTWNetCodecs, qvrpicture on a sample PNG (results in build/main/), a few
# qvrutil members, the eight controls of libTWFacetKit drawn (and their gallery
# in every state, build/main/gallery/index.html) and a screen
# captured on an X server of its own, the HTML reference of all seven (in
# build/main/reference/), a branded library run as a program, all seven in one
# process; and the release archive users install, in build/dist/.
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

out=build/main
mkdir -p "$out"
picture() {
    printf '%s' "== $*: "
    "$tool" "$@"
}
sample=png:scripts/sample.png
picture call "$plugins/qvrpicture.so" Picture.RotateQVR "$sample" 30 --out "$out/rotated30.png"
picture call "$plugins/qvrpicture.so" Picture.Rotate90QVR "$sample" --out "$out/turned90.png"
picture call "$plugins/qvrpicture.so" Picture.RotateMemoryQVR "$sample" 30
picture call "$plugins/qvrpicture.so" Picture.HMirrorPictureQVR "$sample" --out-self "$out/mirrored.png"
picture --console call "$plugins/qvrpicture.so" Picture.VMirrorQVR "$sample" --out "$out/flipped-console.png"

util() {
    printf '%s' "== $*: "
    "$tool" call "$plugins/qvrutil.so" "$@"
}
util ModBusCalculateRTUMessageCRCQVR 123456789
util GetHash32QVR ABC
util EncodingNameQVR "caf$(printf '\303\251')"
util BitwiseXORStringBytesQVR "Tavora" 32
util folderitem.NameExtensionQVR path:archive.tar.gz
util folderitem.DisplayPathQVR "path:$PWD" ":"
util folderitem.VolumeSizeQVR path:/
util DecompileWinStyleDataQVR "Hi" hex:1B05417269616C1020300C010A --items Style
util GetVariantArrayValueQVR array:Double:1.5,2.5 1
printf '%s' "== StdinQVR.ReadInteger from a pipe: "
echo "42 apples" | "$tool" call "$plugins/qvrutil.so" StdinQVR.ReadInteger

# The controls and the capture need an X server: a private one, stopped on
# any exit.
. ./scripts/private_display.sh
start_private_display 640x480x24

draw() {
    printf '%s' "== libTWFacetKit: "
    "$tool" draw "$plugins/libTWFacetKit.so" "$@"
}
draw BevelButton "Caption=&Save" HasMenu=1 --size 90x26 --out "$out/bevel_button.png"
draw BevelButton Caption=Later Value=true ButtonType=1 --size 90x26 --out "$out/bevel_button_down.png"
draw ProgressWheel --out "$out/progress_wheel.png"
draw UpDownArrows --out "$out/up_down_arrows.png"
draw Placard Value=true --out "$out/placard.png"
draw Separator --size 64x6 --out "$out/separator.png"
draw PopupArrow Facing=3 --out "$out/popup_arrow.png"
draw DisclosureTriangle Value=true --out "$out/disclosure_triangle.png"
draw ImageWell "Image=$sample" --size 64x64 --out "$out/image_well.png"
printf '%s' "== libTWFacetKit, every control in every state: "
"$tool" gallery "$plugins/libTWFacetKit.so" "$out/gallery"
printf '%s' "== qvrscreenshot of that display: "
"$tool" call "$plugins/qvrscreenshot.so" ScreenshotQVR --out "$out/screen.png"

printf "%s" "== the reference of the seven, as the default host sees them: "
"$tool" reference "$out/reference"

echo "== qvrprocess run as a program:"
"$plugins/qvrprocess.so"

all=""
for plugin in qvrpicture qvrscreenshot qvrtext qvrutil qvrprocess libTWFacetKit; do all="$all --with $plugins/$plugin.so"; done
printf '%s' "== all seven in one process, opened into the global scope: "
# shellcheck disable=SC2086
"$tool" --global $all call "$plugins/libTWNetCodecs.so" EncodeBase64 "seven in one"

echo "== the release archive"
release/package.sh "$plugins" build/dist
