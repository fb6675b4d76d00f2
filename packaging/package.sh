#!/usr/bin/env bash
# The release of the programs for all users, laid out under /usr as Debian lays out a package,
# packed by CPack as a .deb and a .tar.gz of the same tree into build-package/packages/. Then
# the .deb is checked: its layout, its manual pages and a first start (packaging/check_deb.sh),
# an upgrade from the package that held /opt (packaging/check_upgrade.sh), and lintian, which
# must report no error, no warning and no pedantic tag. Last, the same sources are built and
# packed again from nothing in a second folder, and both packages must be the same bytes.
# ./dev package runs it after installing what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

# As dpkg-buildpackage does: the modes in the package are not the builder's.
umask 022
# Every date in the package and the archive is the release's, the top entry of the changelog.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/deb/changelog -STimestamp)
export SOURCE_DATE_EPOCH

mapfile -t programs < <(grep '^[a-z]' cmake/programs.txt)

# package FOLDER: the programs built in FOLDER, a folder of the tree's top (moc's files include the
# headers by paths relative to it, which must be the same in every build), and packed into
# FOLDER/packages/. Built with the flags of a Debian build, so that the programs are hardened as
# Debian's are; these leave the sources' path out of the programs, and the last map the folder's.
package() {
  local build=$PWD/$1
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DFP_SYSTEM_INSTALL=ON \
    -DCMAKE_INSTALL_PREFIX=/usr \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) \
-ffile-prefix-map=$build=./build-package" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$build" -j "${FP_JOBS:-$(nproc)}" --target "${programs[@]}"
  rm -f "$build"/packages/*.deb "$build"/packages/*.tar.gz
  (cd "$build" && cpack -B "$build/packages" >/dev/null)
}

# same_packages FIRST SECOND: the two packages are the same bytes, or which files differ, in
# content or in mode, owner or date, is said.
same_packages() {
  cmp -s "$1" "$2" && return 0
  local scratch
  scratch=$(mktemp -d)
  dpkg-deb --raw-extract "$1" "$scratch/first"
  dpkg-deb --raw-extract "$2" "$scratch/second"
  echo "package: two builds of the same sources differ: $1 and $2" >&2
  diff -r --brief --no-dereference "$scratch/first" "$scratch/second" >&2 || true
  diff <(dpkg-deb -c "$1") <(dpkg-deb -c "$2") >&2 || true
  rm -rf "$scratch"
  return 1
}

package build-package
deb=$(echo "$PWD"/build-package/packages/*.deb)
archive=$(echo "$PWD"/build-package/packages/*.tar.gz)

dpkg-deb --field "$deb" Package Version Depends Recommends
packaging/check_deb.sh "$deb"
packaging/check_upgrade.sh "$deb"
# lintian says it should not run as root; it reads the package only, so as root is fine.
lintian --pedantic --fail-on error,warning,pedantic "$deb" \
  2> >(grep -v 'running with root privileges' >&2)

again=build-package-again
echo "package: building it again from nothing in $again, to compare"
rm -rf "$again"
package "$again" >/dev/null
same_packages "$deb" "$PWD/$again"/packages/*.deb
cmp -s "$archive" "$PWD/$again"/packages/*.tar.gz ||
  { echo "package: two builds of the same sources differ: $archive" >&2; exit 1; }
rm -rf "$again"
echo "package: a second build from nothing gave the same bytes"
ls -1 "$deb" "$archive"
