#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# package_test.sh BUILD SOURCE VERSION: the Debian package built from BUILD, unpacked into a
# temporary root and tried there as a user would: programs, man pages, desktop entries, lintian.
set -euo pipefail
build=$1 source=$2 version=$3

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing, so no Debian package can be built on this system"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
deb="$work/out/kelvra_${version}-1_$(dpkg --print-architecture).deb"
if [[ ! -f $deb ]]; then
  ls "$work/out"
  echo "FAIL: no package named after the version $version"
  exit 1
fi

# Dependencies come from the binaries' libraries, not from a hand-kept list.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libadplug libbinio libgif libpng16 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"
share="$root/usr/share"

# The installed programs run from the temporary root, away from the source and build trees.
cd "$work"
for program in appterm groupintro bbsintro headless-run; do
  [[ -x $bin/$program ]] || fail "$program is not installed in /usr/bin"
done
# Stripping drops the program files' SAUCE trailer; the install puts it back.
for program in appterm groupintro; do
  [[ $(tail -c 128 "$bin/$program" | head -c 7) == SAUCE00 ]] || fail "installed $program lacks its SAUCE record"
done
answer=$("$bin/bbsintro" --version) || fail "bbsintro --version failed"
[[ $answer == "bbsintro (Kelvra) $version" ]] || fail "bbsintro --version says: $answer"
"$bin/headless-run" groupintro --keys '@6000x' --shot-end installed.png || fail "installed headless-run failed"
"$build/bin/headless-run" groupintro --keys '@6000x' --shot-end built.png || fail "built headless-run failed"
cmp -s installed.png built.png || fail "the installed groupintro's last picture differs from the build tree's"
if found=$(grep -r -l -a -F -e "$source" -e "$build" "$root"); then
  fail "installed files name the source or build tree: $found"
fi

# Man pages: every program has one, which man renders without a warning and lexgrog can index.
for page in man6/appterm.6 man6/groupintro.6 man6/bbsintro.6 man1/headless-run.1; do
  file="$share/man/$page.gz"
  [[ -f $file ]] || { fail "no man page $page"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "man cannot render $page"
  [[ -z $warnings ]] || fail "man warns about $page: $warnings"
  lexgrog "$file" >/dev/null || fail "lexgrog finds no NAME line in $page"
done
# headless-run's page is made from its --help: each option of the one is in the other.
page_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$share/man/man1/headless-run.1.gz" 2>/dev/null)
for option in $("$bin/headless-run" --help | grep -o -E -- '--[a-z-]+' | sort -u); do
  [[ $page_text == *"$option"* ]] || fail "headless-run(1) lacks $option of --help"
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

# lintian: no error and no warning but the one a package outside Debian's archive always gets.
if ! lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" 2>"$work/lintian.err"; then
  fail "lintian complains"
fi
grep -v "running with root privileges" "$work/lintian.err" >&2 || true

if ((failures > 0)); then
  exit 1
fi
echo "package $(basename "$deb") built, installed into a temporary root and checked"
