#!/usr/bin/env bash
# Packages the programs already built in BUILD_DIR as a .deb, unpacks it into a
# temporary root and runs the packaged command line from there; validates the
# desktop entry, the metainfo and the completions, and has lintian find no
# error in the package.
#     package_test.sh BUILD_DIR FIXTURES_DIR
set -euo pipefail
build=$1
fixtures=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/deps installs it"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
debs=("$work"/out/lockstep_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one lockstep_*.deb, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "package: $(basename "$deb"), version $version"

# Dependencies come from the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libpcre2-8-0 qt6-qpa-plugins; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
app_id=dev.lockstep.Lockstep
for file in \
  usr/bin/lockstep usr/bin/lockstep-desktop \
  usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$app_id.svg \
  usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256,512x512}/apps/$app_id.png \
  usr/share/man/man1/lockstep.1.gz usr/share/man/man1/lockstep-desktop.1.gz \
  usr/share/bash-completion/completions/lockstep usr/share/zsh/vendor-completions/_lockstep \
  usr/share/fish/vendor_completions.d/lockstep.fish usr/share/lockstep/identity.schema.json \
  usr/share/doc/lockstep/copyright usr/share/doc/lockstep/changelog.gz; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
# Each PNG is of its size.
for size in 16 512; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size} px icon is not a ${size} x ${size} PNG"
done

# The packaged command line runs from where it was unpacked.
lockstep=$root/usr/bin/lockstep
[ "$("$lockstep" --version)" = "lockstep $version" ] || fail "lockstep --version: $("$lockstep" --version)"
shown=$("$lockstep" show "$fixtures/shop")
[[ $shown == *"App ID"*"com.example.shop"*"com.example.shop"* ]] || fail "lockstep show printed: $shown"

# One version everywhere.
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo's release is not $version"
zcat "$root/usr/share/man/man1/lockstep.1.gz" | grep -q "\"Lockstep $version\"" ||
  fail "the manual page is not of version $version"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
bash -n "$root/usr/share/bash-completion/completions/lockstep"
if command -v zsh >/dev/null; then zsh -n "$root/usr/share/zsh/vendor-completions/_lockstep"; fi
if command -v fish >/dev/null; then fish -n "$root/usr/share/fish/vendor_completions.d/lockstep.fish"; fi

# Warnings are listed, errors fail.
lintian_status=0
lintian --tag-display-limit 0 --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian found errors in the package"
echo "package test passed"
