// SPDX-License-Identifier: GPL-2.0-or-later
// script_test.cpp: the staged call, the chat screens, the break key, the closing sequence and the
// run's timing.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "appterm_run.h"
#include "assets/appterm_assets.h"
#include "assets/kit_assets.h"

namespace appterm_test {
namespace {

namespace fs = std::filesystem;

const std::string kCoder = "<Enter>";
const std::string kDistro = "<Down><Enter>";
const std::string kArtist = "<Down><Down><Enter>";
const std::string kQuit = "<Up><Enter>";
const std::string kPersonalEnters = repeat("<Enter>", 4);  // name, age, e-mail, address

// The board's number, as the release keeps it in one place.
std::string board_phone() {
  std::string phone = read_file(fs::path(KELVRA_SOURCE_DIR) / "assets/common/board.txt");
  while (!phone.empty() && (phone.back() == '\n' || phone.back() == '\r')) phone.pop_back();
  return phone;
}

std::string farewell_row(int row) {
  return std::string(reinterpret_cast<const char*>(farewell_image.cells) + (row - 1) * 160, 160);
}

std::string screen_row(const Screen& screen, int row) {
  std::string bytes;
  for (int col = 1; col <= 80; ++col) {
    bytes += static_cast<char>(screen.char_at(col, row));
    bytes += static_cast<char>(screen.attr_at(col, row));
  }
  return bytes;
}

bool blank_chars(const Screen& screen, int row, int first, int last) {
  for (int col = first; col <= last; ++col) {
    if (screen.char_at(col, row) != ' ') return false;
  }
  return true;
}

bool all_blank(const Screen& screen, int row, int first, int last, int attr) {
  for (int col = first; col <= last; ++col) {
    if (screen.char_at(col, row) != ' ' || screen.attr_at(col, row) != attr) return false;
  }
  return true;
}

TEST(ModemCall, DialogueChirpAndHandleBox) {
  RunFolder folder;
  // The handle comes late, so that the box stands waiting for it at 15 s.
  const RunResult run = folder.run(kArtist + "@20000" + repeat("<Enter>", 16), {15000});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), 1u);
  const Screen& s = run.shots[0];
  EXPECT_EQ(s.font, "user");

  const std::string banner =
      "\xB2\xB1\xB0 --  Kelvra Application Terminal v1.O / Coded By Grey Marshal.Kelvra  -- "
      "\xB0\xB1\xB2";
  ASSERT_EQ(banner.size(), 79u);
  EXPECT_EQ(s.text(1, 1, 79), banner);
  for (int col = 1; col <= 79; ++col) ASSERT_EQ(s.attr_at(col, 1), 0x79) << col;
  EXPECT_TRUE(blank_chars(s, 1, 80, 80));

  struct Line {
    int row;
    std::string text;
  };
  for (const Line& line :
       {Line{2, "AT&F"}, Line{3, "OK"}, Line{4, "ATZ"}, Line{5, "OK"},
        Line{6, "ATS0=0M1L3%C&D2&E1"}, Line{7, "OK"}, Line{8, "ATDT" + board_phone()}}) {
    SCOPED_TRACE("row " + std::to_string(line.row));
    const int end = static_cast<int>(line.text.size());
    EXPECT_EQ(s.text(line.row, 1, end), line.text);
    for (int col = 1; col <= end; ++col) ASSERT_EQ(s.attr_at(col, line.row), 0x07);
    EXPECT_TRUE(blank_chars(s, line.row, end + 1, 80));
  }
  // The box's top border covers the end of the connect line.
  EXPECT_EQ(s.text(9, 1, 17), "CONNECT 14400/ARQ");
  EXPECT_EQ(s.text(9, 18, 61), "\xDA" + std::string(42, '\xC4') + "\xBF");
  EXPECT_EQ(s.text(10, 18, 18), "\xB3");
  EXPECT_EQ(s.text(10, 61, 61), "\xB3");
  EXPECT_EQ(s.text(11, 18, 61), "\xC0" + std::string(42, '\xC4') + "\xD9");
  for (int col = 18; col <= 61; ++col) {
    ASSERT_EQ(s.attr_at(col, 9), 0x01) << col;
    ASSERT_EQ(s.attr_at(col, 11), 0x01) << col;
  }
  EXPECT_EQ(s.text(10, 19, 39), " eNTER yER hANDLE :  ");
  for (int col = 19; col <= 39; ++col) ASSERT_EQ(s.attr_at(col, 10), 0x19) << col;
  EXPECT_EQ(s.text(10, 40, 60), std::string(20, '.') + " ");
  for (int col = 40; col <= 60; ++col) ASSERT_EQ(s.attr_at(col, 10), 0x10) << col;

