// SPDX-License-Identifier: GPL-2.0-or-later
// picture-convert: reads a picture (.ans or .bin) and writes it as .ans or .bin, with SAUCE.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/process/standard_options.h"
#include "tools/assetlib/ansi_writer.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/bin_screen.h"
#include "tools/assetlib/picture_file.h"

namespace {

constexpr const char* kUsage = "Usage: picture-convert IN OUT.ans|OUT.bin --rows N [OPTION]...\n";

constexpr const char* kHelp =
    "\n"
    "Reads a text-mode picture, an ANSI picture (.ans) or a raw screen (.bin: character and\n"
    "attribute bytes, 160 a row), and writes it in the form that OUT's name ends with, every\n"
    "cell kept exactly, with a SAUCE record (the ANSI-art scene's description of a file) that\n"
    "tells viewers how to show it.\n"
    "\n"
    "  --rows N              the picture's height in rows, 1 to 1000\n"
    "  --title T             the record's title (up to 35 characters)\n"
    "  --author A            its author (up to 20)\n"
    "  --group G             the author's group (up to 20)\n"
    "  --date CCYYMMDD       its date (default: the day of SOURCE_DATE_EPOCH when that is set,\n"
    "                        else today, both in UTC)\n"
    "  --font NAME           the font a viewer should take, such as \"IBM VGA\" for 80x25 or\n"
    "                        \"IBM VGA50\" for 8x8 cells\n"
    "  --letter-spacing 8|9  the cells' width in dots that a viewer should draw\n"
    "  -h, --help            this text\n"
    "  --version             the version\n"
    "\n"
    "A .ans file cannot carry the characters 7, 8, 9, 10, 13, 26 and 27 as glyphs: a picture\n"
    "holding one of them needs the .bin form.\n"
    "\n";

// CCYYMMDD of SOURCE_DATE_EPOCH, or of now; nothing when the variable is not a plain count of
// seconds.
std::optional<std::string> default_date() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::string text = epoch;
    // Digits only, so a sign or a blank is refused. With at most 18 digits the value stays below
    // the limit of a 64-bit integer (about 9.2e18), so stoll cannot throw out of main.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    when = std::time_t(std::stoll(text));
  }
  std::tm day{};
  // gmtime_r returns null when the year does not fit its field, which a count of 18 digits can
  // cause.
  if (gmtime_r(&when, &day) == nullptr) return std::nullopt;
  char text[16];
  // Eight characters means a year of four digits. 253402300800 is the first second of the year
  // 10000, gives nine characters and is refused, as the record's date has room for eight.
  if (std::strftime(text, sizeof text, "%Y%m%d", &day) != 8) return std::nullopt;
  return std::string(text);
}

// A count on the command line; -1 (refused by every range) when it is none.
int whole_number(const std::string& text) {
  // from_chars takes no leading blank or plus sign, and the whole text must be used up: "25" gives
  // 25, while "25x" stops at the x and gives -1. An empty text or a number too large for int sets
  // ec and gives -1 as well. A negative number such as "-5" comes back as it is and fails the
  // caller's range check.
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string in, out, spacing;
  int rows = 0;
  bool usage_error = false;
  sauce::Record meta;
  // Options and the two file names may come in any order; the first plain word is IN, the second
  // OUT. An option that stands last without its value matches none of the has_value branches and
  // falls through to the "--" test, which makes it a usage error. A value is taken as it stands,
  // even when it begins with "--".
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    // Answered as soon as the loop reaches it, so an earlier mistake on the line does not keep the
    // help from being shown.
    if (a == "--help" || a == "-h")
      return pc::write_answer(std::string(kUsage) + kHelp + assets::kExitStatusHelp);
    if (a == "--version") return pc::write_answer(pc::version_text("picture-convert"));
    if (a == "--rows" && has_value)
      rows = whole_number(argv[++i]);
    else if (a == "--title" && has_value)
      meta.title = argv[++i];
    else if (a == "--author" && has_value)
      meta.author = argv[++i];
    else if (a == "--group" && has_value)
      meta.group = argv[++i];
    else if (a == "--date" && has_value)
      meta.date = argv[++i];
    else if (a == "--font" && has_value)
      meta.font = argv[++i];
    else if (a == "--letter-spacing" && has_value)
      spacing = argv[++i];
    else if (a.starts_with("--"))
      usage_error = true;
    else if (in.empty())
      in = a;
    else if (out.empty())
      out = a;
    else
      usage_error = true;
  }
  // More than four characters means that a name stands before the ending: "a.ans" passes, ".ans"
  // alone does not. The comparison is case-sensitive.
  const bool to_ans = out.size() > 4 && out.ends_with(".ans");
  const bool to_bin = out.size() > 4 && out.ends_with(".bin");
  // rows is still 0 when --rows was not given, so the range check also makes that option
  // compulsory.
  if (usage_error || in.empty() || (!to_ans && !to_bin) || rows < 1 || rows > 1000) {
    std::fprintf(stderr, "%s%s", kUsage, assets::kExitStatusHelp);
    return assets::kStatusBadInput;
  }
  // Without the option both spacing bits stay clear. An empty value counts as not given.
  if (spacing == "8")
    meta.flags |= sauce::kLetterSpacing8;
  else if (spacing == "9")
    meta.flags |= sauce::kLetterSpacing9;
  else if (!spacing.empty()) {
    std::fprintf(stderr, "picture-convert: --letter-spacing must be 8 or 9, not \"%s\"\n",
                 spacing.c_str());
    return assets::kStatusBadInput;
  }
  // SOURCE_DATE_EPOCH is looked at only when no date was given, so a malformed one does no harm
  // beside --date.
  if (meta.date.empty()) {
    const std::optional<std::string> date = default_date();
    if (!date) {
      std::fprintf(stderr,
                   "picture-convert: SOURCE_DATE_EPOCH must be a count of seconds since 1970\n");
      return assets::kStatusBadInput;
    }
    meta.date = *date;
  }
  std::string error;
  // A trial run whose bytes are dropped: it checks the field lengths and the date's digits, so
  // that a bad option is reported before the picture is read or OUT is written.
  if (!sauce::encode(meta, &error)) {
    std::fprintf(stderr, "picture-convert: %s\n", error.c_str());
    return assets::kStatusBadInput;
  }
  try {
    // The picture is read and converted in full before write_file is entered, so an AssetError
    // from either step comes before OUT is touched.
    const assets::Screen screen = assets::read_picture(in, rows);
    assets::write_file(
        out, to_ans ? assets::write_ansi(screen, meta, in) : assets::write_bin(screen, meta));
  } catch (const assets::AssetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  }
  return 0;
}
