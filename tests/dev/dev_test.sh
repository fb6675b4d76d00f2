#!/usr/bin/env bash
# ./dev as a newcomer meets it, in a scratch copy with stand-ins for apt-get, sudo and cmake: an
# unknown command is named, an install through sudo keeps debconf quiet and prints one line, and
# `./dev run` shows the build's progress.
#   dev_test.sh PATH/TO/dev PATH/TO/cmake/programs.txt
set -uo pipefail
dev=${1:?usage: dev_test.sh DEV PROGRAMS_TXT}
programs=${2:?usage: dev_test.sh DEV PROGRAMS_TXT}
failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tree/cmake" "$scratch/bin"
cp "$dev" "$scratch/tree/dev"
cp "$programs" "$scratch/tree/cmake/programs.txt"
stub() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$scratch/bin/$1"; chmod +x "$scratch/bin/$1"; }
# A user who is not root, whose sudo drops the environment as sudo's default policy does.
stub id 'if [ "${1:-}" = -u ]; then echo 1000; else /usr/bin/id "$@"; fi'
stub sudo 'exec env -i PATH="$PATH" "$@"'
stub dpkg-query 'echo not-installed'
stub apt-get 'echo "$* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"'"$scratch"'/apt.log"
for i in $(seq 40); do echo "Setting up package-$i ..."; done
[ ! -e "'"$scratch"'/apt-fails" ] || exit 100'
stub cmake 'case "$1" in
  --preset) mkdir -p build && touch build/CMakeCache.txt; echo "-- Configuring done" ;;
  --build) printf "%s\n" "[  0%] Built target fp_warnings" "[ 50%] Building CXX object rt.o" \
    "[100%] Linking CXX executable bin/writedemo" "[100%] Built target writedemo" ;;
esac'
mkdir -p "$scratch/tree/build/bin"
printf '#!/bin/sh\necho "writedemo ran"\n' >"$scratch/tree/build/bin/writedemo"
chmod +x "$scratch/tree/build/bin/writedemo"
run_dev() { (cd "$scratch" && PATH="$scratch/bin:$PATH" "$scratch/tree/dev" "$@"); }

# An unknown command
err=$(run_dev frobnicate 2>&1 >/dev/null); status=$?
[ "$status" -eq 2 ] || fail "unknown command: status $status, not 2"
[ "$(head -n1 <<<"$err")" = "dev: unknown command: frobnicate" ] || fail "unknown command said: $err"

# An install through sudo
err=$(run_dev deps 2>&1); status=$?
[ "$status" -eq 0 ] || fail "deps: status $status"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "deps printed more than one line: $err"
grep -q '^dev: installing cmake ' <<<"$err" || fail "deps did not say what it installs: $err"
[ "$(grep -c 'DEBIAN_FRONTEND=noninteractive$' "$scratch/apt.log")" -eq 2 ] ||
  fail "apt-get ran without DEBIAN_FRONTEND: $(cat "$scratch/apt.log")"

# A failing install shows apt-get's last lines
touch "$scratch/apt-fails"
err=$(run_dev deps 2>&1 >/dev/null); status=$?
rm "$scratch/apt-fails"
[ "$status" -eq 1 ] || fail "failing deps: status $status, not 1"
grep -q 'Setting up package-40' <<<"$err" || fail "failing deps hid apt-get's output: $err"
grep -q 'installing failed' <<<"$err" || fail "failing deps did not say so: $err"

# ./dev run on a fresh tree
rm -rf "$scratch/tree/build/CMakeCache.txt"
out=$(run_dev run writedemo 2>&1); status=$?
[ "$status" -eq 0 ] || fail "run: status $status: $out"
grep -q 'dev: installing cmake' <<<"$out" || fail "run did not install first: $out"
grep -q 'the first build takes a few minutes' <<<"$out" || fail "run was silent on a fresh tree: $out"
grep -q '^\[ 50%\] Building CXX object rt.o$' <<<"$out" || fail "run hid the build's progress: $out"
grep -q 'Built target' <<<"$out" && fail "run showed every target: $out"
[ "$(tail -n1 <<<"$out")" = "writedemo ran" ] || fail "run did not start the program: $out"

[ "$failures" -eq 0 ] && echo "all ./dev checks passed"
exit $((failures > 0))
