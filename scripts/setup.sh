#!/usr/bin/env bash
# Installs everything Orvalo builds, tests and runs with on Debian 12:
# the Debian packages in scripts/packages.txt (the MinGW-w64 cross compiler and
# Wine among them) and the sherpa-onnx shared libraries for Linux and Windows
# from the npm registry. Safe to run again; it only adds what is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sherpa_version="1.13.4"
sherpa_integrity="sha512-WZh5NCkGPFHHpYSd78iN4OnmxQeSTGyt9uZskH+im/NFHQ7elQ7B0sLzCMeRpvJxiIKvd9C6WxIJ4hYaxClfsQ=="
sherpa_dir="$root/third_party/sherpa-onnx"
sherpa_win_integrity="sha512-R0PWby1VxC14TDZPq7GcfSyXSY6SAFO8Y4JwdCdqouFmeXkZ1L7Is9m98C9KxQ0dN7ZtDzhAmE/43FUs/elXRQ=="
sherpa_win_dir="$root/third_party/sherpa-onnx-win-x64"

if [[ $(id -u) -eq 0 ]]; then sudo=""; else sudo="sudo"; fi

install_debian_packages() {
    mapfile -t wanted < <(grep -v -e '^#' -e '^$' "$root/scripts/packages.txt")
    if ! command -v npm >/dev/null; then wanted+=(nodejs npm); fi
    local missing=()
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    if ((${#missing[@]} == 0)); then
        echo "setup: Debian packages already installed"
        return
    fi
    echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# install_npm_libraries PACKAGE INTEGRITY DIR GLOB: unpacks the shared libraries
# matching GLOB of the npm package PACKAGE@$sherpa_version into DIR/lib, after
# checking the tarball against its pinned integrity.
install_npm_libraries() {
    local package="$1" integrity="$2" dir="$3" glob="$4"
    if [[ -f "$dir/VERSION" && "$(cat "$dir/VERSION")" == "$sherpa_version" ]]; then
        echo "setup: $package $sherpa_version already in third_party/"
        return
    fi
    echo "setup: fetching $package@$sherpa_version from the npm registry"
    local work
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' RETURN
    (cd "$work" && npm pack --silent "$package@$sherpa_version" >/dev/null)
    local tarball="$work/$package-$sherpa_version.tgz"
    local actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
    if [[ "$actual" != "$integrity" ]]; then
        echo "setup: $package package integrity mismatch (got $actual)" >&2
        exit 1
    fi
    tar -xzf "$tarball" -C "$work"
    rm -rf "$dir"
    mkdir -p "$dir/lib"
    cp "$work"/package/$glob "$dir/lib/"
    echo "$sherpa_version" >"$dir/VERSION"
}

install_debian_packages
install_npm_libraries sherpa-onnx-linux-x64 "$sherpa_integrity" "$sherpa_dir" 'lib*.so'
# The Windows build of the same version, for the cross-built worker run under Wine.
install_npm_libraries sherpa-onnx-win-x64 "$sherpa_win_integrity" "$sherpa_win_dir" '*.dll'
echo "setup: done"
