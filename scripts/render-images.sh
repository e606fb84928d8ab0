#!/usr/bin/env bash
# Render the hand-written SVG pictures of Orvalo into PNG files.
#
#   good_job_*.svg -> OUT_DIR/good_job_slices/<name>.png   (512 x 512)
#   icon1024.svg   -> OUT_DIR/icon1024.png                 (1024 x 1024)
#   app_icon.svg   -> OUT_DIR/app_icon.png                 (256 x 256)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/error-trap.sh"

prog=${0##*/}

usage() {
    cat <<USAGE
Usage: $prog SRC_DIR OUT_DIR

Render the Orvalo vector pictures from SRC_DIR into PNG files in OUT_DIR:
  SRC_DIR/good_job_*.svg  -> OUT_DIR/good_job_slices/<name>.png  (512x512)
  SRC_DIR/icon1024.svg    -> OUT_DIR/icon1024.png                (1024x1024)
  SRC_DIR/app_icon.svg    -> OUT_DIR/app_icon.png                (256x256)

Requires rsvg-convert (Debian/Ubuntu package: librsvg2-bin).

Options:
  -h, --help   show this help and exit
USAGE
}

die() {
    echo "$prog: error: $*" >&2
    exit 1
}

if [[ $# -ge 1 && ( "$1" == "-h" || "$1" == "--help" ) ]]; then
    usage
    exit 0
fi

if [[ $# -ne 2 ]]; then
    usage >&2
    exit 2
fi

src_dir=$1
out_dir=$2

command -v rsvg-convert >/dev/null 2>&1 \
    || die "rsvg-convert not found; install it (e.g. 'apt-get install librsvg2-bin') and retry"

[[ -d "$src_dir" ]] || die "source directory '$src_dir' does not exist"

render() {  # render SVG PNG SIZE
    local svg=$1 png=$2 size=$3
    local tmp="$png.tmp.$$"
    if ! rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
            --format png --output "$tmp" "$svg"; then
        rm -f "$tmp"
        die "failed to render '$svg'"
    fi
    mv -f "$tmp" "$png"
    echo "rendered $png (${size}x${size})"
}

mkdir -p "$out_dir/good_job_slices"

shopt -s nullglob
rewards=("$src_dir"/good_job_*.svg)
shopt -u nullglob
[[ ${#rewards[@]} -gt 0 ]] || die "no good_job_*.svg files in '$src_dir'"

for svg in "${rewards[@]}"; do
    name=${svg##*/}; name=${name%.svg}
    render "$svg" "$out_dir/good_job_slices/$name.png" 512
done

for pair in "icon1024:1024" "app_icon:256"; do
    name=${pair%%:*}
    size=${pair##*:}
    svg="$src_dir/$name.svg"
    [[ -f "$svg" ]] || die "missing '$svg'"
    render "$svg" "$out_dir/$name.png" "$size"
done
