#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# install_test.sh BUILD SOURCE GAMESDIR: cmake --install of BUILD with the prefix /usr into a
# temporary root, tried there as a user would: programs and tools, SAUCE records, man pages,
# desktop entries and icons, documentation, and no trace of the source or build folder.
set -euo pipefail
build=$1 source=$2 gamesdir=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi
games="$root/usr/$gamesdir"
bin="$root/usr/bin"
share="$root/usr/share"

# The installed programs run from the temporary root, away from the source and build trees.
cd "$work"
for program in appterm groupintro bbsintro; do
  [[ -x $games/$program ]] || fail "$program is not installed in /usr/$gamesdir"
done
for tool in headless-run asset-view picture-convert; do
  [[ -x $bin/$tool ]] || fail "$tool is not installed in /usr/bin"
done
# Only the tools for users: the converters that make this tree's C++ stay in the build.
for tool in asset-compile font-convert hsc-embed hsc-compose sauce-append; do
  [[ ! -e $bin/$tool ]] || fail "the build's own converter $tool is installed"
done
# Stripping drops the program files' SAUCE trailer; the install puts it back.
for program in appterm groupintro; do
  [[ $(tail -c 128 "$games/$program" | head -c 7) == SAUCE00 ]] || fail "installed $program lacks its SAUCE record"
done
"$bin/headless-run" groupintro --keys '@6000x' --shot-end installed.png || fail "installed headless-run failed"
"$build/bin/headless-run" groupintro --keys '@6000x' --shot-end built.png || fail "built headless-run failed"
cmp -s installed.png built.png || fail "the installed groupintro's last picture differs from the build tree's"
# Videos go through the module in /usr/lib/kelvra, found from the installed tool's own folder;
# no program or tool loads FFmpeg's libraries before that.
[[ -f $root/usr/lib/kelvra/kelvra-video.so ]] || fail "no video module in /usr/lib/kelvra"
status=0
"$bin/headless-run" bbsintro --max-ms 1200 --record-from 1000 --record installed.mkv 2>/dev/null ||
  status=$?
[[ $status == 124 && $(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 installed.mkv | xargs) == "h264 flac" ]] ||
  fail "the installed headless-run records no video (status $status)"
for file in "$games"/{appterm,groupintro,bbsintro} "$bin"/{headless-run,asset-view,picture-convert}; do
  if readelf -d "$file" | grep -q 'NEEDED.*libav'; then fail "$(basename "$file") loads FFmpeg at start"; fi
done
if found=$(grep -r -l -a -F -e "$source" -e "$build" "$root"); then
  fail "installed files name the source or build tree: $found"
fi

# Man pages: every program and tool has one in its section, which man renders without a
# warning and lexgrog can index.
pages="man6/appterm.6 man6/groupintro.6 man6/bbsintro.6 man1/headless-run.1 man1/asset-view.1"
for page in $pages man1/picture-convert.1; do
  file="$share/man/$page.gz"
  [[ -f $file ]] || { fail "no man page $page"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "man cannot render $page"
  [[ -z $warnings ]] || fail "man warns about $page: $warnings"
  lexgrog "$file" >/dev/null || fail "lexgrog finds no NAME line in $page"
done
# The tools' pages are made from their --help and --version: each option of the one is in the
# other, and the licence with them.
for tool in headless-run asset-view picture-convert; do
  page_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$share/man/man1/$tool.1.gz" 2>/dev/null)
  for option in $("$bin/$tool" --help | grep -o -E -- '--[a-z-]+' | sort -u); do
    [[ $page_text == *"$option"* ]] || fail "$tool(1) lacks $option of --help"
  done
  [[ $page_text == *"GNU GPL version 2 or later"* ]] || fail "$tool(1) does not name the licence"
done

# Each program's desktop entry passes the validator and names an icon found in every hicolor size.
for program in appterm groupintro bbsintro; do
  entry="$share/applications/kelvra-$program.desktop"
  [[ -f $entry ]] || { fail "no desktop entry for $program"; continue; }
  grep -q -x "Exec=$program" "$entry" || fail "the desktop entry of $program does not start it"
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $(basename "$entry")"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [[ -f $png ]] || { fail "no ${size}x${size} icon $icon"; continue; }
    # The PNG header's width and height, each 4 bytes big-endian from byte 16.
    read -r -a dims <<<"$(od -An -tu1 -j16 -N8 "$png")"
    (( dims[2] * 256 + dims[3] == size && dims[6] * 256 + dims[7] == size )) ||
      fail "$icon.png in ${size}x${size} is not that size"
  done
done

# A plain install carries the licence and the changelog beside the README.
for doc in README.md COPYING changelog docs/appterm-title.png assets/README.md; do
  [[ -f $share/doc/kelvra/$doc ]] || fail "no $doc in /usr/share/doc/kelvra"
done

if ((failures > 0)); then
  exit 1
fi
echo "installed into a temporary root with the prefix /usr and checked"
