#!/usr/bin/env bash
# check_upgrade.sh DEB: the package's maintainer script puts back the /opt that an upgrade from
# 1.0.0 takes away (that package held /opt itself, beside /opt/fileprograms), and makes /opt in no
# other case. dpkg runs on a scratch root, as root or under fakeroot, with a stand-in for 1.0.0
# that holds what it held in /opt; the maintainer script runs outside the root and finds it in
# DPKG_ROOT. The dependencies are not there and need not be. Says what is wrong and fails, or
# says nothing. (packaging/check_upgrade_chroot.sh upgrades the real 1.0.0 on a bare Debian.)
set -euo pipefail
deb=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
faults=0
fault() { printf 'check_upgrade: %s\n' "$*" >&2; faults=$((faults + 1)); }

old=$scratch/old
mkdir -p "$old/DEBIAN" "$old/opt/fileprograms"
cat >"$old/DEBIAN/control" <<CONTROL
Package: fileprograms
Version: 1.0.0
Architecture: $(dpkg-deb --field "$deb" Architecture)
Maintainer: $(dpkg-deb --field "$deb" Maintainer)
Description: a stand-in for the package that held /opt/fileprograms
CONTROL
touch "$old/opt/fileprograms/recordbook"
dpkg-deb --root-owner-group --build "$old" "$scratch/old.deb" >/dev/null

fakeroot=()
[ "$(id -u)" -eq 0 ] || fakeroot=(fakeroot)
# dpkg_install ROOT DEB: dpkg installs DEB on the system in ROOT, made empty at its first install.
dpkg_install() {
  local root=$1
  if [ ! -d "$root" ]; then
    mkdir -p "$root"/var/lib/dpkg/{info,updates,triggers}
    touch "$root"/var/lib/dpkg/{status,available}
  fi
  "${fakeroot[@]}" dpkg --root="$root" --log=/dev/null --force-script-chrootless --force-depends \
    --install "$2" >"$scratch/dpkg.log" 2>&1 ||
    fault "dpkg --install $(basename "$2"):" \
      "$(grep -v 'depends on\|not installed' "$scratch/dpkg.log")"
}
# opt ROOT WHAT: whether ROOT/opt is there after WHAT.
opt() {
  local root=$1 what=$2
  [ -d "$root/opt" ] || { fault "no /opt after $what"; return; }
  local mode
  mode=$(stat -c %a "$root/opt")
  [ "$mode" = 755 ] || fault "/opt has mode $mode after $what"
}
no_opt() { [ ! -e "$1/opt" ] || fault "an /opt that was not there came with $2"; }

dpkg_install "$scratch/upgrade" "$scratch/old.deb"
opt "$scratch/upgrade" "installing the stand-in for 1.0.0"
dpkg_install "$scratch/upgrade" "$deb"
opt "$scratch/upgrade" "the upgrade from 1.0.0"
[ ! -e "$scratch/upgrade/opt/fileprograms" ] ||
  fault "the upgrade from 1.0.0 left /opt/fileprograms"

dpkg_install "$scratch/fresh" "$deb"
no_opt "$scratch/fresh" "a first install"
dpkg_install "$scratch/fresh" "$deb"
no_opt "$scratch/fresh" "installing the same version again"

[ "$faults" -eq 0 ] || { echo "check_upgrade: $faults faults in $deb" >&2; exit 1; }
