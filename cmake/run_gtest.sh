#!/usr/bin/env bash
# Runs one shard of a GoogleTest program as one CTest test, in one process.
#
#   run_gtest.sh <program> <shard index> <shard count> [<filter>]
#
# The program's whole output is shown; at the end every failed test is named.
# When a test crashes the process (a sanitizer report, an abort, a signal),
# that test is named as crashed and the tests of the shard that had not run
# yet are run again in a new process, so a crash hides no other failure.
set -uo pipefail
prog=$1
index=$2
count=$3
filter=${4:-*}
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn_gtest.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=()
crashed=()
# Tests still to run, one name a line; empty means "the whole shard".
pending=""
pass=0
while :; do
  pass=$((pass + 1))
  log="$work/run$pass.log"
  if [ -z "$pending" ]; then
    if [ "$count" -gt 1 ]; then
      GTEST_TOTAL_SHARDS=$count GTEST_SHARD_INDEX=$index "$prog" --gtest_color=no "--gtest_filter=$filter" 2>&1 | tee "$log"
    else
      "$prog" --gtest_color=no "--gtest_filter=$filter" 2>&1 | tee "$log"
    fi
  else
    # Names go through a flag file: a long list does not fit a command line.
    printf -- '--gtest_filter=%s\n' "$(printf '%s' "$pending" | tr '\n' ':')" > "$work/flags"
    env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX "$prog" --gtest_color=no "--gtest_flagfile=$work/flags" 2>&1 | tee "$log"
  fi
  rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ]; then
    break
  fi
  # Failures the program reported itself (each name once).
  while IFS= read -r name; do
    failed+=("$name")
  done < <(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$log" | grep -v '^[0-9]' | awk '!seen[$0]++')
  if grep -q '^\[==========\] .* ran\.' "$log"; then
    break  # the program ended normally, with failures
  fi
  # The program died: the last test started and not finished crashed.
  last=$(awk '/^\[ RUN      \] /{t=$4} /^\[       OK \] /||/^\[  FAILED  \] /||/^\[  SKIPPED \] /{if ($4==t) t=""} END{print t}' "$log")
  if [ -z "$last" ]; then
    echo "run_gtest: $prog ended with status $rc outside any test" >&2
    crashed+=("(outside any test, status $rc)")
    break
  fi
  crashed+=("$last")
  echo "run_gtest: $last crashed the test program (status $rc); running the tests after it" >&2
  # The shard's tests in order, as GoogleTest deals them out: every enabled
  # test matching the filter, numbered, and taken when number % count == index.
  if [ -z "$pending" ]; then
    pending=$("$prog" --gtest_color=no "--gtest_filter=$filter" --gtest_list_tests 2>/dev/null | awk -v n="$count" -v k="$index" '
      /^[^ ]/ { suite = $1; next }
      /^  /   { name = suite $1
                if (suite ~ /^DISABLED_/ || suite ~ /\/DISABLED_/ || $1 ~ /^DISABLED_/) next
                if (n <= 1 || i % n == k) print name
                i++ }')
  fi
  # Keep what comes after the crashed test.
  pending=$(printf '%s\n' "$pending" | awk -v t="$last" 'found { print } $0 == t { found = 1 }')
  if [ -z "$pending" ]; then
    break
  fi
done

if [ ${#failed[@]} -eq 0 ] && [ ${#crashed[@]} -eq 0 ]; then
  exit 0
fi
echo
echo "run_gtest: failed tests of $(basename "$prog") (shard $((index + 1)) of $count):"
for t in "${crashed[@]}"; do echo "  CRASHED $t"; done
for t in "${failed[@]}"; do echo "  FAILED  $t"; done
exit 1