  // Two sweeps of 800..899 Hz, a tone every 5 ms, stopped as soon as the last one starts.
  std::vector<TraceEvent> tones;
  for (const TraceEvent& e : run.trace) {
    if (e.name == "tone" || e.name == "tone_off") tones.push_back(e);
  }
  ASSERT_EQ(tones.size(), 201u);
  for (size_t i = 0; i < 200; ++i) {
    const std::string hz = "\"hz\":" + std::to_string(800 + i % 100) + "}";
    ASSERT_NE(tones[i].line.find(hz), std::string::npos) << tones[i].line;
    if (i > 0) {
      ASSERT_EQ(tones[i].t_us - tones[i - 1].t_us, 5000u) << i;
    }
  }
  EXPECT_EQ(tones[200].name, "tone_off");
  EXPECT_EQ(tones[200].t_us, tones[199].t_us);
}

// Each modem line waits for the pause of the line before it. The banner and the dialogue start
// once the menu's Enter (3487.4 ms) has been followed by the fade to white and the fade back
// (304.92 ms each), not while the screen comes back.
TEST(ModemCall, EachLineComesAfterThePauseBeforeIt) {
  constexpr uint64_t kDialogueStart_us = 3'487'400 + 2 * 304'920;
  struct Line {
    int row;
    uint64_t pause_ms;  // after the line
  };
  const Line lines[] = {{1, 0},    {2, 850}, {3, 0},    {4, 800}, {5, 0},
                        {6, 1500}, {7, 0},   {8, 1000}, {9, 900}};
  std::vector<uint64_t> written_us;
  std::vector<uint64_t> shots_ms;
  uint64_t t = kDialogueStart_us;
  for (const Line& line : lines) {
    written_us.push_back(t);
    shots_ms.push_back(t / 1000);      // just before it is written
    shots_ms.push_back(t / 1000 + 1);  // just after
    t += line.pause_ms * 1000;
  }
  RunFolder folder;
  const RunResult run = folder.run(kArtist + "@20000" + repeat("<Enter>", 16), shots_ms);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), shots_ms.size());
  for (size_t i = 0; i < shots_ms.size(); ++i) {
    const uint64_t shot_us = shots_ms[i] * 1000;
    for (size_t l = 0; l < std::size(lines); ++l) {
      SCOPED_TRACE(testing::Message() << "shot at " << shots_ms[i] << " ms, row " << lines[l].row);
      EXPECT_EQ(blank_chars(run.shots[i], lines[l].row, 1, 2), shot_us < written_us[l]);
    }
    // The menu gave the cursor back: it follows the dialogue.
    EXPECT_TRUE(run.shots[i].cursor_visible) << "shot at " << shots_ms[i] << " ms";
  }
  // The chirp's first tone: the connect line's 900 ms, then its own 5 ms wait.
  EXPECT_EQ(run.first("tone"), t + 5'000);
}

// The handle field: typed characters light cyan on blue from column 40, a rubbed-out one a dot
// again.
TEST(ModemCall, HandleIsTypedIntoTheDots) {
  RunFolder folder;
  const RunResult run =
      folder.run(kArtist + "@20000Grx<Bksp>" + "@25000" + repeat("<Enter>", 16), {22000});
  ASSERT_EQ(run.shots.size(), 1u);
  const Screen& s = run.shots[0];
  EXPECT_EQ(s.text(10, 37, 43), ":  Gr..");
  EXPECT_EQ(s.attr_at(40, 10), 0x1B);
  EXPECT_EQ(s.attr_at(41, 10), 0x1B);
  EXPECT_EQ(s.attr_at(42, 10), 0x10) << "the rubbed-out x";
}

