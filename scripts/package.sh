#!/usr/bin/env bash
# Makes Orvalo's Debian packages with CPack, from a build of only what they hold
# (no tests, no benchmarks) in build/package, with Debian's hardening flags and
# without debug information:
#   build/orvalo_<version>_amd64.deb          the app; depends on orvalo-server
#   build/orvalo-server_<version>_amd64.deb   the server and its systemd unit
#   build/orvalo-lesson_<version>_amd64.deb   the lesson file checker
#
#   scripts/package.sh           make them
#   scripts/package.sh --check   make them, then fail on any lintian error or warning
#
# Install with: sudo apt install ./build/orvalo_*_amd64.deb ./build/orvalo-server_*_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
source "$root/scripts/timing.sh"
check=false
case "$*" in
    "") ;;
    --check) check=true ;;
    *) echo "usage: scripts/package.sh [--check]" >&2; exit 2 ;;
esac
build_dir="$root/build/package"

"$root/scripts/setup.sh"
# Debian's flags with every hardening feature (-z relro -z now, _FORTIFY_SOURCE,
# stack protector), without -g (the packages carry no debug information) and
# without the source folder, so ccache hits from any clone. NDEBUG as in the
# tested build.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath" DEB_CXXFLAGS_MAINT_STRIP=-g
compile_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -DNDEBUG"
link_flags="$(dpkg-buildflags --get LDFLAGS)"
# The changelog is dated by the last commit, so the same sources give the same packages.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
export SOURCE_DATE_EPOCH

# The installed app starts its own server (ORVALO_LOCAL_SERVER). Without
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY, CPack's install step would build everything.
timed package "configuring build/package" cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DORVALO_BENCHMARKS=OFF -DORVALO_LOCAL_SERVER=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_CXX_FLAGS="$compile_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link_flags" -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$link_flags" --log-level=WARNING
timed package "building what the packages hold" \
    cmake --build "$build_dir" --target orvalo_packaged --parallel "$(nproc)"
make_packages() {
    rm -rf "$build_dir/cpack"
    cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir/cpack" >/dev/null
}
timed package "making the packages" make_packages

packages=()
for file in "$build_dir"/cpack/*.deb; do
    mv "$file" "$root/build/"
    packages+=("$root/build/${file##*/}")
done
for package in "${packages[@]}"; do
    echo "package: $package ($(du -h "$package" | cut -f1))"
done
if $check; then
    timed package "checking the packages with lintian" lintian --fail-on error,warning "${packages[@]}"
fi
