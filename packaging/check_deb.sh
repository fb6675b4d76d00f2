#!/usr/bin/env bash
# check_deb.sh DEB: what the package needs (the fonts, Qt's Wayland plugin and libraries, Qt's
# Russian texts) and what it holds, unpacked into a scratch root: everything under /usr,
# a command in /usr/bin for each program, linked to the programs' one folder, the samples the
# marker names, the Debian files, valid AppStream metadata; the manual pages, an English one
# that reads with no locale at all and a Russian one that man shows in a Russian locale, both
# dated by the changelog and found by apropos; and a first start of recordbook through its
# command, with a scratch home, that gives the user a folder of their own with the samples in
# it. Says what is wrong and fails, or says nothing.
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/.."

mapfile -t programs < <(grep '^[a-z]' cmake/programs.txt)
release=$(date -u -d "$(dpkg-parsechangelog -l packaging/deb/changelog -SDate)" +%F)
scratch=$(mktemp -d)
started=
cleanup() {
  [ -z "$started" ] || kill "$started" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
faults=0
fault() { printf 'check_deb: %s\n' "$*" >&2; faults=$((faults + 1)); }

depends=$(dpkg-deb --field "$deb" Depends)
for package in fonts-dejavu-core qt6-wayland libqt6widgets6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fault "does not depend on $package: $depends"
done
[ "$(dpkg-deb --field "$deb" Recommends)" = qt6-translations-l10n ] ||
  fault "does not recommend qt6-translations-l10n"

root=$scratch/root
dpkg-deb --extract "$deb" "$root"
cd "$root"

top=$(ls -A)
[ "$top" = usr ] || fault "top-level folders other than usr: $(echo $top)"
for program in "${programs[@]}"; do
  [ -f "usr/lib/fileprograms/$program" ] && [ -x "usr/lib/fileprograms/$program" ] ||
    fault "no program usr/lib/fileprograms/$program"
  [ "$(readlink "usr/bin/$program")" = "../lib/fileprograms/$program" ] ||
    fault "usr/bin/$program is not a link to ../lib/fileprograms/$program"
  grep -qx "Exec=$program" "usr/share/applications/fileprograms-$program.desktop" ||
    fault "the launcher of $program does not start the command $program"
done
others=$(find usr/bin usr/lib/fileprograms -mindepth 1 -not -name installed \
  $(printf -- '-not -name %s ' "${programs[@]}"))
[ -z "$others" ] || fault "more than the programs: $(echo $others)"
[ -f usr/lib/fileprograms/installed ] || fault "no marker usr/lib/fileprograms/installed"
samples=0
while read -r sample; do
  [ -f "usr/lib/fileprograms/$sample" ] || fault "the marker names a missing sample: $sample"
  samples=$((samples + 1))
done < usr/lib/fileprograms/installed
[ "$samples" -gt 0 ] || fault "the marker names no sample"
for file in copyright changelog.Debian.gz README; do
  [ -f "usr/share/doc/fileprograms/$file" ] || fault "no usr/share/doc/fileprograms/$file"
done
appstreamcli validate-tree --no-net --pedantic "$root" >"$scratch/appstream" ||
  fault "AppStream: $(cat "$scratch/appstream")"

# The manual pages. man, whatis and apropos run as on a system with this package alone: no
# locale set at all (LANG unset, as on a bare system or in many ssh and cron sessions), then
# ru_RU.UTF-8, made in the scratch folder where the system has not made it.
manuals=$root/usr/share/man
mkdir "$scratch/man-cache"
printf 'MANDB_MAP %s %s\n' "$manuals" "$scratch/man-cache" >"$scratch/man.conf"
in_locale() {
  local locale=$1
  shift
  env -i PATH="$PATH" HOME="$scratch" MANPATH="$manuals" MANWIDTH=80 ${locale:+LANG=$locale} \
    ${russian_locales:+LOCPATH=$russian_locales} "$@"
}
# man_in LOCALE PROGRAM (and whatis_in, apropos_in): what man shows in LOCALE ("": none), warnings
# included.
man_in() { in_locale "$1" man -C "$scratch/man.conf" --warnings "$2" 2>&1 || true; }
whatis_in() { in_locale "$1" whatis -C "$scratch/man.conf" "$2" 2>&1 || true; }
apropos_in() { in_locale "$1" apropos -C "$scratch/man.conf" "$2" 2>&1 || true; }
russian_locales=
russian=ru_RU.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\{0,1\}8'; then
  russian_locales=$scratch/locales
  mkdir "$russian_locales"
  localedef -i ru_RU -f UTF-8 "$russian_locales/ru_RU.UTF-8" 2>/dev/null || {
    fault "no locale ru_RU.UTF-8, and localedef cannot make one (install locales)"
    russian=
  }
fi
in_locale "" mandb -C "$scratch/man.conf" -c -q "$manuals" ||
  fault "mandb failed on the manual pages"
for program in "${programs[@]}"; do
  for page in "usr/share/man/man1/$program.1.gz" "usr/share/man/ru/man1/$program.1.gz"; do
    [ -f "$page" ] || { fault "no manual page $page"; continue; }
    zcat "$page" | grep -q "^\.TH [A-Z]* 1 $release " || fault "$page is not dated $release"
  done
  english=usr/share/man/man1/$program.1.gz
  ! zcat "$english" | LC_ALL=C grep -q '[^[:print:][:space:]]' ||
    fault "$english is not plain ASCII"
  man_in "" "$program" >"$scratch/page"
  grep -q "^ *$program  *-  *[a-z]" "$scratch/page" && ! grep -q warning "$scratch/page" ||
    fault "man $program without a locale: $(head -c 600 "$scratch/page")"
  whatis_in "" "$program" | LC_ALL=C grep -q "^$program (1) *- [a-z]" ||
    fault "whatis $program without a locale does not give its English line"
  [ -n "$russian" ] || continue
  man_in "$russian" "$program" >"$scratch/page"
  grep -q "^НАЗВАНИЕ" "$scratch/page" && ! grep -q warning "$scratch/page" ||
    fault "man $program in $russian: $(head -c 600 "$scratch/page")"
  whatis_in "$russian" "$program" | LC_ALL=C grep -q "^$program (1) *- [^ -~]" ||
    fault "whatis $program in $russian is not Russian"
done
# apropos looks through the lines of the locale's own pages.
for search in ":student" "${russian:+$russian:студент}"; do
  [ -n "$search" ] || continue
  found=$(apropos_in "${search%%:*}" "${search#*:}" | cut -d' ' -f1 | sort | tr '\n' ' ')
  [ "$found" = "recordbook rosteradd rostermake rosterview " ] ||
    fault "apropos ${search#*:} in locale '${search%%:*}' found: $found"
done

# The program finds its folder through the command's link and seeds the user's folder from the
# samples the marker names.
home=$scratch/home
user=$home/.local/share/fileprograms
mkdir -m 700 "$home" "$scratch/runtime"
env -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/recordbook" </dev/null >"$scratch/output" 2>&1 &
started=$!
for _ in $(seq 200); do
  [ -f "$user/ГруппаМенежмент" ] || ! kill -0 "$started" 2>/dev/null && break
  sleep 0.1
done
if [ -f "$user/ГруппаМенежмент" ]; then
  while read -r sample; do
    cmp -s "usr/lib/fileprograms/$sample" "$user/$(basename "$sample")" ||
      fault "the first start did not copy $(basename "$sample") into $user"
  done < usr/lib/fileprograms/installed
else
  fault "recordbook started from usr/bin made no record file in $user: $(cat "$scratch/output")"
fi

[ "$faults" -eq 0 ] || { echo "check_deb: $faults faults in $deb" >&2; exit 1; }
