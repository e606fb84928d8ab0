#!/usr/bin/env bash
# What scripts/setup.sh decides to install, run as a user with sudo on stand-ins of
# the machine: dpkg-query answers from a status table of the test, apt-get, sudo
# and npm only write down what they are asked, and the rest of PATH holds only the
# plain tools setup.sh uses, so anything else it called would fail the test.
# setup.sh runs from a copy of the scripts in a temporary tree, where its apt log
# and third_party/ go.
#   setup_decisions_test.sh SOURCE_DIR
set -euo pipefail
source "$1/tests/scripts/prelude.sh" "$1"
sherpa_version="$(sed -n 's/^sherpa_version="\(.*\)"$/\1/p' "$source_dir/scripts/setup.sh")"
silero_weights="$source_dir/assets/silero-vad/silero_vad.onnx"
[[ -f "$silero_weights" ]] || fail "no $silero_weights: run scripts/setup.sh first"

listed() {  # LIST...: the packages the lists name, in their order
    grep -h -v -e '^#' -e '^$' "${@/#/$source_dir/scripts/}"
}

# The machine's plain tools, and nothing else of it.
mkdir "$work/tools"
for tool in bash env grep awk cat mkdir tail dirname mktemp rm cp ls tar gzip openssl base64 sha256sum; do
    ln -s "$(command -v "$tool")" "$work/tools/$tool"
done

write_stand_ins() {  # BIN: stand-ins writing down their calls in $work/calls
    local bin="$1"
    mkdir -p "$bin"
    cat >"$bin/id" <<'SH'
#!/usr/bin/env bash
[[ "$*" == -u ]] || exit 1
echo 1000
SH
    # Like the real one: a clean environment for the command, SUDO_UID set.
    cat >"$bin/sudo" <<'SH'
#!/usr/bin/env bash
echo "sudo $*" >>"$STAND_IN_CALLS"
case "$1" in
    apt-get | env) exec env -i PATH="$PATH" STAND_IN_CALLS="$STAND_IN_CALLS" STAND_IN_DPKG="$STAND_IN_DPKG" \
        STAND_IN_BIN="$STAND_IN_BIN" SUDO_UID=1000 "$@" ;;
    tee) cat >>"$STAND_IN_CALLS" ;;
esac
SH
    # Answers from the table STATE PACKAGE in $STAND_IN_DPKG; unknown packages as dpkg-query does.
    cat >"$bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
[[ "$1" == -W && "$2" == -f=* ]] || exit 2
format="${2#-f=}"
shift 2
status=0
for package in "$@"; do
    state="$(awk -v p="$package" '$2 == p { print $1 }' "$STAND_IN_DPKG")"
    if [[ -z "$state" ]]; then
        echo "dpkg-query: no packages found matching $package" >&2
        status=1
        continue
    fi
    case "$state" in
        ii) long="install ok installed" ;;
        rc) long="deinstall ok config-files" ;;
    esac
    line="${format//'${db:Status-Abbrev}'/$state }"
    line="${line//'${Status}'/$long}"
    line="${line//'${Package}'/$package}"
    printf '%b' "$line"
done
exit "$status"
SH
    # Refuses to work without root, like the real one; an install marks the packages installed.
    cat >"$bin/apt-get" <<'SH'
#!/usr/bin/env bash
[[ -n "${SUDO_UID:-}" ]] || { echo "E: Could not open lock file (13: Permission denied)" >&2; exit 100; }
echo "apt-get ${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }$*" >>"$STAND_IN_CALLS"
if [[ "$1" == install ]]; then
    for package in "$@"; do
        [[ "$package" == -* || "$package" == install ]] && continue
        echo "ii $package" >>"$STAND_IN_DPKG"
        [[ "$package" == npm ]] && cp "$STAND_IN_BIN/.npm" "$STAND_IN_BIN/npm"
    done
fi
exit 0
SH
    # npm pack of a package that is not the pinned one: setup.sh must refuse it.
    cat >"$bin/.npm" <<'SH'
