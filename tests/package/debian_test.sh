#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# debian_test.sh SOURCE OUT: the Debian packages built twice from the tree as it stands, in two
# folders, at two times (a year apart through faketime), in two time zones, locales and umasks,
# from copies with different file times; every .deb must be the same byte for byte. Then the
# packages of the first build (kept in OUT for debian_root_test.sh) pass lintian and
# hardening-check, and hold what goes where in Debian. Expensive (two whole builds): it runs only
# with KELVRA_DEBIAN_TESTS=1, as in KELVRA_DEBIAN_TESTS=1 ctest -L debian.
set -euo pipefail
source=$1 out=$2

if [[ ${KELVRA_DEBIAN_TESTS:-} != 1 ]]; then
  echo "SKIPPED: the Debian packages are built twice only with KELVRA_DEBIAN_TESTS=1 (ctest -L debian)"
  exit 77
fi
for tool in dpkg-buildpackage dh faketime lintian hardening-check; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (Debian packages dpkg-dev, debhelper, faketime, lintian, devscripts)"
    exit 77
  fi
done
if ! missing=$(cd "$source" && dpkg-checkbuilddeps -Pnocheck 2>&1); then
  echo "SKIPPED: the build dependencies are not installed: $missing"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-debian.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
arch=$(dpkg --print-architecture)
version=$(cd "$source" && dpkg-parsechangelog -S Version)
export DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
export DEB_BUILD_PROFILES=nocheck

# One copy of the tree as it stands (the files git tracks or would), taken once: build A from it
# as it is, build B from it in a deeper folder whose files all carry another time, a year later
# by the clock.
git -C "$source" ls-files -z --cached --others --exclude-standard |
  tar -C "$source" --null -T - --ignore-failed-read -cf "$work/tree.tar"
echo "building the packages twice (two whole builds)"
mkdir -p "$work/a/kelvra"
tar -C "$work/a/kelvra" -xf "$work/tree.tar"
(export TZ=UTC LC_ALL=C.UTF-8; umask 022; "$work/a/kelvra/scripts/build-deb" "$work/a/out") \
  >"$work/a.log" 2>&1 || { cat "$work/a.log"; echo "FAIL: the first build failed"; exit 1; }
copy="$work/b/a folder/deeper than the first/kelvra"
mkdir -p "$copy"
tar -C "$copy" -xf "$work/tree.tar"
find "$copy" -exec touch -h -d '2031-05-04 03:02:01' {} +
(export TZ=Pacific/Kiritimati LC_ALL=C LANG=C; umask 002
 faketime -f '+365d' "$copy/scripts/build-deb" "$work/b/out") >"$work/b.log" 2>&1 ||
  { cat "$work/b.log"; echo "FAIL: the second build failed"; exit 1; }

