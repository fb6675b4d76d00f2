#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for SECONDS (default 60), all at
# once, each from a scratch copy of its seeds in fuzz/corpus/<target>/, so the repository is never
# written. Any crash, hang or broken property fails the run; its input is kept in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi

mapfile -t TARGETS < <(grep '^[a-z]' fuzz/targets.txt)
build=build-fuzz

mkdir -p "$build"
if ! { cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  cmake --build "$build" -j "${FP_JOBS:-$(nproc)}"; } >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "fuzz: the targets did not build" >&2
  exit 1
fi

# The targets write a scratch file on every run: memory is the fastest place for it.
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch/fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts" "$work/tmp"
export TMPDIR=$work/tmp
export UBSAN_OPTIONS=print_stacktrace=1

declare -A pids
for target in "${TARGETS[@]}"; do
  mkdir -p "$work/corpus/$target"
  cp -R "fuzz/corpus/$target/." "$work/corpus/$target/"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  "$build/$target" "${options[@]}" "$work/corpus/$target" >"$work/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${TARGETS[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    inputs=$(find "$work/corpus/$target" -type f | wc -l)
    printf 'fuzz: %-24s %10s runs in %s s, %s inputs in the corpus, no crash\n' \
      "$target" "${runs:-?}" "$seconds" "$inputs"
  else
    failed+=("$target")
    printf 'fuzz: %-24s FAILED\n' "$target"
    tail -n 60 "$work/$target.log" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}; inputs in $build/artifacts/" >&2
  exit 1
fi
echo "fuzz: ${#TARGETS[@]} passed, 0 failed"