// The waiting picture rises once the handle is in (at 10147.24 ms when it is typed ahead: start-up,
// two fades, the modem's pauses and the chirp), stands 400 ms, then takes the status line,
// which stands 1050 ms before the chat screen rises.
TEST(WaitingScreen, StatusLineComesAfterThePictureHasStood) {
  RunFolder folder;
  const RunResult run = folder.run(kArtist + repeat("<Enter>", 16), {10900, 10923, 11971});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), 3u);
  const std::string status = "-- wAIDUP... iNiTiALiZiNG cHAT sCREEN!";
  for (size_t i = 0; i < 3; ++i) {
    const bool written = i > 0;
    SCOPED_TRACE(written ? "status written" : "before the 400 ms are up");
    const Screen& s = run.shots[i];
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (written && row == 1 && col >= 25 && col < 25 + static_cast<int>(status.size())) {
          ASSERT_EQ(s.char_at(col, row),
                    static_cast<unsigned char>(status[static_cast<size_t>(col - 25)]))
              << col;
          ASSERT_EQ(s.attr_at(col, row), 0x06) << col;
          continue;
        }
        const size_t at = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
        ASSERT_EQ(s.char_at(col, row), wait_image.cells[at]) << col << "," << row;
        ASSERT_EQ(s.attr_at(col, row), wait_image.cells[at + 1]) << col << "," << row;
      }
    }
  }
}

// The question and answer boxes at three holds: each answer's keys come at a time of their own,
// so the program stands waiting in that field when the shot is taken.
struct Placed {
  int col;
  std::string text;
};

struct BoxRows {
  std::vector<Placed> rows[9];  // rows 15 to 23; row 19 is the divider and not looked at
};

struct StageCase {
  const char* name;
  std::string menu;
  const ScreenImage<25>* picture;  // the chat screen's picture
  std::string pack_answer;
  BoxRows waiting_for_b4, waiting_for_c1, waiting_for_d1;
};

std::string box_row(const std::vector<Placed>& placed) {
  std::string row(69, ' ');  // columns 5 to 73
  for (const Placed& p : placed) row.replace(static_cast<size_t>(p.col - 5), p.text.size(), p.text);
  return row;
}

class ChatStageTest : public ::testing::TestWithParam<StageCase> {};

// Stage A is the same in every kind: A2 overwrites the trailing blank of A1.
BoxRows stage_a() {
  BoxRows rows;
  rows.rows[0] = {{5, "yO... tOMNIK hERE fOO!  i nEED tEW aSK yEW a fEW qUESTIONS!"}};
  rows.rows[1] = {{5, "fIRST... tELL mE yOUR nAME? "}, {32, "  gREAT, hOW oLD aRE yEW?"}};
  rows.rows[2] = {{5, "iF yEW hAVE iNET eMAIL, wHAT iS iT?  iF nONE, hIT eNTER!"}};
  rows.rows[3] = {{5, "gREAT, nOW, wHAT iS yOUR hOME aDDRESS?"}};
  rows.rows[5] = {{5, "Ann Lee"}};
  rows.rows[6] = {{5, "19"}};
  rows.rows[7] = {{5, "ann@kelvra.example"}};
  return rows;
}

