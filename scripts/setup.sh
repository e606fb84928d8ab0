#!/usr/bin/env bash
# Installs everything Orvalo builds, tests and runs with on Debian 12:
# the Debian packages in scripts/packages.txt and the sherpa-onnx shared
# libraries from the npm registry. Safe to run again; it only adds what is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sherpa_version="1.13.4"
sherpa_integrity="sha512-WZh5NCkGPFHHpYSd78iN4OnmxQeSTGyt9uZskH+im/NFHQ7elQ7B0sLzCMeRpvJxiIKvd9C6WxIJ4hYaxClfsQ=="
sherpa_dir="$root/third_party/sherpa-onnx"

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

install_sherpa_onnx() {
    if [[ -f "$sherpa_dir/VERSION" && "$(cat "$sherpa_dir/VERSION")" == "$sherpa_version" ]]; then
        echo "setup: sherpa-onnx $sherpa_version already in third_party/"
        return
    fi
    echo "setup: fetching sherpa-onnx-linux-x64@$sherpa_version from the npm registry"
    local work
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' RETURN
    (cd "$work" && npm pack --silent "sherpa-onnx-linux-x64@$sherpa_version" >/dev/null)
    local tarball="$work/sherpa-onnx-linux-x64-$sherpa_version.tgz"
    local actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
    if [[ "$actual" != "$sherpa_integrity" ]]; then
        echo "setup: sherpa-onnx package integrity mismatch (got $actual)" >&2
        exit 1
    fi
    tar -xzf "$tarball" -C "$work"
    rm -rf "$sherpa_dir"
    mkdir -p "$sherpa_dir/lib"
    cp "$work"/package/lib*.so "$sherpa_dir/lib/"
    echo "$sherpa_version" >"$sherpa_dir/VERSION"
}

install_debian_packages
install_sherpa_onnx
echo "setup: done"
