#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# licence_test.sh SOURCE: every file of the tree (those git tracks) has its licence. Debian's
# licensecheck finds one in each file that can hold a notice; debian/copyright covers every file,
# each Files pattern matches a file, and a file's SPDX line names the licence of the paragraph
# that covers it.
set -euo pipefail
source=$1
cd "$source"

if ! command -v licensecheck >/dev/null; then
  echo "SKIPPED: licensecheck is missing (Debian package licensecheck)"
  exit 77
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [[ -e .git ]] && command -v git >/dev/null; then
  mapfile -d '' files < <(git ls-files -z)
else
  mapfile -d '' files < <(find . -path ./.git -prune -o -path './build*' -prune -o -path './obj-*' \
    -prune -o -path ./debian/.debhelper -prune -o -type f -printf '%P\0')
fi
existing=()
for file in "${files[@]}"; do
  [[ -f $file ]] && existing+=("$file")
done
files=("${existing[@]}")

# Files whose format has no room for a notice; debian/copyright alone covers them.
holds_no_notice() {
  case $1 in
    *.png | *.gif) return 0 ;;               # pictures the programs drew, for the docs
    tests/fixtures/* | tests/fuzz/corpus/*) return 0 ;;  # test inputs, every byte of them the case
    assets/appterm/banner.txt | assets/bbsintro/scroller.txt | assets/kit/marquee.txt | \
      assets/common/board.txt) return 0 ;;   # texts of fixed length, shown as they stand
    debian/source/format) return 0 ;;        # one line that dpkg reads
  esac
  return 1
}

# licensecheck reads the head and the tail of each file (a picture's notice is in its SAUCE
# record at the end).
checked=()
for file in "${files[@]}"; do
  holds_no_notice "$file" || checked+=("$file")
done
while IFS=$'\t' read -r file licence; do
  [[ $licence != UNKNOWN ]] || fail "licensecheck finds no licence in $file"
done < <(printf '%s\0' "${checked[@]}" |
  xargs -0 licensecheck --machine --check '.*')

# debian/copyright's Files paragraphs as "pattern<TAB>licence", in their order.
mapfile -t paragraphs < <(awk '
  /^Files:/ { files = substr($0, 7); in_files = 1; next }
  in_files && /^[ \t]/ { files = files " " $0; next }
  { in_files = 0 }
  /^License:/ && files != "" {
    n = split(files, patterns, /[ \t]+/)
    for (i = 1; i <= n; i++) if (patterns[i] != "") print patterns[i] "\t" $2
    files = ""
  }
  /^$/ { files = "" }' debian/copyright)
[[ ${#paragraphs[@]} -gt 0 ]] || fail "debian/copyright has no Files paragraph"

declare -A pattern_used
for file in "${files[@]}"; do
  covering=""
  for entry in "${paragraphs[@]}"; do
    pattern=${entry%%$'\t'*}
    # shellcheck disable=SC2053  # the pattern is a glob: * matches across folders, as in the format
    if [[ $file == $pattern ]]; then
      covering=${entry#*$'\t'}  # the last paragraph that matches is the one that counts
      last_pattern=$pattern
    fi
  done
  if [[ -z $covering ]]; then
    fail "debian/copyright covers no $file"
    continue
  fi
  pattern_used[$last_pattern]=1
  spdx=$(grep -a -o -m 1 -E 'SPDX-License-Identifier: [A-Za-z0-9.+-]+' "$file" | head -n 1 || true)
  spdx=${spdx#SPDX-License-Identifier: }
  case $spdx in
    "") continue ;;
    *-or-later) expected="${spdx%-or-later}+" ;;
    *-only) expected="${spdx%-only}" ;;
    *) expected=$spdx ;;
  esac
  expected=${expected/.0+/+}  # GPL-2.0-or-later is GPL-2+ in debian/copyright
  [[ $expected == "$covering" ]] ||
    fail "$file says $spdx, but debian/copyright gives it $covering"
done
for entry in "${paragraphs[@]}"; do
  pattern=${entry%%$'\t'*}
  [[ -n ${pattern_used[$pattern]:-} ]] || fail "debian/copyright's pattern $pattern covers no file"
done

if ((failures > 0)); then
  exit 1
fi
echo "${#files[@]} files: each covered by debian/copyright, ${#checked[@]} with a licence licensecheck finds"
