#!/usr/bin/env bash
# Builds the Debian package with the release preset and checks it: the desktop
# entry (desktop-file-validate), the AppStream metadata (appstreamcli), the
# package as a whole (lintian: no errors and no warnings), its files, the
# maintainer filled into the changelog and copyright file, and the programs
# unpacked from it (--version, without a display).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-package: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(pellomar VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
app_id=io.pellomar.Pellomar

# The version also stands in the changelog and in the AppStream releases.
head -n 1 packaging/linux/changelog | grep -q "^pellomar ($version) " ||
  fail "packaging/linux/changelog does not start with version $version"
grep -q "<release version=\"$version\"" packaging/linux/$app_id.metainfo.xml ||
  fail "packaging/linux/$app_id.metainfo.xml has no release $version"

cmake --preset release
cmake --build --preset release --target package

deb=build-release/pellomar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "$deb was not made"
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg -x "$deb" "$tmp"

for f in usr/bin/pellomar usr/bin/pellomar-cli \
  usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/pellomar.svg usr/share/icons/hicolor/256x256/apps/pellomar.png \
  usr/share/man/man1/pellomar.1.gz usr/share/man/man1/pellomar-cli.1.gz \
  usr/share/doc/pellomar/copyright usr/share/doc/pellomar/changelog.gz; do
  [ -f "$tmp/$f" ] || fail "$f is missing from the package"
done
file "$tmp/usr/share/icons/hicolor/256x256/apps/pellomar.png" | grep -q 'PNG image data, 256 x 256' ||
  fail "the 256x256 icon is not a 256 x 256 PNG"
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends (dpkg-shlibdeps) names no Qt library"
# gzip bodies are inflated with ISA-L (libisal-dev, scripts/install-deps.sh).
dpkg-deb --field "$deb" Depends | grep -q 'libisal2' || fail "Depends (dpkg-shlibdeps) names no ISA-L library (libisal2)"

# The maintainer is set once (PELLOMAR_PACKAGE_MAINTAINER in cmake/packaging.cmake)
# and filled into the changelog's trailer lines and the copyright file.
maintainer=$(dpkg-deb --field "$deb" Maintainer)
echo "== maintainer: $maintainer"
[[ "$maintainer" == *" <"*@*">" ]] || fail "the Maintainer field '$maintainer' is not NAME <ADDRESS>"
changelog=$(zcat "$tmp/usr/share/doc/pellomar/changelog.gz")
trailers=$(grep -c '^ -- ' <<<"$changelog") || fail "the packaged changelog has no trailer line"
[ "$(grep -cF -- " -- $maintainer  " <<<"$changelog")" -eq "$trailers" ] ||
  fail "not every trailer line of the packaged changelog names $maintainer"
grep -qxF "Upstream-Contact: $maintainer" "$tmp/usr/share/doc/pellomar/copyright" ||
  fail "the packaged copyright file does not name $maintainer as Upstream-Contact"
! grep -q '@PELLOMAR_' - "$tmp/usr/share/doc/pellomar/copyright" <<<"$changelog" ||
  fail "a placeholder was left unfilled in the packaged changelog or copyright file"

# Pellomar's own licence is the same in the copyright file and the AppStream metadata.
own_licence=$(awk '$0 == "Files: *" { f = 1; next } f && /^License:/ { print $2; exit }' "$tmp/usr/share/doc/pellomar/copyright")
appstream_licence=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$tmp/usr/share/metainfo/$app_id.metainfo.xml")
echo "== licence: $own_licence"
[ -n "$own_licence" ] && [ "$own_licence" = "$appstream_licence" ] ||
  fail "the copyright file's licence for Files: * ('$own_licence') is not the AppStream project_license ('$appstream_licence')"

echo "== desktop-file-validate"
desktop-file-validate "$tmp/usr/share/applications/$app_id.desktop"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$tmp/usr/share/metainfo/$app_id.metainfo.xml"
echo "== lintian"
lintian --fail-on error,warning "$deb"

echo "== the unpacked programs"
cli=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tmp/usr/bin/pellomar-cli" --version)
echo "$cli"
[[ "$cli" == "pellomar-cli $version ("*")" ]] || fail "pellomar-cli --version printed '$cli'"
window=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tmp/usr/bin/pellomar" --version)
echo "$window"
[[ "$window" == "pellomar $version ("*")" ]] || fail "pellomar --version printed '$window'"

echo "check-package: $deb passes"
