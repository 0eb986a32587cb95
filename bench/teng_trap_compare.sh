#!/bin/sh
# Trapping speed of two builds of teng_trap_bench on the same pages: for
# every page each side runs in a fresh process, the two sides alternating
# (the first side changing every round), all pinned to one processor; the
# best CPU time of the trapping (the wall time where a program does not
# report CPU time) and the peak memory of each side are kept, and the traps each
# side wrote are checked equal (their hashes). The machine's load is printed
# beside the figures.
#
#   bench/teng_trap_compare.sh OLD NEW [PROCESSOR] [ROUNDS] [INPUT...]
#
# OLD and NEW are teng_trap_bench programs (from Release builds). INPUT is a
# PDF file (all its pages are trapped) or gen:K (the generated page of K
# objects); without inputs: the pages of make_trap_pages.sh and gen:100,
# gen:1000, gen:10000. A run that stops or disagrees is reported and the
# script ends with status 1 after the table.
set -e
old=${1:?usage: teng_trap_compare.sh OLD NEW [PROCESSOR] [ROUNDS] [INPUT...]}
new=${2:?usage: teng_trap_compare.sh OLD NEW [PROCESSOR] [ROUNDS] [INPUT...]}
core=${3:-$(($(nproc) - 1))}
rounds=${4:-3}
shift 2; [ $# -gt 0 ] && shift; [ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    pages=${TMPDIR:-/tmp}/vorn-trap-pages
    sh "$here/make_trap_pages.sh" "$pages" >/dev/null
    set -- "$pages"/*.pdf gen:100 gen:1000 gen:10000
fi
status=0
echo "load at start: $(cat /proc/loadavg); processor $core; best CPU seconds of $rounds rounds"
printf '%-34s %7s %7s %9s %9s %6s %9s %9s %6s %s\n' page objects borders old_s new_s ratio old_MB new_MB mem traps
run() { # side program input page -> RESULT fields
    taskset -c "$core" "$2" --page "$3" "$4" 1 2>/dev/null | grep '^RESULT' || echo "RESULT failed"
}
field() { echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
for in in "$@"; do
    case "$in" in
    gen:*) n=1 ;;
    *) n=$(qpdf --show-npages "$in") ;;
    esac
    p=0
    while [ $p -lt "$n" ]; do
        bo=1e9; bn=1e9; mo=0; mn=0; ho=; hn=; r=0; line=
        while [ $r -lt "$rounds" ]; do
            if [ $((r % 2)) -eq 0 ]; then a=$(run old "$old" "$in" $p); b=$(run new "$new" "$in" $p)
            else b=$(run new "$new" "$in" $p); a=$(run old "$old" "$in" $p); fi
            if [ "$a" = "RESULT failed" ] || [ "$b" = "RESULT failed" ]; then line="a run failed"; break; fi
            so=$(field "$a" cpu_seconds); sn=$(field "$b" cpu_seconds)
            [ -n "$so" ] || so=$(field "$a" seconds)
            [ -n "$sn" ] || sn=$(field "$b" seconds)
            bo=$(echo "$bo $so" | awk '{ print ($2 < $1) ? $2 : $1 }')
            bn=$(echo "$bn $sn" | awk '{ print ($2 < $1) ? $2 : $1 }')
            mo=$(field "$a" peak_kb); mn=$(field "$b" peak_kb)
            h1="$(field "$a" borders) $(field "$a" traps_hash) $(field "$a" outline_hash)"
            h2="$(field "$b" borders) $(field "$b" traps_hash) $(field "$b" outline_hash)"
            [ -z "$ho" ] && ho=$h1 && hn=$h2
            [ "$h1" != "$ho" ] || [ "$h2" != "$hn" ] && line="results change between runs"
            objects=$(field "$a" objects); borders=$(field "$a" borders)
            r=$((r + 1))
        done
        [ -z "$line" ] && [ "$ho" != "$hn" ] && line="traps differ: old $ho, new $hn"
        [ -z "$line" ] && line="same $(echo "$ho" | cut -d' ' -f2,3)"
        case "$line" in same*) ;; *) status=1 ;; esac
        printf '%-34s %7s %7s %9.3f %9.3f %6.2f %9.1f %9.1f %6.2f %s\n' "$(basename "$in")#$p" "$objects" "$borders" \
            "$bo" "$bn" "$(echo "$bn $bo" | awk '{ print $1 / $2 }')" "$(echo "$mo" | awk '{ print $1 / 1024 }')" \
            "$(echo "$mn" | awk '{ print $1 / 1024 }')" "$(echo "$mn $mo" | awk '{ print $1 / $2 }')" "$line"
        p=$((p + 1))
    done
done
echo "load at end: $(cat /proc/loadavg)"
exit $status
