#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# render-docs.sh BIN SOURCE: renders every built-in picture and the character set to
# SOURCE/docs/assets/ and writes SOURCE/docs/assets.md around them (cmake --build B --target asset-docs).
set -eu
bin=$1
src=$2
out=$src/docs/assets
mkdir -p "$out"
font=$src/assets/appterm/screen_font.txt
view() { "$bin/asset-view" "$@"; }

for p in title menu wait chat distro_chat; do
  view "$src/assets/appterm/$p.ans" --rows 25 --font "$font" -o "$out/appterm_$p.png"
done
view "$src/assets/appterm/farewell.ans" --rows 25 -o "$out/appterm_farewell.png"
view "$font" -o "$out/appterm_screen_font.png"
for i in 1 2 3 4 5; do
  view "$src/assets/groupintro/slide$i.ans" --rows 23 -o "$out/groupintro_slide$i.png"
done
view "$src/assets/bbsintro/intro_picture.ans" --rows 128 --mode 0x26 -o "$out/bbsintro_intro_picture.png"

page=$src/docs/assets.md
{
  echo "<!-- SPDX-License-Identifier: GPL-2.0-or-later -->"
  echo "# The built-in assets"
  echo
  echo "Every picture, the character set and the texts as the programs show them, rendered by"
  echo "\`asset-view\` with the adapter's fonts and default palette (appterm's pictures in its own"
  echo "character set, its farewell in the standard one, bbsintro's picture in the 80x60 mode)."
  echo "Regenerate this page and its pictures after changing any asset:"
  echo
  echo '```'
  echo "cmake --build build --target asset-docs"
  echo '```'
  echo
  echo "The sources, their formats and the layout rules are described in assets/README.md."
  echo
  echo "## appterm"
  echo
  for p in title menu wait chat distro_chat farewell; do
    echo "### ${p}_image (assets/appterm/$p.ans)"
    echo
    echo "![${p}_image](assets/appterm_$p.png)"
    echo
  done
  echo "### screen_font (assets/appterm/screen_font.txt)"
  echo
  echo "![screen_font](assets/appterm_screen_font.png)"
  echo
  echo "### application_banner (assets/appterm/banner.txt)"
  echo
  echo '```'
  cat "$src/assets/appterm/banner.txt"
  echo '```'
  echo
  echo "### marquee_text (assets/kit/marquee.txt)"
  echo
  echo '```'
  fold -w 80 "$src/assets/kit/marquee.txt"
  echo '```'
  echo
  echo "## groupintro"
  echo
  for i in 1 2 3 4 5; do
    echo "### slide_images $i (assets/groupintro/slide$i.ans)"
    echo
    echo "![slide $i](assets/groupintro_slide$i.png)"
    echo
  done
  echo "## bbsintro"
  echo
  echo "### intro_picture (assets/bbsintro/intro_picture.ans)"
  echo
  echo "![intro_picture](assets/bbsintro_intro_picture.png)"
  echo
  echo "### scroller_text (assets/bbsintro/scroller.txt)"
  echo
  echo '```'
  fold -w 80 "$src/assets/bbsintro/scroller.txt"
  echo '```'
} > "$page.tmp"
mv "$page.tmp" "$page"
