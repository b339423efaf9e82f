#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install build --prefix P` would for a
# user, and checks what a desktop finds there: the program, a desktop entry and metainfo that
# pass their validators, and the icon they name, as SVG and as PNGs of the sizes they claim.
set -u
cmake=$1 build=$2 id=$3
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup installs it)"; exit 1; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
failed=0
fail() {
  echo "$1"
  failed=1
}

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -x "$prefix/bin/kivo-monitor" ] || fail "no bin/kivo-monitor"
# Where the program looks for the helper that reads volume capacities (bin/../libexec).
[ -x "$prefix/libexec/kivo-monitor-statfs" ] || fail "no libexec/kivo-monitor-statfs"
[ -f "$desktop" ] || fail "no share/applications/$id.desktop"
[ -f "$metainfo" ] || fail "no share/metainfo/$id.metainfo.xml"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $metainfo"
appstreamcli validate --pedantic --no-net "$metainfo" | grep -q releases-info-missing &&
  fail "the metainfo lists no release"

# Each name points at the others.
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon: $(grep '^Icon=' "$desktop")"
grep -qx "Exec=kivo-monitor" "$desktop" || fail "the desktop entry starts another program: $(grep '^Exec=' "$desktop")"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another entry"
grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "metadata licence is not CC0-1.0"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "project licence is not GPL-3.0-or-later"
# The release the metainfo lists is the version the program prints.
printed=$("$prefix/bin/kivo-monitor" --version) || fail "kivo-monitor --version failed"
version=${printed#KIVO Monitor }
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"/>" "$metainfo" ||
  fail "the metainfo's release is not $version: $(grep '<release ' "$metainfo")"

# The PNGs are PNGs of the size their folder says (width and height from the IHDR chunk).
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$png" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  read -r magic width height < <(od -An -tx1 -j0 -N24 "$png" | tr -d ' \n' |
    sed -E 's/^(.{16}).{16}(.{8})(.{8})$/\1 \2 \3/')
  [ "$magic" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  [ $((16#$width)) -eq "$size" ] && [ $((16#$height)) -eq "$size" ] ||
    fail "$png is $((16#$width))x$((16#$height))"
done

[ "$failed" -eq 0 ] && echo "install: every file in place and valid"
exit "$failed"
