#!/usr/bin/env bash
# Builds Orvalo and makes the Debian package build/orvalo_<version>_amd64.deb
# with CPack. Install it with: sudo apt install ./build/orvalo_*_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
"$root/scripts/build.sh"
(cd "$root/build" && cpack -G DEB -B "$root/build/package" >/dev/null)
package="$(ls -t "$root"/build/package/orvalo_*_amd64.deb | head -n 1)"
mv "$package" "$root/build/"
echo "package: $root/build/$(basename "$package")"
dpkg-deb --field "$root/build/$(basename "$package")" Depends