TEST_P(ChatStageTest, BoxesHoldWhatTheScriptHasTypedSoFar) {
  const StageCase& c = GetParam();
  RunFolder folder;
  const std::string keys = c.menu + "Nib<Enter>" + literal("Ann Lee") + "<Enter>" + literal("19") +
                           "<Enter>" + literal("ann@kelvra.example") + "<Enter>" +
                           "@100000<Enter>" + literal("555-1111") + "<Enter>" +
                           literal("555-2222") + "<Enter>" + literal("7") + "<Enter>" +
                           "@200000ansi<Enter>" + "@300000" + literal(c.pack_answer) + "<Enter>" +
                           "@400000" + repeat("<Enter>", 5);
  const RunResult run = folder.run(keys, {99000, 199000, 299000, 399000});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), 4u);
  const BoxRows waiting_for_a4 = stage_a();
  const BoxRows* expected[4] = {&waiting_for_a4, &c.waiting_for_b4, &c.waiting_for_c1,
                                &c.waiting_for_d1};
  for (size_t hold = 0; hold < 4; ++hold) {
    const Screen& s = run.shots[hold];
    for (int row = 1; row <= 25; ++row) {
      if (row == 19) {
        // The divider keeps the picture's cells but for the handle.
        for (int col = 1; col <= 80; ++col) {
          if (col >= 54 && col <= 56) continue;
          const size_t at = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
          ASSERT_EQ(s.char_at(col, row), c.picture->cells[at])
              << "hold " << hold << " at " << col << "," << row;
          ASSERT_EQ(s.attr_at(col, row), c.picture->cells[at + 1])
              << "hold " << hold << " at " << col << "," << row;
        }
        continue;
      }
      const bool box = row >= 15 && row <= 23;
      if (box) {
        EXPECT_EQ(s.text(row, 5, 73), box_row(expected[hold]->rows[row - 15]))
            << "hold " << hold << ", row " << row;
      }
      for (int col = 1; col <= 80; ++col) {
        const size_t at = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
        if (box && col >= 5 && col <= 73) {
          // The leader's lines and the answers in 9 on 0; what the wipes leave is blank on black.
          if (s.char_at(col, row) != ' ') {
            ASSERT_EQ(s.attr_at(col, row), 0x09) << "hold " << hold << " at " << col << "," << row;
          }
          ASSERT_EQ(s.attr_at(col, row) & 0xF0, 0)
              << "hold " << hold << " at " << col << "," << row;
          continue;
        }
        ASSERT_EQ(s.char_at(col, row), c.picture->cells[at])
            << "hold " << hold << " at " << col << "," << row;
        ASSERT_EQ(s.attr_at(col, row), c.picture->cells[at + 1])
            << "hold " << hold << " at " << col << "," << row;
      }
    }
  }
}

BoxRows stage_b(const Placed& b1, const Placed& b2, const std::string& b3, const std::string& b4) {
  BoxRows rows;
  rows.rows[0] = {b1, b2};
  rows.rows[1] = {{5, b3}};
  rows.rows[2] = {{5, b4}};
  rows.rows[5] = {{5, "555-1111"}};
  rows.rows[6] = {{5, "555-2222"}};
  rows.rows[7] = {{5, "7"}};
  return rows;
}

BoxRows stage_c(BoxRows b, const Placed& b5, const std::string& c1) {
  b.rows[2].push_back(b5);
  b.rows[3] = {{5, c1}};
  for (int row = 5; row <= 8; ++row) b.rows[row].clear();
  return b;
}

BoxRows stage_d(const std::string& d1, const std::string& c1_answer) {
  BoxRows rows;
  rows.rows[0] = {{5, d1}};
  rows.rows[5] = {{5, c1_answer}};
  return rows;
}

StageCase stage_case(const char* name, const std::string& menu, const ScreenImage<25>& picture,
                     const std::string& pack_answer, const Placed& b1, const Placed& b2,
                     const std::string& b3, const std::string& b4, const Placed& b5,
                     const std::string& c1, const std::string& d1) {
  const BoxRows b = stage_b(b1, b2, b3, b4);
  return {name, menu, &picture, pack_answer, b, stage_c(b, b5, c1), stage_d(d1, pack_answer)};
}

const Placed kPhoneQuestion{5, "wHAT iS yOUR hOME pHONE nUMBER?  "};
const Placed kDataPhoneQuestion{38, "yOUR dATA pHONE?"};
const std::string kYearsQuestion = "hOW mANY yEARS hAVE yEW bEEN iN tHE sCENE?";
const std::string kPackQuestion = "hOW mUCH cAN yEW pRODUCE a pACK?";
const std::string kAnswerWipe = "i'LL cLEAR yER bOX nOW";

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChatStageTest,
    ::testing::Values(
        stage_case("Artist", kArtist, chat_image, "12", kPhoneQuestion, kDataPhoneQuestion,
                   kYearsQuestion, "wHAT tYPE oF wORK (aNSI/aSCII/cODE)?", {43, kAnswerWipe},
                   kPackQuestion, "hOW lONG fOR a pIECE oF aRT?"),
        stage_case("Coder", kCoder, chat_image, "12", kPhoneQuestion, kDataPhoneQuestion,
                   kYearsQuestion, "wHAT tYPE oF wORK (lOADER/vIEWER)?", {41, kAnswerWipe},
                   kPackQuestion, "hOW lONG fOR aN eXECUTABLE?"),
        stage_case("Distro", kDistro, distro_chat_image, "The Cobalt Den BBS!!",
                   {5, "hOW mANY nODES, aND uSERS?"}, {32, "yOUR bBS pHONE?"},
                   "hOW mANY yEARS hAS yOUR bOARD bEEN uP?", "wHAT iS yOUR bOARDS tHEME?",
                   {43, kAnswerWipe}, "yOUR bBS'S nAME?", "wHAT bAUD mODEM dO yOU hAVE?")),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct SlotCase {
  const char* name;
  std::string handle;
  std::string slot;  // columns 52 to 73 of row 19 once the chat screen stands
};

class HandleSlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(HandleSlotTest, HandleIsWrittenFromColumn54) {
  const SlotCase& c = GetParam();
  RunFolder folder;
  // At 13 s the chat screen stands and the leader is typing his greeting.
  const RunResult run = folder.run(kArtist + literal(c.handle) + repeat("<Enter>", 16), {13000});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), 1u);
  const Screen& s = run.shots[0];
  EXPECT_EQ(s.text(19, 52, 73), c.slot);
  for (int col = 54; col < 54 + static_cast<int>(c.handle.size()); ++col)
    EXPECT_EQ(s.attr_at(col, 19), 0x0F) << col;
}

INSTANTIATE_TEST_SUITE_P(
    Handles, HandleSlotTest,
    ::testing::Values(SlotCase{"Empty", "", std::string("[") + std::string(20, ' ') + "]"},
                      SlotCase{"EighteenCharactersFitTheBlanks", "GreyMarshal.Kelvra",
                               "[ GreyMarshal.Kelvra ]"},
                      SlotCase{"TwentyCharactersCoverTheBracket", "AbcdefghijKlmnopqrsT",
                               "[ AbcdefghijKlmnopqrsT"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DistroChat, OnlyTheTypedTextShows) {
  RunFolder folder;
  const RunResult run = folder.run(kDistro + "Lynx" + repeat("<Enter>", 16), {13000});
  ASSERT_EQ(run.shots.size(), 1u);
  const Screen& s = run.shots[0];
  EXPECT_EQ(s.text(15, 5, 9), "yO...");
  EXPECT_EQ(s.text(19, 54, 57), "Lynx");
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (row == 15 && col >= 5 && col <= 63) continue;  // the greeting, partly typed
      if (row == 19 && col >= 54 && col <= 57) continue;
      ASSERT_EQ(s.char_at(col, row), ' ') << col << "," << row;
      ASSERT_EQ(s.attr_at(col, row), 0x0F) << col << "," << row;
    }
  }
}

// The reason lines go on rows 20 to 23, where the C1 and D1 answers still stand: each kind's
// erase must take the whole of them away before the first reason is typed.
struct EraseCase {
  const char* name;
  std::string menu;
  std::string pack_answer;  // C1, as wide as the kind allows
};

class AnswerBoxTest : public ::testing::TestWithParam<EraseCase> {};

