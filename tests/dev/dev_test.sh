#!/usr/bin/env bash
# ./dev as a newcomer meets it, in a scratch copy with stand-ins for apt-get, sudo and cmake: an
# unknown command is named, an install through sudo keeps debconf quiet and prints one line,
# `./dev run` says there is no display before it installs or builds anything, and otherwise
# builds only the program it starts and shows the build's progress.
#   dev_test.sh PATH/TO/dev PATH/TO/cmake/programs.txt
set -uo pipefail
dev=${1:?usage: dev_test.sh DEV PROGRAMS_TXT}
programs=${2:?usage: dev_test.sh DEV PROGRAMS_TXT}
failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
listener=
trap '[ -z "$listener" ] || kill "$listener"; rm -rf "$scratch"' EXIT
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
stub cmake 'echo "$*" >>"'"$scratch"'/cmake.log"
case "$1" in
  --preset) mkdir -p build && touch build/CMakeCache.txt; echo "-- Configuring done" ;;
  --build) printf "%s\n" "[  0%] Built target fp_warnings" "[ 50%] Building CXX object rt.o" \
    "[100%] Linking CXX executable bin/writedemo" "[100%] Built target writedemo" ;;
esac'
mkdir -p "$scratch/tree/build/bin"
printf '#!/bin/sh\necho "writedemo ran"\n' >"$scratch/tree/build/bin/writedemo"
chmod +x "$scratch/tree/build/bin/writedemo"
# run_dev [NAME=VALUE...] [--] ARGUMENTS...: ./dev in a session with no display but the settings
# given.
run_dev() {
  local settings=()
  while [ $# -gt 0 ] && [[ "$1" == *=* ]]; do settings+=("$1"); shift; done
  (cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM \
    -u XDG_SESSION_TYPE -u XDG_RUNTIME_DIR "${settings[@]}" PATH="$scratch/bin:$PATH" \
    "$scratch/tree/dev" "$@")
}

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

# ./dev run on a fresh tree, with a display
rm -rf "$scratch/tree/build/CMakeCache.txt" "$scratch/cmake.log"
out=$(run_dev QT_QPA_PLATFORM=offscreen run writedemo 2>&1); status=$?
[ "$status" -eq 0 ] || fail "run: status $status: $out"
grep -q 'dev: installing cmake' <<<"$out" || fail "run did not install first: $out"
grep -q 'the first build takes a minute or two' <<<"$out" || fail "run was silent on a fresh tree: $out"
grep -q '^\[ 50%\] Building CXX object rt.o$' <<<"$out" || fail "run hid the build's progress: $out"
grep -q 'Built target' <<<"$out" && fail "run showed every target: $out"
[ "$(tail -n1 <<<"$out")" = "writedemo ran" ] || fail "run did not start the program: $out"
grep -q -- '--build .* --target writedemo$' "$scratch/cmake.log" ||
  fail "run built more than writedemo: $(cat "$scratch/cmake.log")"

# ./dev run where a window can or cannot be shown: said before anything is installed or built.
touch "$scratch/not-a-socket"
if command -v python3 >/dev/null; then
  python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen()
time.sleep(120)' "$scratch/wayland-test" &
  listener=$!
  for _ in $(seq 50); do [ -S "$scratch/wayland-test" ] && break; sleep 0.1; done
else
  echo "SKIPPED: a listening Wayland socket: no python3 to make one"
fi
while read -r shown settings; do
  [ "$settings" != - ] || settings=
  [ "$settings" != "WAYLAND_DISPLAY=wayland-test" ] || [ -n "$listener" ] || continue
  rm -f "$scratch/apt.log" "$scratch/cmake.log"
  # shellcheck disable=SC2086  # the settings are words without spaces
  out=$(run_dev XDG_RUNTIME_DIR="$scratch" $settings run writedemo 2>&1); status=$?
  if [ "$shown" = yes ]; then
    [ "$status" -eq 0 ] && [ "$(tail -n1 <<<"$out")" = "writedemo ran" ] ||
      fail "run with '$settings' did not start the program: $out"
  else
    [ "$status" -eq 1 ] && [ "$(wc -l <<<"$out")" -eq 1 ] &&
      [[ "$out" == "writedemo: нет графического дисплея: окно программы показать негде (no display"* ]] ||
      fail "run with '$settings' did not say there is no display, in one line: status $status: $out"
    [ ! -e "$scratch/apt.log" ] && [ ! -e "$scratch/cmake.log" ] ||
      fail "run with '$settings' installed or built before it said there is no display"
  fi
done <<CASES
no -
no DISPLAY=
no DISPLAY=:abc
no WAYLAND_DISPLAY=$scratch/not-a-socket
no XDG_SESSION_TYPE=wayland
no QT_QPA_PLATFORM=xcb;wayland WAYLAND_DISPLAY=$scratch/not-a-socket
yes WAYLAND_DISPLAY=wayland-test
yes DISPLAY=far.example.org:0
yes QT_QPA_PLATFORM=offscreen
CASES

[ "$failures" -eq 0 ] && echo "all ./dev checks passed"
exit $((failures > 0))
