#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout: the
# program behind bin/orvalo, its libraries below it, the assets, the desktop
# entry, the metainfo, the icons, the server with its unit, the lesson tool,
# the manual pages and the Debian documents; then runs the installed programs.
set -euo pipefail
source "@CMAKE_SOURCE_DIR@/scripts/error-trap.sh"
build_dir="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

expected=(
    bin/orvalo
    lib/orvalo/orvalo_team lib/orvalo/orvalo-asr-worker
    lib/orvalo/libraries/app.so lib/orvalo/libraries/libsherpa-onnx-c-api.so lib/orvalo/libraries/libonnxruntime.so
    share/orvalo/assets/ca/AmazonRootCA1.pem share/orvalo/assets/images/icon1024.png
    share/applications/app.orvalo.Orvalo.desktop share/metainfo/app.orvalo.Orvalo.metainfo.xml
    share/icons/hicolor/scalable/apps/app.orvalo.Orvalo.svg
    bin/orvalo-server lib/systemd/system/orvalo-server.service bin/orvalo-lesson
    share/doc/orvalo/examples/orvalo-config.sample.json
)
for package in orvalo orvalo-server orvalo-lesson; do
    expected+=("share/man/man1/$package.1.gz" "share/doc/$package/copyright" "share/doc/$package/changelog.gz")
done
for size in 16 24 32 48 64 128 256 512; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/app.orvalo.Orvalo.png")
done
for path in "${expected[@]}"; do
    [[ -e "$prefix/$path" ]] || { echo "missing from the installation: $path" >&2; exit 1; }
done
[[ "$(readlink "$prefix/bin/orvalo")" == ../lib/orvalo/orvalo_team ]] || { echo "bin/orvalo is not the program" >&2; exit 1; }
ls "$prefix"/share/orvalo/assets/lessons/*/*.json >/dev/null
if ldd "$prefix/lib/orvalo/orvalo_team" "$prefix/lib/orvalo/orvalo-asr-worker" "$prefix/lib/orvalo/libraries/app.so" |
    grep -e "not found" -e "$build_dir"; then
    echo "the installed program needs something from the build folder or nothing" >&2
    exit 1
fi
"$prefix/bin/orvalo" --version | grep -qx "orvalo_team @PROJECT_VERSION@"
"$prefix/bin/orvalo-lesson" --version | grep -qx "orvalo-lesson @PROJECT_VERSION@"
# The program finds its own server where it looks, relative to itself.
[[ "$(realpath "$prefix/lib/orvalo/@ORVALO_SERVER_DIR_FROM_PROGRAM@/orvalo-server")" == "$(realpath "$prefix/bin/orvalo-server")" ]] ||
    { echo "the installed program does not find orvalo-server at its place" >&2; exit 1; }
# The unit runs the server where this installation put it.
grep -q "^ExecStart=$prefix/bin/orvalo-server " "$prefix/lib/systemd/system/orvalo-server.service" ||
    { echo "the installed unit does not run $prefix/bin/orvalo-server" >&2; exit 1; }
echo "install layout: ok"