TEST_P(AnswerBoxTest, IsEmptyForTheFirstReasonThenTakesOneReasonARow) {
  const EraseCase& c = GetParam();
  RunFolder folder;
  const std::string keys = c.menu + "Nib<Enter>" + kPersonalEnters + repeat("<Enter>", 4) +
                           literal(c.pack_answer) + "<Enter>" + "14400 baud<Enter>" +
                           "@300000one<Enter>two<Enter>three<Enter>" + "@400000<Enter>";
  const RunResult run = folder.run(keys, {299000, 399000});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), 2u);
  const Screen& s = run.shots[0];
  for (int row = 20; row <= 23; ++row) {
    for (int col = 5; col <= 73; ++col) ASSERT_EQ(s.char_at(col, row), ' ') << col << "," << row;
  }
  // Then each reason is typed on a row of its own, the fourth one on row 23.
  const Screen& reasons = run.shots[1];
  EXPECT_EQ(reasons.text(20, 5, 73), box_row({{5, "one"}}));
  EXPECT_EQ(reasons.text(21, 5, 73), box_row({{5, "two"}}));
  EXPECT_EQ(reasons.text(22, 5, 73), box_row({{5, "three"}}));
  EXPECT_EQ(reasons.text(23, 5, 73), box_row({}));
  // The answers were taken all the same.
  const std::vector<std::string> files = folder.entries();
  ASSERT_EQ(files.size(), 1u);
  const std::string file = read_file(folder.cwd() / files[0]);
  EXPECT_NE(file.find(": " + c.pack_answer + "\r\n"), std::string::npos);
  EXPECT_NE(file.find(": 14400 baud\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnswerBoxTest,
    ::testing::Values(EraseCase{"Coder", kCoder, "12"}, EraseCase{"Artist", kArtist, "12"},
                      EraseCase{"DistroBoardName", kDistro, "The Cobalt Den BBS!!"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The BIOS empties its queue on Ctrl-Break, so a Ctrl-Break comes at a time of its own, once
// the keys before it have been read.
struct BreakCase {
  const char* name;
  std::string keys;
};

class BreakKeyTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakKeyTest, EndsAtOnceWithoutClosingOrFile) {
  RunFolder folder;
  const RunResult run = folder.run(GetParam().keys);
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_TRUE(folder.entries().empty());
  EXPECT_FALSE(run.first("mode")) << "no closing sequence";
  EXPECT_FALSE(run.first("file"));
  ASSERT_TRUE(run.end);
  EXPECT_EQ(run.end->font, "user");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BreakKeyTest,
    ::testing::Values(BreakCase{"CtrlCInTheHandle", kArtist + "Gre<Ctrl-C>y<Enter>"},
                      BreakCase{"CtrlBreakInTheHandle", kCoder + "Gr@12000<Ctrl-Break>"},
                      BreakCase{"CtrlCTypedAheadReachesTheNextField",
                                kDistro + "Gr<Enter>@11000<Ctrl-C>"},
                      BreakCase{"CtrlBreakInTheLastReason",
                                kArtist + "Gr<Enter>" + repeat("<Enter>", 10) +
                                    "one<Enter>two<Enter>three<Enter>fo" + "@200000<Ctrl-Break>"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Quit's closing: the mode set at 3487.4 ms, a fade to black (304.92 ms), the clear, a fade back,
// the farewell's rise (375 ms) and the white flash (two fades): the marquee starts at 5082.08 ms.
// Each of its steps is a key test that finds nothing (55 us), the step and a 25 ms wait.
constexpr uint64_t kMarqueeStart_us = 5'082'080;
constexpr uint64_t kMarqueeStep_us = 25'055;

TEST(Closing, FarewellInTheStandardFontWithTheMarqueeOnRow14) {
  RunFolder folder;
  // Shots at start, while the marquee has made 100 steps, and at the end of the cycle.
  const uint64_t hundred_steps_ms = (kMarqueeStart_us + 99 * kMarqueeStep_us + 55) / 1000 + 1;
  // Also at the end of the fade to black (3792.32 ms) and in the farewell's last rising step,
  // whose put ends it at 4472.24 ms.
  const RunResult run = folder.run(kQuit, {0, hundred_steps_ms, 3792, 4472});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), 4u);
  ASSERT_TRUE(run.end);
  const Screen& start = run.shots[0];
  const Screen& marquee = run.shots[1];
  const Screen& end = *run.end;

  // The screen is cleared while black, and the farewell rises in the palette found at start.
  for (const auto& entry : run.shots[2].dac) EXPECT_EQ(entry, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(run.shots[3].dac, start.dac);
  for (int row = 2; row <= 25; ++row)
    EXPECT_EQ(screen_row(run.shots[3], row), farewell_row(row - 1)) << "row " << row;

  EXPECT_EQ(end.font, "standard");
  EXPECT_EQ(marquee.font, "standard");
  EXPECT_EQ(end.dac, start.dac) << "the palette found at start is back";
  for (int row = 1; row <= 13; ++row)
    EXPECT_EQ(screen_row(end, row), farewell_row(row)) << "row " << row;
  for (int row = 15; row <= 25; ++row)
    EXPECT_EQ(screen_row(end, row), farewell_row(row)) << "row " << row;

  // After 100 steps the text's character 20 + c stands in column c.
  const std::string text(marquee_text);
  EXPECT_EQ(marquee.text(14, 1, 78), text.substr(21, 78));
  for (int col = 1; col <= 78; ++col) ASSERT_EQ(marquee.attr_at(col, 14), 0x09) << col;
  // A whole cycle ends with the text gone again.
  EXPECT_TRUE(all_blank(end, 14, 1, 78, 0x09));
  EXPECT_EQ(run.first("exit"), kMarqueeStart_us + (text.size() + 161) * kMarqueeStep_us);
}

struct MarqueeKeyCase {
  const char* name;
  std::string key;
  std::vector<std::string> reads;  // the key codes the program takes for it
};

class MarqueeKeyTest : public ::testing::TestWithParam<MarqueeKeyCase> {};

TEST_P(MarqueeKeyTest, AKeyEndsTheMarqueeAndIsTaken) {
  RunFolder folder;
  const RunResult run = folder.run(kQuit + "@8000" + GetParam().key);
  ASSERT_EQ(run.status, 0) << run.err;
  // The first key test at or after 8000 ms, the 117th after the marquee's start, finds it.
  const uint64_t seen_us = kMarqueeStart_us + 117 * kMarqueeStep_us;
  std::vector<std::string> reads;
  for (const TraceEvent& e : run.trace) {
    if (e.name == "key" && e.t_us >= 8'000'000) {
      EXPECT_EQ(e.t_us, seen_us);
      reads.push_back(e.line.substr(e.line.find("\"code\":") + 7));
    }
  }
  EXPECT_EQ(reads, GetParam().reads);
  EXPECT_EQ(run.first("exit"), seen_us);
}

INSTANTIATE_TEST_SUITE_P(Keys, MarqueeKeyTest,
                         ::testing::Values(MarqueeKeyCase{"Plain", "x", {"120}"}},
                                           MarqueeKeyCase{
                                               "ExtendedBothHalves", "<Right>", {"0}", "77}"}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The leader's lines of each kind in the order he types them, for the pauses between keys.
const std::vector<std::string> kOpeningLines = {
    "yO... tOMNIK hERE fOO!  i nEED tEW aSK yEW a fEW qUESTIONS!",
    "fIRST... tELL mE yOUR nAME? ",
    "  gREAT, hOW oLD aRE yEW?",
    "iF yEW hAVE iNET eMAIL, wHAT iS iT?  iF nONE, hIT eNTER!",
    "gREAT, nOW, wHAT iS yOUR hOME aDDRESS?",
    "i'LL cLEAR oUR bOXES :)",
};
const std::string kReasonsPrompt =
    "yEW nOW gET 4 lINES tO eXPLAIN wHY yOU sHOULD bE cHOSEN fOR kELVRA";

// The leader's pauses: after every character 50 + 120 r / 32768 ms, after a blank whose next
// draw is below 16384 a further 100 + 100 r / 32768 ms; r from the generator x' = 22695477 x + 1
// started at 1, bits 16 to 30.
uint64_t typing_pauses_us(const std::vector<std::string>& lines) {
  uint32_t seed = 1;
  auto next = [&seed] {
    seed = seed * 22695477u + 1u;
    return static_cast<uint64_t>((seed >> 16) & 0x7FFF);
  };
  uint64_t ms = 0;
  for (const std::string& line : lines) {
    for (char c : line) {
      ms += 50 + 120 * next() / 32768;
      if (c == ' ' && 2 * next() / 32768 == 0) ms += 100 + 100 * next() / 32768;
    }
  }
  return ms * 1000;
}

struct TimingCase {
  const char* name;
  std::string menu;
  std::vector<std::string> kind_lines;  // B1 to D1
  uint64_t first_erase;                 // the blanks over the C1 answer
  uint64_t typing_us, total_us;         // pinned for the artist; 0 where the model alone speaks
};

class TimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingTest, RunWithEveryAnswerEmptyTakesAFixedTime) {
  const TimingCase& c = GetParam();
  RunFolder folder;
  // Every key typed ahead at time 0: the fields find their keys waiting and take no time.
  const RunResult run = folder.run(c.menu + repeat("<Enter>", 15));
  ASSERT_EQ(run.status, 0) << run.err;

  // A fade: 63 frames of 256 entries x 15 port accesses (1 us each) and a 1 ms wait.
  constexpr uint64_t fade = 63 * (256 * 15 + 1000);
  constexpr uint64_t moving_picture = 25 * 15'000;
  constexpr uint64_t capture = 256 * 2 * 5;  // two readings of five accesses per entry
  constexpr uint64_t start_up =
      capture + moving_picture + 1'750'000 + moving_picture + moving_picture + 2 * fade;
  static_assert(start_up == 3'487'400);
  // A wipe of n blanks: pace, n characters at the pace, hold, n backspaces of 5 ms.
  constexpr auto wipe = [](uint64_t n) { return (10 + n * 10 + 10 + n * 5) * 1000; };
  constexpr uint64_t modem = (850 + 800 + 1500 + 1000 + 900) * 1000;
  constexpr uint64_t chirp = 200 * 5'000;
  constexpr uint64_t screens = moving_picture + 400'000 + 1'050'000 + moving_picture;
  const uint64_t box_wipes = (8 + 4 + 4) * wipe(67) + wipe(c.first_erase) + wipe(11);
  // The BIOS buffer holds 15 keystrokes: the ones beyond go down only once the program has
  // emptied it, at a reason field whose key test first finds nothing (55 us).
  constexpr uint64_t refill = 55;
  std::vector<std::string> lines = kOpeningLines;
  lines.insert(lines.end(), c.kind_lines.begin(), c.kind_lines.end());
  lines.push_back(kReasonsPrompt);
  const uint64_t typing = typing_pauses_us(lines);
  const uint64_t application = 2 * fade + modem + chirp + screens + typing + box_wipes + refill;
  constexpr uint64_t closing = 2 * fade + moving_picture + 2 * fade + 560 * (55 + 25'000);

  if (c.typing_us != 0) {
    EXPECT_EQ(typing, c.typing_us);
    EXPECT_EQ(start_up + application + closing, c.total_us);
  }
  EXPECT_EQ(run.first("exit"), start_up + application + closing);
  EXPECT_EQ(run.first("file"), start_up + application);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TimingTest,
    ::testing::Values(TimingCase{"Artist",
                                 kArtist,
                                 {"wHAT iS yOUR hOME pHONE nUMBER?  ", "yOUR dATA pHONE?",
                                  "hOW mANY yEARS hAVE yEW bEEN iN tHE sCENE?",
                                  "wHAT tYPE oF wORK (aNSI/aSCII/cODE)?", "i'LL cLEAR yER bOX nOW",
                                  "hOW mUCH cAN yEW pRODUCE a pACK?", "hOLD, cLEARING mUH bOX",
                                  "hOW lONG fOR a pIECE oF aRT?"},
                                 10,
                                 65'218'000,
                                 109'945'775},
                      TimingCase{"Coder",
                                 kCoder,
                                 {"wHAT iS yOUR hOME pHONE nUMBER?  ", "yOUR dATA pHONE?",
                                  "hOW mANY yEARS hAVE yEW bEEN iN tHE sCENE?",
                                  "wHAT tYPE oF wORK (lOADER/vIEWER)?", "i'LL cLEAR yER bOX nOW",
                                  "hOW mUCH cAN yEW pRODUCE a pACK?", "hOLD, cLEARING mUH bOX",
                                  "hOW lONG fOR aN eXECUTABLE?"},
                                 2,
                                 0,
                                 0},
                      TimingCase{
                          "Distro",
                          kDistro,
                          {"hOW mANY nODES, aND uSERS?", "yOUR bBS pHONE?",
                           "hOW mANY yEARS hAS yOUR bOARD bEEN uP?", "wHAT iS yOUR bOARDS tHEME?",
                           "i'LL cLEAR yER bOX nOW", "yOUR bBS'S nAME?", "hOLD, cLEARING mUH bOX",
                           "wHAT bAUD mODEM dO yOU hAVE?"},
                          20,
                          0,
                          0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace appterm_test
