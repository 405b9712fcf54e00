#!/bin/sh
# install-rules-test.sh BUILD_DIR VERSION SOURCE_DIR: installs the tree into a temporary prefix,
# stripped as CPack installs it, and checks what a package of that version made from it would
# hold.
set -eu
build=$1
version=$2
source=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip >/dev/null

for program in quenby-s5-proxy quenby-engine; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not an installed program"
  readelf -S --wide "$prefix/bin/$program" | grep -q '[.]symtab' && fail "bin/$program is not stripped"
  page="$prefix/share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "no manual page for $program"
  gzip -t "$page" || fail "the manual page of $program is no gzip file"
  zcat "$page" | grep -q "^[.]TH $(echo "$program" | tr a-z A-Z) 1 " || fail "the manual page of $program is not its section 1 page"
done
"$prefix/bin/quenby-engine" --help >/dev/null 2>&1 || fail "the installed engine runner does not start"
# Every flag the runner lists is in its manual page (roff spells each - as \-).
for flag in $("$prefix/bin/quenby-engine" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
  zcat "$prefix/share/man/man1/quenby-engine.1.gz" | grep -qF -- "$(echo "$flag" | sed 's/-/\\-/g')" ||
    fail "the runner's manual page lacks $flag"
done
# Every environment variable a program reads is in its manual page: the names are the
# program's own strings, which its getenv calls name.
for program in quenby-s5-proxy quenby-engine; do
  names=$(strings -a "$prefix/bin/$program" | grep -oE '(QUENBY|XDG)_[A-Z0-9_]*[A-Z0-9]' | sort -u)
  [ -n "$names" ] || fail "no environment variable found in $program"
  for name in $names; do
    zcat "$prefix/share/man/man1/$program.1.gz" | grep -qF -- "$name" || fail "the manual page of $program lacks $name"
  done
done
# Both programs answer --version with the package's version, the application without a display.
for program in quenby-s5-proxy quenby-engine; do
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version) ||
    fail "$program --version fails"
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer', not the package's version $version"
done

entry="$prefix/share/applications/quenby-s5-proxy.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
field() { sed -n "s/^$1=//p" "$entry"; }
[ "$(field Type)" = Application ] || fail "Type is '$(field Type)'"
[ "$(field Name)" = "Quenby S5 Proxy" ] || fail "Name is '$(field Name)'"
[ "$(field Exec)" = quenby-s5-proxy ] || fail "Exec is '$(field Exec)', not the installed program"
[ "$(field Icon)" = quenby-s5-proxy ] || fail "Icon is '$(field Icon)'"
# Each of the application's languages has the entry's texts: the name as its translation table
# has it (Name when the entry has none of its own), and the generic name and comment.
for language in zh_TW vi id fr nl th ru; do
  table="$source/app/lang/tables/$(echo "$language" | tr A-Z_ a-z-).json"
  name=$(sed -n 's/^  "Quenby S5 Proxy": "\(.*\)",\{0,1\}$/\1/p' "$table")
  [ -n "$name" ] || fail "the $language table has no name of the application"
  entryName=$(field "Name\[$language\]")
  [ "${entryName:-$(field Name)}" = "$name" ] || fail "the entry's $language name is not the table's '$name'"
  for key in GenericName Comment; do
    [ -n "$(field "$key\[$language\]")" ] || fail "the entry has no $key in $language"
  done
done

# Each icon is a PNG of the size its folder names (the width and height in its IHDR chunk).
for size in 16 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/quenby-s5-proxy.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  width=$(od -An -tu4 --endian=big -j16 -N4 "$icon" | tr -d ' ')
  height=$(od -An -tu4 --endian=big -j20 -N4 "$icon" | tr -d ' ')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/quenby-s5-proxy.svg" ] || fail "no scalable icon"

copyright="$prefix/share/doc/quenby-s5-proxy/copyright"
[ -f "$copyright" ] || fail "no licence text"
for licence in BSL-1.0 LGPL-2.1+ CC-BY-4.0 CC0-1.0; do
  grep -q "^License: $licence" "$copyright" || fail "the licence text lacks $licence"
done
changelog="$prefix/share/doc/quenby-s5-proxy/changelog.Debian.gz"
[ -f "$changelog" ] || fail "no changelog"
latest=$(zcat "$changelog" | head -n 1)
[ "$latest" = "quenby-s5-proxy ($version) unstable; urgency=medium" ] ||
  fail "the changelog's latest entry is '$latest', not the package's version $version"

# The AppStream metadata: valid, naming the installed desktop entry, the package's licences and
# the changelog's latest release.
metainfo="$prefix/share/metainfo/test.quenby.s5proxy.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metadata"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses the AppStream metadata"
tag() { sed -n "s|.*<$1>\(.*\)</$1>.*|\1|p" "$metainfo" | head -n 1; }
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$prefix/share/applications/$launchable" ] || fail "the metadata launches '$launchable', which is not installed"
# The copyright's licences in SPDX spelling.
licences=$(sed -n 's/^License: \(.* and .*\)/\1/p' "$copyright" |
  sed 's/proprietary/LicenseRef-proprietary/; s/LGPL-2[.]1+/LGPL-2.1-or-later/; s/ and / AND /g')
[ "$(tag project_license)" = "$licences" ] || fail "the metadata's licences '$(tag project_license)' are not the package's '$licences'"
grep -q "^License: $(tag metadata_license)$" "$copyright" || fail "the copyright has no licence text of the metadata's licence"
entryDate=$(zcat "$changelog" | sed -n 's/^ -- .*>  //p' | head -n 1)
release=$(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$metainfo" | head -n 1)
[ "$release" = "${version%-*} $(date -u -d "$entryDate" +%F)" ] ||
  fail "the metadata's latest release is '$release', not the changelog's ${version%-*} of $entryDate"
echo "installed and checked under $prefix"
