#!/usr/bin/env bash
# command-line.sh BIN: what a user of codec-host sees, on good days and bad.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }
host() { "$bin/codec-host" "$@"; }
frames_in() { echo $(($(stat -c %s "$1") / frame_bytes)); }

# refuses TEXT ARGUMENTS...: one line with TEXT on standard error, and a non-zero status.
refuses() {
    local text=$1
    shift
    if host "$@" 2>error; then fail "accepted: $*"; fi
    [[ $(wc -l <error) == 1 ]] && grep -q "$text" error || fail "$* said: $(cat error)"
}

host formats >formats
[[ $(wc -l <formats) == 43 ]] || fail "not 42 formats"
grep -qx $'3491\tH.264 1500Kbps Proxy\t720x486\t352x240\t29.97\t1500000' formats || fail "format 3491"

frame_bytes=$((720 * 576 * 2))
"$bin/write-clip" 720 576 8 clip.yuv
host encode --format 3492 clip.yuv clip.264 2>summary
grep -q "encoded 8 frames" summary || fail "summary: $(cat summary)"
host decode --format 3492 clip.264 out.yuv
[[ $(frames_in out.yuv) == 8 ]] || fail "frames lost"
host encode --format 3492 - - <clip.yuv | host decode --format 3492 - - | cmp - out.yuv

refuses "unknown format 3469" encode --format 3469 clip.yuv x
refuses "unknown pixel layout" encode --format 3492 --pixels cmyk clip.yuv x
refuses "cannot open absent" decode --format 3492 absent x
refuses "cannot read" decode --format 3492 . x
[[ ! -e x ]] || fail "an output was made although nothing could be done"
refuses "cannot load" --plugin absent formats
refuses "not a codec plug-in" --plugin "$(c++ -print-file-name=libm.so.6)" formats
refuses "cannot write" encode --format 3492 clip.yuv /dev/full
refuses "INVALID RESOLUTION" decode --format 3491 clip.264 x
# A refusal of the formats has no codec text; what the module reported says why.
refuses "result 15: Transmogrifier Set Data Formats Failed." encode --format 3492 --pixels yuvfloat clip.yuv x

ln clip.264 alias.264
refuses "overwrite the input" decode --format 3492 clip.264 alias.264
[[ -s clip.264 ]] || fail "the input was overwritten"

# What was finished before a failure is in the output.
head -c $((7 * frame_bytes + 100)) clip.yuv >cut.yuv
refuses "cut short" encode --format 3492 cut.yuv cut.264
host decode --format 3492 cut.264 out.yuv
[[ $(frames_in out.yuv) == 7 ]] || fail "frames lost before a cut frame"
for broken in 1 3; do
    for ((i = 0; i < broken; ++i)); do printf '\0\0\1\x67\xff\xff'; done | cat clip.264 - >damaged.264
    refuses "H264LGXCODEC ERROR" decode --format 3492 damaged.264 out.yuv
    [[ $(frames_in out.yuv) == 8 ]] || fail "frames lost before $broken broken units"
done

# write-clip says what is wrong with its arguments.
for arguments in "" "720 576 x clip2.yuv" "-2 2 1 clip2.yuv" "99999999999 2 1 clip2.yuv" "721 576 1 clip2.yuv" \
    "720 576 1 ./absent/clip2.yuv"; do
    status=0
    "$bin/write-clip" $arguments 2>error || status=$?
    ((status == 2)) && [[ $(wc -l <error) == 1 ]] || fail "write-clip $arguments: status $status, said: $(cat error)"
done