#!/usr/bin/env bash
echo "npm $*" >>"$STAND_IN_CALLS"
[[ "$1" == pack ]] || exit 1
mkdir -p package/lib
echo "not the real library" >package/lib/libstand-in.so
tar -czf stand-in-package.tgz package
rm -rf package
echo stand-in-package.tgz
SH
    chmod +x "$bin"/* "$bin/.npm"
}

# A fresh machine for one case: the scripts' tree, the stand-ins, an empty dpkg table.
new_machine() {  # NAME
    machine="$work/$1"
    mkdir -p "$machine/tree/scripts" "$machine/tmp" "$machine/home"
    cp "$source_dir"/scripts/{setup.sh,error-trap.sh,packages.txt,packages-test.txt} "$machine/tree/scripts/"
    write_stand_ins "$machine/bin"
    : >"$machine/dpkg"
    : >"$machine/calls"
}
install_all() {  # LIST...: every package of the lists, and npm
    listed "$@" | sed 's/^/ii /' >>"$machine/dpkg"
    cp "$machine/bin/.npm" "$machine/bin/npm"
}
fetched_already() {  # the npm downloads of an earlier run, for setup.sh --test
    local dir
    for dir in sherpa-onnx sherpa-onnx-win-x64; do
        mkdir -p "$machine/tree/third_party/$dir"
        echo "$sherpa_version" >"$machine/tree/third_party/$dir/VERSION"
    done
    mkdir -p "$machine/tree/assets/silero-vad"
    cp "$silero_weights" "$machine/tree/assets/silero-vad/"
}
set_state() {  # STATE PACKAGE: replaces the package's line in the dpkg table
    sed -i "/ $2\$/d" "$machine/dpkg"
    echo "$1 $2" >>"$machine/dpkg"
}
run_setup() {  # ARGS...: status, out, err and calls of the run
    status=0
    HOME="$machine/home" TMPDIR="$machine/tmp" PATH="$machine/bin:$work/tools" STAND_IN_CALLS="$machine/calls" \
        STAND_IN_DPKG="$machine/dpkg" STAND_IN_BIN="$machine/bin" \
        "$work/tools/bash" "$machine/tree/scripts/setup.sh" "$@" >"$machine/out" 2>"$machine/err" </dev/null ||
        status=$?
    out="$(cat "$machine/out")"
    err="$(cat "$machine/err")"
    calls="$(cat "$machine/calls")"
    expect_eq "$(ls -A "$machine/tmp")" "" "$machine: left in the temporary folder"
}
cluster_conf=/etc/postgresql-common/createcluster.d/orvalo-setup.conf
apt_calls() {  # PACKAGE...: what setup.sh asks of apt to install them
    echo "sudo apt-get update -q"
    echo "apt-get update -q"
    echo "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $*"
    echo "apt-get DEBIAN_FRONTEND=noninteractive install -y -q --no-install-recommends $*"
}

# Nothing installed, not even npm: every listed package, nodejs and npm, in one
# apt-get run while PostgreSQL may not make a cluster. Then npm fetches the pinned
# sherpa-onnx, and a package other than the pinned one is refused.
new_machine nothing
run_setup --test
mapfile -t everything < <(listed packages.txt packages-test.txt)
expect_eq "$status" 1 "nothing installed: exit status ($err)"
expect_eq "$calls" "$(
    echo "sudo mkdir -p ${cluster_conf%/*}"
    echo "sudo tee $cluster_conf"
    echo "# Written by Orvalo scripts/setup.sh while it installs PostgreSQL; removed afterwards."
    echo "create_main_cluster = off"
    apt_calls "${everything[*]} nodejs npm"
    echo "npm pack --loglevel=error sherpa-onnx-linux-x64@$sherpa_version"
    echo "sudo rm -f $cluster_conf"
)" "nothing installed: calls"
expect_contains "$err" "setup: sherpa-onnx-linux-x64@$sherpa_version package integrity mismatch" "nothing installed"
[[ ! -e "$machine/tree/third_party/sherpa-onnx" ]] || fail "nothing installed: the refused package was installed"
# What apt installed is not asked for again; an npm that cannot reach the registry is reported.
: >"$machine/calls"
printf '#!/usr/bin/env bash\necho "npm $*" >>"$STAND_IN_CALLS"\necho "npm ERR! network request failed" >&2\nexit 1\n' \
    >"$machine/bin/npm"
run_setup
expect_eq "$status" 1 "no registry: exit status"
expect_contains "$out" "setup: Debian packages already installed" "second run"
expect_eq "$calls" "npm pack --loglevel=error sherpa-onnx-linux-x64@$sherpa_version" "second run: calls"
expect_contains "$err" "npm ERR! network request failed
setup: npm could not fetch sherpa-onnx-linux-x64@$sherpa_version (is the npm registry reachable?)" "no registry"

# Everything installed: nothing is asked of sudo, apt-get or npm.
new_machine everything
install_all packages.txt packages-test.txt
fetched_already
run_setup --test
expect_eq "$status" 0 "everything installed: $err"
expect_eq "$calls" "" "everything installed: calls"
expect_eq "$out" "setup: Debian packages already installed
setup: sherpa-onnx-linux-x64 $sherpa_version already in third_party/
setup: sherpa-onnx-win-x64 $sherpa_version already in third_party/
setup: Silero VAD weights already in assets/silero-vad/
setup: done" "everything installed: output"

# Without --test only the run-and-build list counts; the test-only packages are not asked for.
new_machine run-and-build
install_all packages.txt
fetched_already
run_setup
expect_eq "$status" 0 "run-and-build set installed: $err"
expect_eq "$calls" "" "run-and-build set installed: calls"

# PipeWire's PulseAudio present (pulseaudio removed, its configuration left): the
# tests use PipeWire, so pulseaudio is not wanted; other missing packages still are.
# Once pipewire-pulse itself is removed, pulseaudio is wanted again.
for case in "ii pipewire-pulse|lintian" "rc pipewire-pulse|pulseaudio lintian"; do
    IFS='|' read -r pipewire_state expected_missing <<<"$case"
    new_machine "pipewire-${pipewire_state%% *}"
    install_all packages.txt packages-test.txt
    fetched_already
    set_state rc pulseaudio
    set_state "${pipewire_state%% *}" pipewire-pulse
    sed -i '/ lintian$/d' "$machine/dpkg"
    run_setup --test
    expect_eq "$status" 0 "$pipewire_state: $err"
    expect_eq "$calls" "$(apt_calls "$expected_missing")" "$pipewire_state: calls"
done
echo "setup decisions: all cases passed"
