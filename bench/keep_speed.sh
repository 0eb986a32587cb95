#!/bin/sh
# The output of a merged document as shown, keeping all of the old version
# (--keep a) and keeping all of the new one (--keep b), timed for two builds
# of pdfhost on the same merged files: each run a fresh process pinned to one
# processor, the sides taking turns, the best user CPU time of the rounds and
# the largest peak memory (/usr/bin/time), the ratio of each --keep run to the
# default output of the same build, and the machine's load before and after.
# The outputs of the two builds must give the same result hash
# (bench/result_hash.py); a difference stops the benchmark with status 1.
#
#   bench/keep_speed.sh OLD_PDFHOST NEW_PDFHOST ROUNDS MERGED.pdf...
#
# A merged file is the result of `pdfhost merge -q A B -o MERGED.pdf`, e.g.
# of the pairs of bench/make_flow_inputs.sh. Outputs go to a temporary folder
# that is removed at the end.
set -e
old=${1:?usage: keep_speed.sh OLD_PDFHOST NEW_PDFHOST ROUNDS MERGED.pdf...}
new=${2:?usage: keep_speed.sh OLD_PDFHOST NEW_PDFHOST ROUNDS MERGED.pdf...}
rounds=${3:?usage: keep_speed.sh OLD_PDFHOST NEW_PDFHOST ROUNDS MERGED.pdf...}
shift 3
here=$(cd "$(dirname "$0")" && pwd)
core=$(($(nproc) - 1))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ratio() { if [ "$(echo "$2 == 0" | bc)" = 1 ]; then echo "-"; else echo "scale=2; $1 / $2" | bc; fi; }
echo "load before: $(cat /proc/loadavg)"
printf '%-28s %-8s %10s %10s %8s %8s %8s\n' file flow "old user s" "new user s" "new/old" "old MB" "new MB"
for merged in "$@"; do
    name=$(basename "$merged" .pdf)
    for flow in default a b; do
        set --
        [ "$flow" = default ] || set -- --keep "$flow"
        for side in old new; do
            eval "bin=\$$side"
            best=""
            peak=0
            r=0
            while [ "$r" -lt "$rounds" ]; do
                taskset -c "$core" /usr/bin/time -f '%U %M' -o "$out/time" "$bin" output -q "$@" "$merged" \
                    -o "$out/$side.pdf" >/dev/null 2>&1
                read -r user kb <"$out/time"
                if [ -z "$best" ] || [ "$(echo "$user < $best" | bc)" = 1 ]; then best=$user; fi
                [ "$kb" -gt "$peak" ] && peak=$kb
                r=$((r + 1))
            done
            eval "${side}_user=$best ${side}_mb=$((peak / 1024))"
        done
        hashes=$(python3 "$here/result_hash.py" "$out/old.pdf" "$out/new.pdf" | cut -d' ' -f1 | uniq | wc -l)
        if [ "$hashes" != 1 ]; then
            echo "$merged $flow: the outputs of the two builds differ" >&2
            exit 1
        fi
        eval "old_$flow=$old_user new_$flow=$new_user"
        printf '%-28s %-8s %10s %10s %8s %8s %8s\n' "$name" "$flow" "$old_user" "$new_user" \
            "$(ratio "$new_user" "$old_user")" "$old_mb" "$new_mb"
    done
    echo "  --keep a / default: old $(ratio "$old_a" "$old_default")x, new $(ratio "$new_a" "$new_default")x;" \
        "--keep b / default: old $(ratio "$old_b" "$old_default")x, new $(ratio "$new_b" "$new_default")x"
done
echo "load after: $(cat /proc/loadavg)"
