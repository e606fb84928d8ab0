#!/usr/bin/env bash
# The first commands of a new user on a fresh Debian 12 machine, checked in a
# clean Debian 12 root made for the run with mmdebstrap (minbase: what a bare
# Debian 12 system or container holds) with this machine's own network settings:
# its Debian mirrors, its name servers, the certificate authorities it added (a
# TLS proxy's, for the npm registry) and its proxy variables. A fresh clone of the
# committed tree goes in, then scripts/setup.sh --test and the CMake configure
# step run there as root. A package missing from scripts/packages*.txt, or a
# set-up step that fails on a bare system, fails the check. The root is a memory
# file system mounted on a folder of its own in the temporary folder, in a mount
# namespace of this run with /proc and /dev mounted into it; everything is
# unmounted and removed at the end, on failure and Ctrl-C too, and nothing of it
# outlives the namespace even when the run is killed.
# Needs root (mmdebstrap, chroot, mount): developers run it with sudo.
#
#   scripts/check-fresh-machine.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
source "$root/scripts/timing.sh"
if [[ $# -gt 0 ]]; then
    echo "usage: check-fresh-machine.sh" >&2
    exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
    echo "fresh-machine: needs root (mmdebstrap, chroot and mount); run it with sudo" >&2
    exit 1
fi
command -v mmdebstrap >/dev/null ||
    { echo "fresh-machine: mmdebstrap is not installed (scripts/setup.sh --test installs it)" >&2; exit 1; }
# The mounts belong to a mount namespace of this run: none is seen outside it, and
# none outlives it, even when the run is killed before it unmounts them.
if [[ -z "${ORVALO_FRESH_MACHINE_NAMESPACE:-}" ]]; then
    ORVALO_FRESH_MACHINE_NAMESPACE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

started=$SECONDS
work="$(mktemp -d "${TMPDIR:-/tmp}/orvalo-fresh-machine.XXXXXX")"
target="$work/root"
checkout=/root/orvalo

mounted() {  # the root and the mount points under it, deepest first
    awk -v root="$target" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}
# Processes a package's scripts left running in the root, stopped by process id.
stop_root_processes() {
    local proc pid
    for proc in /proc/[0-9]*; do
        pid="${proc#/proc/}"
        [[ "$pid" != "$$" && "$(readlink "$proc/root" 2>/dev/null)" == "$target" ]] || continue
        echo "fresh-machine: stopping process $pid left in the root: $(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)" >&2
        kill -9 "$pid" 2>/dev/null || true
    done
}
clean_up() {
    local status=$? mount_point
    [[ -z "$step_pid" ]] || kill "$step_pid" 2>/dev/null || true
    stop_root_processes
    for mount_point in $(mounted); do
        umount "$mount_point" || umount --lazy "$mount_point" || true
    done
    if [[ -n "$(mounted)" ]]; then
        echo "fresh-machine: still mounted, $work is left in place: $(mounted | tr '\n' ' ')" >&2
        return
    fi
    # Never through a mount point into the machine's own files.
    rm -rf --one-file-system "$work"
    if ((status == 0)); then
        echo "fresh-machine: passed in $((SECONDS - started)) s"
    else
        echo "fresh-machine: failed after $((SECONDS - started)) s" >&2
    fi
}
step_pid=""
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# This machine's Debian 12 mirrors (main, updates, security), as its apt resolves them.
mapfile -t mirrors < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' "Created-By: Packages" |
    awk '$2 ~ /^bookworm(-updates|-security)?$/ { print "deb " $1 " " $2 " " $3 }' | sort -u)
if ((${#mirrors[@]} == 0)); then
    echo "fresh-machine: this machine's apt has no Debian 12 (bookworm) source" >&2
    exit 1
fi

# Unpacking thousands of files is quicker in memory, and removing them is an unmount.
mkdir "$target"
mount -t tmpfs -o size=12g,mode=755 orvalo-fresh-machine "$target"
# A long step runs in the background while the script waits, so that Ctrl-C stops
# the run at once: apt and dpkg would finish their installation first.
stoppable() {  # COMMAND...
    "$@" &
    step_pid=$!
    wait "$step_pid"
}
make_root() {
    stoppable mmdebstrap --variant=minbase --mode=root --quiet bookworm "$target" "${mirrors[@]}"
}
printf 'fresh-machine: from %s\n' "${mirrors[@]}"
timed fresh-machine "making a clean Debian 12 root" make_root

# A fresh clone of this checkout: the committed tree, nothing built or fetched.
git -c safe.directory="$root" -c safe.directory="$root/.git" clone --quiet --depth 1 "file://$root" "$target$checkout"
cp -L /etc/resolv.conf "$target/etc/resolv.conf"
# The ca-certificates package adds these to the bundle when setup.sh installs it.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    mkdir -p "$target/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$target/usr/local/share/ca-certificates/"
fi
# Packages install their services without starting them, as on an image being built.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
mount --rbind /dev "$target/dev"
mount -t proc proc "$target/proc"

proxies=()
for variable in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [[ -n "${!variable:-}" ]] && proxies+=("$variable=${!variable}")
done
in_root() {  # COMMAND: runs in the checkout inside the root, as a new login would
    stoppable chroot "$target" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 "${proxies[@]}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd $checkout && $1" </dev/null
}
timed fresh-machine "scripts/setup.sh --test and the configure step in the root" \
    in_root "scripts/setup.sh --test && scripts/build.sh --configure-only"
