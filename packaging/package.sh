#!/usr/bin/env bash
# The release of the programs for all users, laid out under /usr as Debian lays out a package,
# packed by CPack as a .deb and a .tar.gz of the same tree into build-package/packages/. Then
# the .deb is checked: its layout and a first start (packaging/check_deb.sh), and lintian, which
# must report no error and no warning. ./dev package runs it after installing what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t programs < <(grep '^[a-z]' cmake/programs.txt)
build=build-package
# Built with the flags of a Debian build, so that the programs are hardened as Debian's are.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DFP_SYSTEM_INSTALL=ON \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "${FP_JOBS:-$(nproc)}" --target "${programs[@]}"

rm -f "$build"/packages/*.deb "$build"/packages/*.tar.gz
(cd "$build" && cpack -B "$PWD/packages" >/dev/null)
deb=$(echo "$PWD/$build"/packages/*.deb)

dpkg-deb --field "$deb" Package Version Depends Recommends
packaging/check_deb.sh "$deb"
# lintian says it should not run as root; it reads the package only, so as root is fine.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)
ls -1 "$deb" "$PWD/$build"/packages/*.tar.gz
