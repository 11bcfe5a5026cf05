// SPDX-License-Identifier: GPL-2.0-or-later
// manifest_test.cpp: whole rules files: every statement kind converted, errors collected with
// their files and positions, rules-file mistakes reported at their line.
#include "tools/assetlib/manifest.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/unit/assets/test_util.h"

namespace {

namespace fs = std::filesystem;
using assets_test::expect_error;

// A small program's assets written into a fresh folder; overrides replace files by name.
std::string write_program(const std::string& folder,
                          const std::map<std::string, std::string>& overrides) {
  // A complete set that compiles without errors, so a test changes just the file it wants to
  // break. The slides are declared as 1 and then 0 to show that array order comes from the index
  // and not from the statements.
  std::map<std::string, std::string> files = {
      {"rules.txt",
       "# test program\n"
       "header assets/test.h\n"
       "board board.txt\n"
       "picture title title.ans 3\n"
       "  blank row 1\n"
       "  contains rows 2-3 \"$board_phone_dotted\"\n"
       "picture slides[1] b.ans 2\n"
       "picture slides[0] a.ans 2\n"
       "  space outside rows 1-1 columns 1-10\n"
       "font glyphs font.txt\n"
       "marquee greeting marquee.txt length 5\n"
       "scroller advert scroller.txt length 4\n"
       "banner lines banner.txt\n"
       "  widths 2 1\n"
       "  characters ascii 219\n"},
      {"board.txt", "3135550142\n"},
      {"title.ans", "\r\n\x1b[1;34mcall 313.555.0142"},
      {"a.ans", "\x1b[32mslide one"},
      {"b.ans", "\x1b[33mslide two"},
      {"font.txt", "size 8x16\nbase standard\n"},
      {"marquee.txt", "hello\n"},
      {"scroller.txt", "\xE2\x96\x88 up\n"},
      {"banner.txt", "\xE2\x96\x88\xE2\x96\x88\nx\n"},
  };
  // An override replaces the whole file of that name; the others keep the text above.
  for (const auto& [name, text] : overrides) files[name] = text;
  const fs::path dir = assets_test::temp_path(folder);
  // Removes what an earlier run left, so that no stale file can stand in for one of these.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Binary mode keeps the line ends and escape bytes exactly as given, which the expected
  // positions depend on.
  for (const auto& [name, text] : files) std::ofstream(dir / name, std::ios::binary) << text;
  return (dir / "rules.txt").string();
}

TEST(Manifest, EveryStatementBecomesItsDefinition) {
  const auto result = assets::compile_manifest(write_program("ok", {}), KELVRA_STANDARD_FONT);
  for (const auto& e : result.errors) ADD_FAILURE() << e.what();
  const std::string& src = result.source;
  // The text arrays have room for the closing zero: 10 digits give 11, the dotted number's 12
  // characters give 13, "hello" gives 6. The scroller is plain bytes with no terminator: its block
  // is three bytes of UTF-8 but one in code page 437, so 4 are enough. 219 appears in the banner
  // as octal 333.
  for (const char* text :
       {"#include \"assets/test.h\"", "extern const char board_phone[11] = \"3135550142\";",
        "extern const char board_phone_dotted[13] = \"313.555.0142\";",
        "extern const ScreenImage<3> title = {", "extern const ScreenImage<2> slides[2] = {",
        "extern const uint8_t glyphs[4096] = {", "extern const char greeting[6] = \"hello\";",
        "extern const uint8_t advert[4] = {\n    0xDB,0x20,0x75,0x70,",
        "extern const char* const lines[2] = {\n    \"\\333\\333\",\n    \"x\","})
    EXPECT_NE(src.find(text), std::string::npos) << text << "\n" << src.substr(0, 400);
  // Array entries are emitted in index order, whatever the order of the statements.
  EXPECT_LT(src.find("0x73,0x02,0x6C,0x02"), src.find("0x73,0x06,0x6C,0x06"));
  // Eight is the number of asset files the rules name.
  EXPECT_EQ(result.inputs.size(), 8u);
}

TEST(Manifest, BrokenAssetsAreAllReportedWithFileAndPosition) {
  // The title breaks both its rules: an "x" in the blank row 1, and a phone number ending in 3
  // where the board's ends in 2. Slide a has text in row 2, outside its area; glyph 32 has no
  // pixel rows; the marquee's fifth character is not ASCII; the banner starts with a shade that is
  // neither ASCII nor 219.
  const auto rules = write_program("broken", {{"title.ans", "x\r\n\x1b[1;34mcall 313.555.0143"},
                                              {"a.ans", "\x1b[32mslide one\r\nrow two"},
                                              {"marquee.txt", "hell\xC3\xB6"},
                                              {"font.txt", "size 8x16\nglyph 32\n"},
                                              {"banner.txt", "\xE2\x96\x91\xE2\x96\x88\nx\n"}});
  const auto result = assets::compile_manifest(rules, KELVRA_STANDARD_FONT);
  // A single broken asset is enough to withhold the source, so no partial output can be written
  // from it.
  EXPECT_TRUE(result.source.empty());
  std::vector<std::string> messages;
  for (const auto& e : result.errors)
    messages.push_back(assets::base_name(e.file()) + ":" + std::to_string(e.line()) + ":" +
                       std::to_string(e.column()));
  // The order is that of the statements in the rules file, not of the file names.
  const std::vector<std::string> expected = {"title.ans:1:1", "title.ans:2:1",   "a.ans:2:1",
                                             "font.txt:3:1",  "marquee.txt:1:5", "banner.txt:1:1"};
  EXPECT_EQ(messages, expected);
}

TEST(Manifest, MistakesInTheRulesFileStopAtTheirLine) {
  // Unlike broken assets, which are collected in the result, these mistakes are thrown. Position
  // 0:0 belongs to what shows only once the whole file is read, such as a missing header or array
  // entry. For the indented "blank row 3" the column 11 counts from after the indent.
  const struct {
    const char* rules;
    int line, column;
    const char* message;
  } cases[] = {
      {"header h\n  blank row 1\n", 2, 1, "takes no indented lines"},
      {"  blank row 1\n", 1, 1, "must belong to a statement"},
      {"header h\npicture p a.ans 2\n  blank row 3\n", 3, 11, "1-2"},
      {"header h\nsprite s a.ans\n", 2, 1, "unknown statement"},
      {"header h\nmarquee m marquee.txt size 5\n", 2, 23, "expected 'length'"},
      {"header h\npicture s[0] a.ans 2\npicture s[0] b.ans 2\n", 3, 9, "given twice"},
      {"header h\npicture s[1] a.ans 2\n", 0, 0, "s[0] is missing"},
      {"board board.txt\n", 0, 0, "no 'header'"},
  };
  for (const auto& c : cases) {
    const auto rules = write_program("rules_error", {{"rules.txt", c.rules}});
    expect_error([&] { assets::compile_manifest(rules, KELVRA_STANDARD_FONT); }, c.line, c.column,
                 c.message);
  }
}

}  // namespace

namespace {

TEST(Manifest, TextsWithQuotesAndBackslashesStayExact) {
  const auto result = assets::compile_manifest(
      write_program("quotes", {{"marquee.txt", "a\"\\?b"}}), KELVRA_STANDARD_FONT);
  // The message is evaluated only when the assertion fails, so errors[0] exists whenever it is
  // read.
  ASSERT_TRUE(result.errors.empty()) << result.errors[0].what();
  // Quote, backslash and question mark come out as three-digit octal escapes. An octal escape ends
  // after three digits, so the "b" that follows stays a letter; a hexadecimal one would swallow it
  // as a digit.
  EXPECT_NE(result.source.find("greeting[6] = \"a\\042\\134\\077b\";"), std::string::npos);
}

}  // namespace