debs=()
for deb in "$work"/a/out/*.deb; do
  name=$(basename "$deb")
  debs+=("$name")
  if [[ ! -f $work/b/out/$name ]]; then
    fail "the second build made no $name"
  elif ! cmp -s "$deb" "$work/b/out/$name"; then
    fail "$name differs between the two builds"
    # What differs: the members, then the files inside.
    mkdir -p "$work/diff/a" "$work/diff/b"
    dpkg-deb -R "$deb" "$work/diff/a/${name%.deb}"
    dpkg-deb -R "$work/b/out/$name" "$work/diff/b/${name%.deb}"
    diff -r "$work/diff/a/${name%.deb}" "$work/diff/b/${name%.deb}" | head -n 20 || true
  fi
done
[[ ${#debs[@]} -gt 0 ]] || fail "the first build made no package"
echo "the two builds gave: ${debs[*]}"

rm -rf "$out"
mkdir -p "$out"
cp "$work"/a/out/*.deb "$work"/a/out/*.changes "$work"/a/out/*.buildinfo "$out"/

# lintian at every level: no error, no warning, no tag about hardening or sections.
lintian -I -E --pedantic --tag-display-limit 0 "$out"/*.changes >"$work/lintian.txt" 2>&1 || true
grep -v "running with root privileges" "$work/lintian.txt" || true
if grep -E '^(E|W): ' "$work/lintian.txt" >/dev/null; then
  fail "lintian reports errors or warnings"
fi
if grep -E '^[A-Z]: [^ ]+: [^ ]*(hardening|section)' "$work/lintian.txt" >/dev/null; then
  fail "lintian reports a hardening or section tag"
fi

root="$work/root"
for deb in "$out"/kelvra{,-tools,-video}_"${version}"_"$arch".deb; do
  [[ -f $deb ]] || { fail "no $(basename "$deb")"; continue; }
  dpkg -x "$deb" "$root"
done
field() { dpkg-deb -f "$out/$1_${version}_$arch.deb" "$2"; }

# Debian's places: games in /usr/games with section games and pages in section 6, the tools in
# /usr/bin with section 1; nothing else in either folder.
[[ $(field kelvra Section) == games ]] || fail "kelvra's section is $(field kelvra Section)"
[[ $(field kelvra-tools Section) == utils ]] || fail "kelvra-tools' section is $(field kelvra-tools Section)"
[[ $(ls "$root/usr/games" | xargs) == "appterm bbsintro groupintro" ]] ||
  fail "/usr/games holds: $(ls "$root/usr/games" | xargs)"
[[ $(ls "$root/usr/bin" | xargs) == "asset-view headless-run picture-convert" ]] ||
  fail "/usr/bin holds: $(ls "$root/usr/bin" | xargs)"
for program in appterm groupintro bbsintro; do
  [[ -f $root/usr/share/man/man6/$program.6.gz ]] || fail "no $program(6)"
  answer=$("$root/usr/games/$program" --version | head -n 1) || fail "$program --version failed"
  [[ $answer == "$program (Kelvra) $version" ]] || fail "$program --version says: $answer"
done
for tool in headless-run asset-view picture-convert; do
  [[ -f $root/usr/share/man/man1/$tool.1.gz ]] || fail "no $tool(1)"
done
# dh_strip drops the SAUCE trailers; the package build writes them again.
for program in appterm groupintro; do
  [[ $(tail -c 128 "$root/usr/games/$program" | head -c 7) == SAUCE00 ]] ||
    fail "the packaged $program lacks its SAUCE record"
done

# Dependencies from the binaries' libraries: the window's for the programs, the recorder's for
# the tools, neither pulling in the other's.
for library in libsdl2-2.0-0 libadplug libtinfo6 libc6; do
  [[ $(field kelvra Depends) == *"$library"* ]] || fail "kelvra's Depends lacks $library"
done
[[ $(field kelvra Depends) != *libgif* ]] || fail "kelvra depends on libgif"
for library in libgif7 libpng16 libadplug; do
  [[ $(field kelvra-tools Depends) == *"$library"* ]] || fail "kelvra-tools' Depends lacks $library"
done
[[ $(field kelvra-tools Depends) != *libsdl2* ]] || fail "kelvra-tools depends on SDL2"
# FFmpeg's libraries only for the video module, which both recommend at their own version.
[[ $(ls "$root/usr/lib/kelvra" | xargs) == kelvra-video.so ]] ||
  fail "/usr/lib/kelvra holds: $(ls "$root/usr/lib/kelvra" | xargs)"
for library in libavcodec59 libavformat59; do
  [[ $(field kelvra-video Depends) == *"$library"* ]] || fail "kelvra-video's Depends lacks $library"
done
for package in kelvra kelvra-tools; do
  [[ $(field $package Depends) != *libav* ]] || fail "$package depends on FFmpeg's libraries"
  [[ $(field $package Recommends) == "kelvra-video (= $version)" ]] ||
    fail "$package recommends: $(field $package Recommends)"
done
# The built-in character sets come from console-data's GPL-2 fonts.
[[ $(field kelvra Built-Using) == "console-data (= "* ]] || fail "kelvra has no Built-Using of console-data"

# Every binary hardened. Debian 12's C start files carry no CET marking, so no binary linked
# there passes the control-flow line (not even /usr/bin/ls); every other line must pass.
while IFS= read -r -d '' binary; do
  if ! report=$(hardening-check --nocfprotection "$binary"); then
    echo "$report"
    fail "hardening-check refuses $binary"
  fi
done < <(find "$root/usr/games" "$root/usr/bin" "$root/usr/lib/kelvra" -type f -print0)

if ((failures > 0)); then
  exit 1
fi
echo "the packages ${debs[*]} are the same in both builds, pass lintian and hardening-check"
