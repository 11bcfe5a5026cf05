// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/kit/field_input_test.cpp: the field editor's echo, deletion, refusal, buffer bounds
// and break key.
#include "kit/field_input.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/machine/pc.h"

namespace kit_test {
namespace {

// Chooses which of the two editors a case runs: input_handle with its dots, or input_field on the
// current background.
enum class Variant { Handle, Field };

// A key as the scripted host receives it. An ascii of 0 marks a key without a character, and the
// editor then gets two codes, the zero and the scan code.
struct Key {
  uint8_t ascii;
  uint8_t scan;
};

constexpr Key kBackspace{8, 0x0E};
constexpr Key kEnter{13, 0x1C};
// Scan code 72 is also the letter H in ASCII, which is why the arrow's case expects a zero
// followed by "H" in the buffer and on the screen.
constexpr Key kUp{0, 72};

constexpr int kCol = 10;
constexpr int kRow = 5;

// Draws the empty field as the application does and leaves the cursor on its first cell.
void draw_field(Variant variant, int background) {
  console_goto(kCol, kRow);
  // The handle is drawn in black on blue whatever background the case names; that value is used by
  // the other variant.
  if (variant == Variant::Handle) {
    console_set_color(0);
    console_set_background(1);
    for (int i = 0; i < 20; i++) console_put_char('.');
    console_put_char(' ');
    // Code 8 moves the cursor left without erasing. Twenty dots and a space advance it by 21
    // cells, so 21 steps back bring it from column 31 to column 10 again.
    for (int i = 0; i < 21; i++) console_put_char(8);
  } else {
    // Cells the editor never touches keep foreground 7 or stay as the screen had them, so they
    // show up as 0x07 in the expected attributes.
    console_set_color(7);
    console_set_background(background);
  }
}

// Both editors need room for width + 1 bytes, because the terminating zero comes on top of the
// characters.
void edit(Variant variant, int16_t width, char* buffer) {
  if (variant == Variant::Handle) {
    input_handle(width, buffer);
  } else {
    input_field(width, buffer);
  }
}

// The keys to type and everything they should leave behind: the buffer, the row on screen, the
// cursor, the colours and the bell. The attributes hold the background in the high four bits, so
// an echo in colour 9 on background 2 is 0x29, and a deleted cell in colour 1 is 0x21.
struct EditCase {
  const char* name;
  Variant variant;
  int background;  // the field's background before the call
  int16_t width;
  std::vector<Key> keys;
  // Built with an explicit length, since a zero may stand in the middle of the text, as it does
  // after an arrow key, and would end an ordinary literal early.
  std::string result;          // buffer bytes up to and including the terminating zero
  std::string cells;           // characters of the field row from kCol on
  std::vector<uint8_t> attrs;  // their attributes
  int cursor_col, cursor_row;  // where the call leaves the cursor
  uint8_t attribute;           // current colours after the call
  // Ctrl-G rings and fills a place in the buffer but no cell on the screen. With width 2, the keys
  // Ctrl-G, a, b store Ctrl-G and a, refuse b, and show just the a.
  int bells;                   // times the bell rang: a refused key makes no sound
};

// Gives every character the same scan code, as the results here depend on the character alone.
Key k(char c) { return Key{(uint8_t)c, 0x10}; }

// Handle: dots 0 on 1 (0x10), echo 11 on 1 (0x1B). Field on black: echo 0x09, blank left 0x01.
const EditCase edit_cases[] = {
    {"enter on an empty handle",
     Variant::Handle,
     1,
     20,
     {kEnter},
     std::string("\0", 1),
     "...",
     {0x10, 0x10, 0x10},
     kCol,
     kRow,
     0x10,
     0},
    {"backspace on an empty field",
     Variant::Handle,
     1,
     20,
     {kBackspace, kBackspace, kEnter},
     std::string("\0", 1),
     "...",
     {0x10, 0x10, 0x10},
     kCol,
     kRow,
     0x10,
     0},
    {"width 2 refuses c",
     Variant::Handle,
     1,
     2,
     {k('a'), k('b'), k('c'), kEnter},
     std::string("ab\0", 3),
     "ab..",
     {0x1B, 0x1B, 0x10, 0x10},
     kCol + 2,
     kRow,
     0x1B,
     0},
    {"width 2 refuses c in an answer",
     Variant::Field,
     0,
     2,
     {k('a'), k('b'), k('c'), kEnter},
     std::string("ab\0", 3),
     "ab  ",
     {0x09, 0x09, 0x07, 0x07},
     kCol + 2,
     kRow,
     0x09,
     0},
    {"backspace on a full field takes the last accepted",
     Variant::Handle,
     1,
     2,
     {k('a'), k('b'), k('c'), kBackspace, k('d'), kEnter},
     std::string("ad\0", 3),
     "ad..",
     {0x1B, 0x1B, 0x10, 0x10},
     kCol + 2,
     kRow,
     0x1B,
     0},
    {"a b backspace c in the handle",
     Variant::Handle,
     1,
     20,
     {k('a'), k('b'), kBackspace, k('c'), kEnter},
     std::string("ac\0", 3),
     "ac..",
     {0x1B, 0x1B, 0x10, 0x10},
     kCol + 2,
     kRow,
     0x1B,
     0},
    {"deletion leaves a dot and the cursor on it",
     Variant::Handle,
     1,
     20,
     {k('a'), k('b'), kBackspace, kEnter},
     std::string("a\0", 2),
     "a...",
     {0x1B, 0x10, 0x10, 0x10},
     kCol + 1,
     kRow,
     0x10,
     0},
    {"deletion in an answer leaves a blank",
     Variant::Field,
     0,
     10,
     {k('x'), k('y'), kBackspace, kEnter},
     std::string("x\0", 2),
     "x  ",
     {0x09, 0x01, 0x07},
     kCol + 1,
     kRow,
     0x01,
     0},
    {"an answer keeps the current background",
     Variant::Field,
     2,
     10,
     {k('x'), k('y'), kBackspace, kEnter},
     std::string("x\0", 2),
     "x  ",
     {0x29, 0x21, 0x07},
     kCol + 1,
     kRow,
     0x21,
     0},
    {"backspaces past the start",
     Variant::Field,
     0,
     10,
     {k('a'), kBackspace, kBackspace, k('b'), kEnter},
     std::string("b\0", 2),
     "b ",
     {0x09, 0x07},
     kCol + 1,
     kRow,
     0x09,
     0},
    {"up arrow enters a zero and its scan code",
     Variant::Handle,
     1,
     20,
     {kUp, kEnter},
     std::string("\0H\0", 3),
     std::string("\0H.", 3),
     {0x1B, 0x1B, 0x10},
     kCol + 2,
     kRow,
     0x1B,
     0},
    {"ctrl-g rings, stays and counts",
     Variant::Field,
     0,
     2,
     {k('\a'), k('a'), k('b'), kEnter},
     std::string("\aa\0", 3),
     "a  ",
     {0x09, 0x07, 0x07},
     kCol + 1,
     kRow,
     0x09,
     1},
    {"tab and escape are drawn as glyphs",
     Variant::Field,
     0,
     5,
     {k('\t'), k('\x1b'), kEnter},
     std::string("\t\x1b\0", 3),
     "\t\x1b ",
     {0x09, 0x09, 0x07},
     kCol + 2,
     kRow,
     0x09,
     0},
};

TEST_F(KitTest, FieldEditorCases) {
  for (const EditCase& c : edit_cases) {
    SCOPED_TRACE(c.name);
    // The host and the trace start afresh for each case; otherwise keys left over or bells already
    // counted would spill into the next one.
    host = test_support::ScriptedHost{};
    trace = test_support::TraceRecorder{};
    for (const Key& key : c.keys) host.type(key.ascii, key.scan);
    char buffer[32];
    // A filler that is not zero makes a missing terminator visible, because the result is compared
    // up to and including its zero.
    std::memset(buffer, 0x5A, sizeof buffer);
    bool cursor_visible = false;
    int col = 0, row = 0;
    uint8_t attribute = 0;
    int status = run([&] {
      draw_field(c.variant, c.background);
      edit(c.variant, c.width, buffer);
      // Read inside the run, directly after the editor returns, so that these values are the
      // editor's own and not those of a program that has ended.
      cursor_visible = video().cursor_visible;
      col = console_col();
      row = console_row();
      attribute = console_attribute();
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::string(buffer, c.result.size()), c.result);
    // The last column is inclusive, hence the minus one: four cells from column 10 end at column
    // 13.
    EXPECT_EQ(text(kRow, kCol, kCol + (int)c.cells.size() - 1), c.cells);
    for (size_t i = 0; i < c.attrs.size(); i++)
      EXPECT_EQ(attr(kCol + (int)i, kRow), c.attrs[i]) << "cell " << i;
    EXPECT_EQ(col, c.cursor_col);
    EXPECT_EQ(row, c.cursor_row);
    EXPECT_EQ(attribute, c.attribute);
    // The cursor is hidden while the editor waits for keys, so this checks that it is switched on
    // again before the return.
    EXPECT_TRUE(cursor_visible);
    EXPECT_EQ(trace.count("bell"), c.bells);
    // The row below stays empty unless a line feed moved the cursor there.
    EXPECT_EQ(ch(kCol, kRow + 1), ' ');
  }
}

// A line feed is stored like any other character, but on the screen it moves the cursor straight
// down in its column. The x therefore lands at column 10 of row 6, and the cursor stops at column
// 11 there.
TEST_F(KitTest, CtrlJMovesDownARowAndCounts) {
  host.type('\n', 0x24);
  host.type('x', 0x2D);
  host.type(kEnter.ascii, kEnter.scan);
  char buffer[8] = {};
  run([&] {
    draw_field(Variant::Field, 0);
    input_field(5, buffer);
  });
  EXPECT_EQ(std::string(buffer, 3), std::string("\nx\0", 3));
  EXPECT_EQ(ch(kCol, kRow), ' ');
  EXPECT_EQ(ch(kCol, kRow + 1), 'x');
  EXPECT_EQ(attr(kCol, kRow + 1), 0x09);
  EXPECT_EQ(video().cursor_col, kCol + 1);
  EXPECT_EQ(video().cursor_row, kRow + 1);
}

// While it waits for a key the cursor is hidden, and the dot of a deleted character stands.
TEST_F(KitTest, HandleWhileWaitingForKeys) {
  // Has to be set before the run, since the snapshots are taken while the editor waits.
  host.keep_snapshots = true;
  // The last argument is the time at which the key arrives. Spacing the keys out forces the editor
  // to wait for each one, so that the states between them can be seen.
  host.type('a', 0x1E, 1);
  host.type('b', 0x30, 2);
  host.type(8, 0x0E, 3);
  host.type('c', 0x2E, 4);
  host.type(13, 0x1C, 5);
  char buffer[21];
  run([&] {
    draw_field(Variant::Handle, 1);
    input_handle(20, buffer);
  });
  EXPECT_STREQ(buffer, "ac");
  ASSERT_FALSE(host.key_wait_snapshots.empty());
  // The wait after b was echoed is followed by one with b's cell back to a black dot on blue.
  const auto& waits = host.key_wait_snapshots;
  // The size of the list stands for "not found". The loop keeps the first wait that shows b, and
  // the condition on b_shown stops later ones from replacing it.
  size_t b_shown = waits.size();
  for (size_t i = 0; i < waits.size(); i++) {
    EXPECT_FALSE(waits[i].cursor_visible) << i;
    if (b_shown == waits.size() && char_at(waits[i], kCol + 1, kRow) == 'b') b_shown = i;
  }
  // Covers both failures at once: b never seen, where b_shown is still the size, and b seen only
  // in the last snapshot, where nothing follows to look at. It also guards the index used next.
  ASSERT_LT(b_shown + 1, waits.size()) << "never waited with b on screen and after it";
  const pc::VideoState& deleted = waits[b_shown + 1];
  EXPECT_EQ(char_at(deleted, kCol + 1, kRow), '.');
  EXPECT_EQ(attr_at(deleted, kCol + 1, kRow), 0x10);
  EXPECT_EQ(deleted.cursor_col, kCol + 1);
  EXPECT_EQ(char_at(deleted, kCol, kRow), 'a');
  // Enter was queued for time 5, and the clock counts in microseconds, so it must have reached at
  // least 5 ms. The editor cannot have taken the keys ahead of their time.
  EXPECT_GE(machine->now_us(), 5000u);
}

// Whatever keys arrive, nothing is written past buffer[width] and the text is what was accepted.
TEST_F(KitTest, FieldEditorNeverWritesPastWidth) {
  // The fixed seed repeats the same key sequences on each run with the same library, so a failing
  // trial can be replayed by its number.
  std::mt19937 random(7031);
  std::uniform_int_distribution<int> percent(0, 99);
  // Zero is left out because it announces a key without a character and would not be a plain code.
  std::uniform_int_distribution<int> byte(1, 255);
  const uint8_t arrows[] = {72, 75, 77, 80, 0x3B, 0x53};
  for (int trial = 0; trial < 150; trial++) {
    SCOPED_TRACE(trial);
    host = test_support::ScriptedHost{};
    // Widths run from 0 to 12. As 13 is odd, a width that meets one variant in a trial meets the
    // other 13 trials later. Width 0 accepts no character and leaves room for the terminator
    // alone.
    int16_t width = (int16_t)(trial % 13);
    Variant variant = trial % 2 == 0 ? Variant::Handle : Variant::Field;
    // A simple model of the editor kept alongside the real one: what the buffer should hold after
    // the keys queued so far.
    std::string expected;
    int presses = (int)(random() % 40);
    for (int i = 0; i < presses; i++) {
      int roll = percent(random);
      std::vector<uint8_t> codes;
      // Of a hundred rolls, 25 delete, 10 press a key without a character and 65 send a random
      // code. So many deletions keep the text moving around both the empty and the full state.
      if (roll < 25) {
        host.type(8, 0x0E);
        codes.push_back(8);
      } else if (roll < 35) {
        uint8_t scan = arrows[random() % 6];
        // Such a key may arrive with a first byte of 0 or of 0xE0. The model expects a zero and
        // the scan code for both.
        host.type(roll < 30 ? 0 : 0xE0, scan);
        codes = {0, scan};
      } else {
        uint8_t code = (uint8_t)byte(random);
        if (code == 3 || code == 13 || code == 0xE0)
          code = 'k';  // break key, Enter, extended prefix
        host.type(code, 0x25);
        codes.push_back(code);
      }
      // Each code is judged by itself. With one place left, an arrow key gets its zero stored and
      // its scan code refused. A random code that happens to be 8 deletes here just like
      // Backspace, and deleting from an empty text does nothing.
      for (uint8_t code : codes) {
        if (code == 8) {
          if (!expected.empty()) expected.pop_back();
        } else if ((int)expected.size() < width) {
          expected.push_back((char)code);
        }
      }
    }
    host.type(kEnter.ascii, kEnter.scan);
    // Room for the text and its zero, then 16 guard bytes. With width 5 the editor may use indexes
    // 0 to 5, and the guard covers 6 to 21.
    std::vector<char> storage((size_t)width + 1 + 16, (char)0xA5);
    int status = run([&] {
      draw_field(variant, 0);
      edit(variant, width, storage.data());
    });
    ASSERT_EQ(status, 0);
    // Compares up to the terminator and no further, since bytes between it and the end of the
    // field may keep codes from earlier keys.
    EXPECT_EQ(std::string(storage.data(), expected.size() + 1), expected + std::string("\0", 1));
    for (size_t i = (size_t)width + 1; i < storage.size(); i++) {
      ASSERT_EQ(storage[i], (char)0xA5) << "guard byte " << i - (size_t)width - 1 << " written";
    }
  }
}

// The break key while a field waits ends the program at once with status 130.
TEST_F(KitTest, BreakKeyInAFieldEndsTheProgram) {
  // Both editors are tried with both ways to break: Ctrl-C, which arrives as a character with code
  // 3, and Ctrl-Break, which the host reports by a call of its own.
  struct Case {
    const char* name;
    Variant variant;
    bool ctrl_break;
  };
  const Case cases[] = {
      {"ctrl-c in the handle", Variant::Handle, false},
      {"ctrl-break in the handle", Variant::Handle, true},
      {"ctrl-c in an answer", Variant::Field, false},
      {"ctrl-break in an answer", Variant::Field, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = test_support::ScriptedHost{};
    host.type('a', 0x1E);
    host.type('b', 0x30);
    host.type(8, 0x0E);
    if (c.ctrl_break) {
      host.press_break(5);
    } else {
      host.type(3, 0x2E, 5);
    }
    // These keys would finish the entry in the ordinary way if the break were missed, so the test
    // would then fail on its checks rather than wait for input.
    host.type('b', 0x30, 6);
    host.type(13, 0x1C, 7);
    char buffer[21];
    // The fourth byte must still hold this filler after the break, which shows that nothing was
    // written beyond the third.
    std::memset(buffer, 0x5A, sizeof buffer);
    bool returned = false;
    int status = run([&] {
      draw_field(c.variant, 0);
      edit(c.variant, 20, buffer);
      // Reached only if the editor comes back to its caller. The break has to leave the run from
      // inside the editor, so the flag stays false.
      returned = true;
    });
    EXPECT_EQ(status, 130);
    EXPECT_EQ(host.ended_status, 130);
    EXPECT_FALSE(returned);
    // What the editor had done when the break came: a kept, b deleted, Backspace's code left over.
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0\b\x5A", 4));
    EXPECT_EQ(ch(kCol, kRow), 'a');
    // The deletion before the break has already been drawn in each editor's own way, a dot for the
    // handle and a blank for the answer.
    EXPECT_EQ(ch(kCol + 1, kRow), c.variant == Variant::Handle ? '.' : ' ');
    EXPECT_EQ(video().cursor_col, kCol + 1);
  }
}

}  // namespace
}  // namespace kit_test
