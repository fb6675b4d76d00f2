#!/usr/bin/env bash
# A release of the programs for all users (/opt/fileprograms, launchers in /usr/share), packed
# by CPack as a .tar.gz and a .deb into build-package/packages/. ./dev package runs it after
# installing what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t programs < <(grep '^[a-z]' cmake/programs.txt)
build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DFP_SYSTEM_INSTALL=ON \
  -DCMAKE_INSTALL_PREFIX=/opt/fileprograms >/dev/null
cmake --build "$build" -j "${FP_JOBS:-$(nproc)}" --target "${programs[@]}"

# The Debian packages of the libraries the programs link. CPack would ask dpkg-shlibdeps too, but
# only where the file utility is installed, which a plain Debian lacks.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/debian"
touch "$scratch/debian/control"
bin=$PWD/$build/bin
libraries=$(cd "$scratch" && dpkg-shlibdeps -O "${programs[@]/#/-e$bin/}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$libraries" ] || { echo "package: dpkg-shlibdeps found no libraries" >&2; exit 1; }

rm -f "$build"/packages/*.deb "$build"/packages/*.tar.gz
(cd "$build" && cpack -B "$PWD/packages" -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF \
  -D "CPACK_DEBIAN_PACKAGE_DEPENDS=fonts-dejavu-core, $libraries" >/dev/null)

for deb in "$build"/packages/*.deb; do
  dpkg-deb --field "$deb" Package Version Depends
done
ls -1 "$PWD/$build"/packages/*.deb "$PWD/$build"/packages/*.tar.gz
