#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# debian_root_test.sh PACKAGES: a clean Debian 12 root made by mmdebstrap (from Debian's
# archive) installs the packages in the folder PACKAGES with apt-get, runs the programs from
# /usr/games and the tools from /usr/bin there, and after apt-get purge (with the dependencies
# it brought) holds exactly the files it held before. Needs root and the archive; it runs only
# with KELVRA_DEBIAN_TESTS=1, as in KELVRA_DEBIAN_TESTS=1 ctest -L debian.
#   debian_root_test.sh --inside   the part that runs in the root (the script copies itself in)
set -euo pipefail

if [[ ${1:-} == --inside ]]; then
  cd /tmp/kelvra
  export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games  # a user's, as Debian sets it
  failures=0
  fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
  # Every file and folder of the system, without the package manager's own state and caches.
  snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
      -o -path /var/tmp -o -path /var/cache -o -path /var/log -o -path /var/lib/apt \
      -o -path /var/lib/dpkg \) -prune -o -print | LC_ALL=C sort
  }
  snapshot >before.txt
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends ./kelvra_*.deb ./kelvra-tools_*.deb ./kelvra-video_*.deb >install.log ||
    { cat install.log; echo "FAIL: apt-get cannot install the packages"; exit 1; }

  for program in appterm groupintro bbsintro; do
    [[ $(command -v "$program") == /usr/games/$program ]] || fail "$program is not found in /usr/games"
  done
  # With no display and no terminal each program runs with no screen, its keys from standard
  # input; then the break key ends what still waits.
  run() {
    local program=$1 keys=$2
    printf '%s' "$keys" | setsid -w env -u DISPLAY -u WAYLAND_DISPLAY TERM=dumb "$program" \
      >"$program.out" 2>"$program.err" || fail "$program ended with status $?: $(cat "$program.err")"
  }
  run appterm 'PPP'$'\r'      # down to Quit, Enter
  run groupintro x
  run bbsintro x
  grep -q 'grey marshal' groupintro.out || fail "groupintro wrote no credits: $(cat groupintro.out)"
  [[ $(wc -l <bbsintro.out) -eq 3 ]] || fail "bbsintro wrote no three credit lines: $(cat bbsintro.out)"
  headless-run groupintro --keys '@6000x' --shot 5127:tagline.json --stdout credits.txt ||
    fail "headless-run failed"
  asset-view tagline.json -o tagline.png || fail "asset-view cannot draw headless-run's shot"
  [[ $(head -c 4 tagline.png | od -An -c | tr -d ' ') == '211PNG' ]] || fail "asset-view wrote no PNG"

  # A video through the module in /usr/lib/kelvra: a Matroska file begins with EBML's magic.
  status=0
  headless-run bbsintro --max-ms 1200 --record-from 1000 --record run.mkv 2>/dev/null || status=$?
  [[ $status == 124 && $(head -c 4 run.mkv | od -An -tx1 | tr -d ' ') == 1a45dfa3 ]] ||
    fail "headless-run recorded no video (status $status)"

  apt-get purge -y -qq --autoremove kelvra kelvra-tools kelvra-video >purge.log ||
    { cat purge.log; fail "apt-get purge failed"; }
  left=$(dpkg-query -W -f '${Package} ${db:Status-Status}\n' 'kelvra*' 2>/dev/null |
    grep -v ' not-installed$' || true)
  [[ -z $left ]] || fail "dpkg still has: $left"
  snapshot >after.txt
  if ! diff before.txt after.txt >changes.txt; then
    fail "the purge left the system different from before:"
    head -n 40 changes.txt
  fi
  ((failures == 0)) || exit 1
  echo "installed, ran and purged in the root"
  exit 0
fi

packages=$1
if [[ ${KELVRA_DEBIAN_TESTS:-} != 1 ]]; then
  echo "SKIPPED: the Debian 12 root is made and tried only with KELVRA_DEBIAN_TESTS=1 (ctest -L debian)"
  exit 77
fi
if ! command -v mmdebstrap >/dev/null || [[ $(id -u) != 0 ]]; then
  echo "SKIPPED: a Debian 12 root needs mmdebstrap (Debian package mmdebstrap) and root"
  exit 77
fi
arch=$(dpkg --print-architecture)
debs=("$packages"/kelvra{,-tools,-video}_*_"$arch".deb)
for deb in "${debs[@]}"; do
  [[ -f $deb ]] || { echo "FAIL: no package $deb (package.debian builds them)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra-root.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! mmdebstrap --variant=apt \
    --customize-hook='mkdir -p "$1/tmp/kelvra"' \
    --customize-hook="copy-in ${debs[*]} $0 /tmp/kelvra" \
    --customize-hook="chroot \"\$1\" bash /tmp/kelvra/$(basename "$0") --inside" \
    bookworm "$work/root" >"$work/log" 2>&1; then
  grep -v '^I: ' "$work/log" | tail -n 60
  echo "FAIL: the Debian 12 root did not install, run and purge the packages (its log is above)"
  exit 1
fi
grep -E '^(FAIL|installed)' "$work/log"
