#!/usr/bin/env bash
# check_upgrade_chroot.sh DEB [OLD_DEB]: the upgrade from 1.0.0 as a user meets it, on a bare
# Debian 12 that debootstrap makes in a scratch folder: apt-get installs OLD_DEB with its
# dependencies from Debian's registry, then DEB over it; /opt must stay. Then man and apropos
# read the manual pages there, with no locale and in ru_RU.UTF-8. Without OLD_DEB, the 1.0.0
# package is built from the project's history, from the last commit before the changelog came,
# in the scratch folder. Needs root, debootstrap and the network; takes a few minutes, most of
# them downloads. FP_DEBIAN_MIRROR names another mirror. Says what is wrong and fails, or says
# what held.
set -euo pipefail
deb=$(realpath "$1")
old=${2:+$(realpath "$2")}
cd "$(dirname "$0")/.."

[ "$(id -u)" -eq 0 ] ||
  { echo "check_upgrade_chroot: needs root (chroot, debootstrap)" >&2; exit 1; }
command -v debootstrap >/dev/null ||
  { echo "check_upgrade_chroot: needs debootstrap (apt-get install debootstrap)" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/var/tmp}/check-upgrade.XXXXXX")
root=$scratch/root
cleanup() {
  ! mountpoint -q "$root/proc" || umount "$root/proc"
  rm -rf "$scratch"
}
trap cleanup EXIT
faults=0
fault() { printf 'check_upgrade_chroot: %s\n' "$*" >&2; faults=$((faults + 1)); }
step() { printf 'check_upgrade_chroot: %s\n' "$*" >&2; }

if [ -z "$old" ]; then
  first=$(git log --diff-filter=A --format=%H -- packaging/deb/changelog | tail -n 1)
  step "building 1.0.0 from the commit before $(git log -1 --format='%h %s' "$first")"
  mkdir "$scratch/old"
  git archive "$first^" | tar -x -C "$scratch/old"
  "$scratch/old/packaging/package.sh" >"$scratch/old.log" 2>&1 ||
    { tail -n 20 "$scratch/old.log" >&2; exit 1; }
  old=$(echo "$scratch"/old/build-package/packages/*.deb)
fi
[ "$(dpkg-deb --field "$old" Version)" = 1.0.0 ] || fault "$old is not the package 1.0.0"

step "a bare Debian 12 in $root"
debootstrap --variant=minbase bookworm "$root" "${FP_DEBIAN_MIRROR:-http://deb.debian.org/debian}" \
  >"$scratch/debootstrap.log" 2>&1 || { tail -n 20 "$scratch/debootstrap.log" >&2; exit 1; }
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$old" "$root/tmp/old.deb"
cp "$deb" "$root/tmp/new.deb"
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
apt_get() {
  in_root apt-get -y -q "$@" </dev/null >"$scratch/apt.log" 2>&1 ||
    { tail -n 20 "$scratch/apt.log" >&2; fault "apt-get $* failed"; exit 1; }
}

step "installing 1.0.0 with its dependencies"
apt_get update
apt_get install /tmp/old.deb
[ -d "$root/opt/fileprograms" ] || fault "1.0.0 did not install /opt/fileprograms"
step "upgrading to $(dpkg-deb --field "$deb" Version)"
apt_get install /tmp/new.deb
version=$(dpkg-deb --field "$deb" Version)
[ "$(in_root dpkg-query -W -f '${Version}' fileprograms)" = "$version" ] ||
  fault "the upgrade did not install $version"
if [ ! -d "$root/opt" ]; then
  fault "the upgrade from 1.0.0 took /opt away"
elif [ "$(stat -c '%a %U %G' "$root/opt")" != "755 root root" ]; then
  fault "/opt is $(stat -c '%a %U %G' "$root/opt") after the upgrade"
fi
[ ! -e "$root/opt/fileprograms" ] || fault "the upgrade left /opt/fileprograms"

step "reading the manual pages"
apt_get install man-db locales
echo 'ru_RU.UTF-8 UTF-8' >"$root/etc/locale.gen"
in_root locale-gen >/dev/null
in_root man --warnings recordbook >"$scratch/page" 2>&1 || true
grep -q '^ *recordbook  *-  *keep' "$scratch/page" && ! grep -q warning "$scratch/page" ||
  fault "man recordbook with no locale: $(head -c 600 "$scratch/page")"
in_root LANG=ru_RU.UTF-8 man --warnings recordbook >"$scratch/page" 2>&1 || true
grep -q '^ *recordbook  *-  *журнал' "$scratch/page" && ! grep -q warning "$scratch/page" ||
  fault "man recordbook in ru_RU.UTF-8: $(head -c 600 "$scratch/page")"
in_root apropos student | grep -q '^recordbook ' || fault "apropos student does not find recordbook"
in_root LANG=ru_RU.UTF-8 apropos студент | grep -q '^recordbook ' ||
  fault "apropos студент in ru_RU.UTF-8 does not find recordbook"

[ "$faults" -eq 0 ] || { echo "check_upgrade_chroot: $faults faults" >&2; exit 1; }
step "the upgrade from 1.0.0 kept /opt; man and apropos read both pages"
