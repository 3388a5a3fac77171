#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a plain build with
# warnings as errors, then the same under AddressSanitizer and
# UndefinedBehaviorSanitizer; then builds the tree with clang, warnings as
# errors, and runs clang-tidy (the checks of .clang-tidy) over the product
# folders. Every step runs even when an earlier one has failures; the last line sums up both ("N passed, M failed"), and the exit
# status fails when either build or any test failed. JOBS sets the number of
# parallel jobs (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
jobs=${JOBS:-$(nproc)}

passed=0
failed=0
skipped=()
notes=()

# attribute TAG NAME: the number in NAME="..." of an XML start tag.
attribute() { sed -n "s/.* $2=\"\([0-9]*\)\".*/\1/p" <<<"$1"; }

# run_suite NAME DIR CMAKE-OPTION...: builds DIR and runs its tests, adding
# the results (read from CTest's JUnit report) to the totals.
run_suite() {
  local name=$1 dir=$2; shift 2
  local report=$root/$dir/ctest-results.xml
  rm -f "$report"
  if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUI_WERROR=ON "$@" >/dev/null &&
         cmake --build "$dir" -j "$jobs"; }; then
    notes+=("the $name build failed")
    return
  fi
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --output-junit "$report") || true
  if [ ! -s "$report" ]; then
    notes+=("the $name tests gave no results")
    return
  fi
  # <testsuite ... tests="N" failures="F" disabled="D" skipped="S" ...>,
  # its attributes spread over several lines.
  local counts tests failures disabled skips
  counts=$(tr '\n\t' '  ' <"$report" | grep -o '<testsuite [^>]*>' | head -n 1)
  tests=$(attribute "$counts" tests)
  failures=$(attribute "$counts" failures)
  disabled=$(attribute "$counts" disabled)
  skips=$(attribute "$counts" skipped)
  if [ -z "$tests" ] || [ -z "$failures" ]; then
    notes+=("the $name tests gave no readable results")
    return
  fi
  skips=$((${skips:-0} + ${disabled:-0}))
  passed=$((passed + tests - failures - skips))
  failed=$((failed + failures))
  [ "$skips" -eq 0 ] || skipped+=("$skips in the $name build")
}

echo "== plain build"
run_suite plain build/test
echo "== sanitizer build (address, undefined)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite sanitizer build/sanitize -DQUI_SANITIZE=ON

# run_clang: the programs built by clang with warnings as errors (built, not
# run; the tests were built so by the suites above) and clang-tidy over
# every source of the product folders, from the build's
# compile_commands.json; a failure of either is a note, so that the exit
# status fails. About 9 minutes of processor time.
run_clang() {
  local dir=build/clang
  if ! { cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQUI_WERROR=ON -DQUI_TESTS=OFF \
           >/dev/null &&
         cmake --build "$dir" -j "$jobs"; }; then
    notes+=("the clang build failed")
    return
  fi
  local folders="$root/(dos|console|records|board|mail|initializer|converter|msgblock|boards|news)/"
  if ! run-clang-tidy -j "$jobs" -quiet -p "$dir" "$folders" >"$dir/clang-tidy.log" 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' "$dir/clang-tidy.log" | grep -E '(warning|error):' | sort -u || true
    notes+=("clang-tidy found problems in the product folders (see $dir/clang-tidy.log)")
  fi
}

echo "== clang build (warnings as errors) and clang-tidy"
run_clang

echo
echo "== all builds"
[ ${#skipped[@]} -eq 0 ] || echo "skipped: ${skipped[*]}"
for note in "${notes[@]}"; do echo "$note"; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#notes[@]} -eq 0 ]
