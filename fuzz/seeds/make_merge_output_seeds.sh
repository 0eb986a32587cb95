#!/usr/bin/env bash
# Writes the seeds of merge_output_fuzz (fuzz/seeds/merge_output_fuzz/): one
# options byte (see the target's comment), then a merged document:
#  - the merged documents of merged_doc_fuzz (made by the merge plug-in in
#    the host program, see make_merged_seeds.sh), each with a few options;
#  - more merges made here by the merge plug-in in the host program from the
#    plug-ins' test fixtures: the trapped job with an RGB page (both
#    versions say they hold traps), the job whose first page carries the
#    outside trapper's data ("HDAG_Tools") with the plain job, the proof in
#    spot inks, and the project's sample job;
#  - as a run that re-traps moves nothing (see the target), each seed that
#    both moves objects and re-traps goes in twice more: moving without
#    re-trapping, and as its document after those moves (saved by the
#    target through the replay driver, VORN_FUZZ_SAVE_MOVED) re-trapped.
# Run from the repository root with the normal build in BUILD (default
# build): BUILD=build fuzz/seeds/make_merge_output_seeds.sh. Needs the
# merged_doc_fuzz seeds. The files are kept in git: CTest replays them
# without this script.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
out=fuzz/seeds/merge_output_fuzz
data=acrobatplugins/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000
mkdir -p "$out"
rm -f "$out"/*

# seed NAME OPTIONS FILE: the options byte, then the file.
seed() {
  { printf "\\x$2"; cat "$3"; } > "$out/$1_$2"
}

# Merges a.pdf and b.pdf through the merge plug-in and saves the result;
# more answers may follow (the question on traps of the outside trapper).
merge() {
  cp "$1" "$work/a.pdf"
  cp "$2" "$work/b.pdf"
  local out=$3
  shift 3
  TMPDIR=$work "$BUILD/pdfhost" -p "$BUILD/plug_ins/Tarvik.api" --strict --open "$work/b.pdf" --open "$work/a.pdf" \
    --answer "file=$work/b.pdf" --answer "dialog=VORN:MergeDialog press Browse..." "$@" \
    --answer "dialog=VORN:MergeDialog press Merge" --menu "VORN_Merge:VORN:DMRG_MergeToolMenu" \
    --save-as "$out" > /dev/null 2>&1
}

merged=fuzz/seeds/merged_doc_fuzz
seed job 03 $merged/job.pdf
seed job 45 $merged/job.pdf
seed brochure 02 $merged/brochure.pdf
seed proof 07 $merged/proof.pdf
seed proof 10 $merged/proof.pdf
seed job_eleven_groups 00 $merged/job_eleven_groups.pdf
seed job_odd_membership 02 $merged/job_odd_membership.pdf
seed job_odd_names 04 $merged/job_odd_names.pdf
seed job_report_notes 10 $merged/job_report_notes.pdf

merge $data/rgbpage_a.pdf $data/rgbpage_b.pdf "$work/trapped.pdf"
merge $data/hdag.pdf $data/gs_b.pdf "$work/hdag.pdf" --answer box=yes
merge $data/ink_a.pdf $data/ink_b.pdf "$work/inks.pdf"
merge samples/pdf/job-v1.pdf samples/pdf/job-v2.pdf "$work/sample_job.pdf"
seed trapped 01 "$work/trapped.pdf"
seed trapped 87 "$work/trapped.pdf"
seed hdag 05 "$work/hdag.pdf"
seed inks 06 "$work/inks.pdf"
seed sample_job 2b "$work/sample_job.pdf"

# moved NAME OPTIONS FILE: the moves of OPTIONS without re-trapping, and the
# document after them with OPTIONS.
moved() {
  local move
  move=$(printf %02x $((0x$2 & ~1)))
  seed "$1" "$move" "$3"
  rm -f "$work/moved.pdf"
  VORN_FUZZ_SAVE_MOVED="$work/moved.pdf" "$BUILD/fuzz/fuzz_replay" merge_output_fuzz "$out/$1_$move" > /dev/null 2>&1
  seed "$1_moved" "$2" "$work/moved.pdf"
}
moved job 03 $merged/job.pdf
moved job 45 $merged/job.pdf
moved proof 07 $merged/proof.pdf
moved trapped 87 "$work/trapped.pdf"
moved hdag 05 "$work/hdag.pdf"
ls -l "$out"
