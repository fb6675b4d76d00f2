#!/usr/bin/env bash
# The benchmarks of a release build: ./dev bench [CASE...] builds it and runs this.
# Inputs go into a temporary folder that is removed at the end; the table goes to stdout and to
# build/bench/results.md. With --scale, each case at growing sizes instead: the figures go to
# build/bench/scale/, and gnuplot draws them into docs/bench/.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${FP_BENCH_BUILD:-build-release}
binary=$build_dir/bench/fp_bench
if [ ! -x "$binary" ]; then
  echo "bench: $binary is missing; ./dev bench builds it" >&2
  exit 1
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/fp-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
mkdir -p build/bench
# Headless windows, with a runtime folder of their own so that Qt has nothing to warn about.
mkdir -m 700 "$folder/xdg"
if [ "${1:-}" = --scale ]; then
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$folder/xdg" \
    "$binary" --scale "$folder" build/bench/scale
  mkdir -p docs/bench
  gnuplot -e "data='build/bench/scale'; out='docs/bench'" bench/scale.gp
  echo "bench: the plots are in docs/bench/, their figures in build/bench/scale/" >&2
  exit 0
fi
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$folder/xdg" \
  "$binary" "$folder" build/bench/results.md "$@"
echo "bench: the table is in build/bench/results.md" >&2
