#!/usr/bin/env bash
# folder_install_test.sh BUILD_DIR: `cmake --install BUILD_DIR --prefix DIR` into a folder whose
# path needs quoting makes a folder of programs that keeps its files itself: the programs, the
# samples, the README and the LICENSE in DIR, no marker, launchers that start each program in
# DIR, and AppStream metadata that appstreamcli passes (where it is installed).
set -euo pipefail
build=$1
sources=$(dirname "$0")/../..
mapfile -t programs < <(grep '^[a-z]' "$sources/cmake/programs.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
faults=0
fault() { printf 'folder install: %s\n' "$*" >&2; faults=$((faults + 1)); }

folder="$scratch/мои программы"
cmake --install "$build" --prefix "$folder" >/dev/null
cd "$folder"

for file in "${programs[@]}" help.txt Game.txt README LICENSE; do
  [ -f "$file" ] || fault "no $file in the folder"
done
[ ! -e installed ] || fault "a folder install has the marker of a system install"
[ ! -e bin ] && [ ! -e lib ] || fault "a folder install has bin/ or lib/"
for program in "${programs[@]}"; do
  [ -x "$program" ] || fault "$program is not executable"
  launcher=share/applications/fileprograms-$program.desktop
  grep -qxF "Exec=\"$folder/$program\"" "$launcher" || fault "$launcher: Exec is not $program here"
  grep -qxF "Path=$folder" "$launcher" || fault "$launcher: not started in the folder"
  grep -qxF "Icon=$folder/share/icons/hicolor/scalable/apps/fileprograms-$program.svg" \
    "$launcher" || fault "$launcher: the icon is not the folder's"
done
metainfo=(share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fault "no AppStream metadata in share/metainfo"
if command -v appstreamcli >/dev/null && [ -f "${metainfo[0]}" ]; then
  appstreamcli validate --no-net --pedantic "${metainfo[0]}" >"$scratch/appstream" ||
    fault "AppStream: $(cat "$scratch/appstream")"
fi

[ "$faults" -eq 0 ] || exit 1
