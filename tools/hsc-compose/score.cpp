// SPDX-License-Identifier: GPL-2.0-or-later
// tools/hsc-compose/score.cpp: the score reader, with a position for every fault it finds.
#include "tools/hsc-compose/score.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/sound/mixer_hsc_module.h"
#include "tools/assetlib/asset_error.h"
#include "tools/hsc-compose/module.h"

namespace hsc_compose {
namespace {

using assets::AssetError;

// Parses score text into a Song, stopping at the first fault with an AssetError that carries file,
// line and column. Reader takes the text line by line: it cuts comments, splits the rest into
// tokens that remember their column, and dispatches on the first word, with the open block
// deciding what other lines mean. Names go into maps as they are defined, so a name has to be
// defined above its use. Once the text is read, check_song tests the order list against the
// patterns and runs the built module through the player's own check.
struct Token {
  std::string text;
  int column = 0;  // 1-based
};

// Columns count bytes, and a tab counts as one: "  04 C-4" gives "04" at column 3 and "C-4" at
// column 6. A line of blanks gives no tokens.
std::vector<Token> split_words(const std::string& line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    const size_t end = std::min(line.find_first_of(" \t", i), line.size());
    tokens.push_back(Token{line.substr(i, end - i), static_cast<int>(i + 1)});
    i = end;
  }
  return tokens;
}

// Takes one or two digits of either case, so the result stays within 0-255: "3F" is 3 * 16 + 15 =
// 63. Callers that need exactly two digits must test the length themselves, as cell does.
std::optional<int> hex_byte(const std::string& text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

bool is_number(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A comment starts at a '#' that begins a word, so that the sharp of "F#4" is not one.
size_t comment_start(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
  return line.size();
}

// Holds the state of a single pass over one score. The block pointers are only meaningful while
// block_ names their kind of block, and line_ is the line that fail reports.
class Reader {
 public:
  Reader(const std::string& file) : file_(file) {}

  Song read(const std::string& text);

 private:
  [[noreturn]] void fail(int column, const std::string& message) const {
    fail_at(line_, column, message);
  }
  [[noreturn]] void fail_at(int line, int column, const std::string& message) const;
  // The limit of four characters keeps stoi from overflowing; leading zeros count towards it, so
  // "0012" is read as 12 and "00012" is refused. There is no sign handling, so "-1" fails as well.
  int number(const Token& t, int lowest, int highest) const {
    if (is_number(t.text) && t.text.size() <= 4) {
      const int value = std::stoi(t.text);
      if (value >= lowest && value <= highest) return value;
    }
    fail(t.column, "expected a number " + std::to_string(lowest) + "-" + std::to_string(highest) +
                       ", found '" + t.text + "'");
  }
  // A surplus word is reported at its own column, a missing one just past the end of the last
  // word. The tokens must not be empty, which read ensures by skipping blank lines.
  void expect_count(const std::vector<Token>& tokens, size_t count, const std::string& form) const {
    if (tokens.size() > count)
      fail(tokens[count].column, "unexpected '" + tokens[count].text + "' after " + form);
    if (tokens.size() < count)
      fail(tokens.back().column + static_cast<int>(tokens.back().text.size()), "expected " + form);
  }

  void start_instrument(const std::vector<Token>& tokens);
  void instrument_line(const std::vector<Token>& tokens);
  void finish_instrument();
  void start_pattern(const std::vector<Token>& tokens);
  void pattern_row(const std::vector<Token>& tokens);
  Cell cell(const Token& token) const;
  void order_line(const std::vector<Token>& tokens);
  void check_song();

  std::string file_;
  int line_ = 0;
  Song song_;
  enum class Block { None, Instrument, Pattern } block_ = Block::None;
  Instrument* instrument_ = nullptr;
  int instrument_index_ = 0;
  bool have_modulator_ = false, have_carrier_ = false;
  Pattern* pattern_ = nullptr;
  // -1 lets the first row of a pattern be row 0.
  int last_row_ = -1;
  std::map<std::string, int> instrument_names_;
  // Maps to the position in song_.patterns, not to the pattern's number; instrument_names_ maps
  // straight to the instrument number.
  std::map<std::string, size_t> pattern_names_;
  std::vector<std::pair<int, int>> order_positions_;  // line, column of each order entry
};

// Out of line: one place that builds the error keeps the compiler's string checks quiet.
[[gnu::noinline]] void Reader::fail_at(int line, int column, const std::string& message) const {
  throw AssetError(file_, line, column, message);
}

void Reader::start_instrument(const std::vector<Token>& tokens) {
  expect_count(tokens, 3, "instrument <number> <name>");
  instrument_index_ = number(tokens[1], 0, kInstruments - 1);
  if (song_.instruments[instrument_index_])
    fail(tokens[1].column, "instrument " + std::to_string(instrument_index_) +
                               " is already defined on line " +
                               std::to_string(song_.instruments[instrument_index_]->line));
  // A name made of digits is refused because '@12' in a cell would otherwise be ambiguous between
  // a name and a number.
  if (instrument_names_.count(tokens[2].text) != 0 || is_number(tokens[2].text))
    fail(tokens[2].column, "instrument name '" + tokens[2].text + "' is taken or a number");
  instrument_names_[tokens[2].text] = instrument_index_;
  song_.instruments[instrument_index_] = Instrument{tokens[2].text, line_, {}, {}, 0, false, 0};
  instrument_ = &*song_.instruments[instrument_index_];
  have_modulator_ = have_carrier_ = false;
  block_ = Block::Instrument;
}

// Each setting overwrites the previous value, so a repeated line is accepted and the last one
// counts. Feedback, connection and fine are optional and keep the zero values from
// start_instrument.
void Reader::instrument_line(const std::vector<Token>& tokens) {
  const std::string& key = tokens[0].text;
  if (key == "modulator" || key == "carrier") {
    expect_count(tokens, 6, key + " <20> <40> <60> <80> <E0>");
    auto& regs = key == "modulator" ? instrument_->modulator : instrument_->carrier;
    // The five values land in the order 20, 40, 60, 80, E0, which instrument_record relies on when
    // it picks them by index.
    for (size_t i = 0; i < 5; ++i) {
      const auto value = hex_byte(tokens[i + 1].text);
      if (!value)
        fail(tokens[i + 1].column, "expected a hex byte 00-FF, found '" + tokens[i + 1].text + "'");
      regs[i] = static_cast<uint8_t>(*value);
    }
    if (regs[4] > 3) fail(tokens[5].column, "an OPL2 wave is 0-3");
    (key == "modulator" ? have_modulator_ : have_carrier_) = true;
  } else if (key == "feedback") {
    expect_count(tokens, 2, "feedback <0-7>");
    instrument_->feedback = number(tokens[1], 0, 7);
  } else if (key == "connection") {
    expect_count(tokens, 2, "connection fm|additive");
    if (tokens[1].text != "fm" && tokens[1].text != "additive")
      fail(tokens[1].column, "expected fm or additive, found '" + tokens[1].text + "'");
    instrument_->additive = tokens[1].text == "additive";
  } else if (key == "fine") {
    expect_count(tokens, 2, "fine <0-15>");
    instrument_->fine = number(tokens[1], 0, 15);
  } else {
    fail(tokens[0].column, "unknown instrument setting '" + key + "'");
  }
}

// Runs at each block keyword and at the end of the text, since nothing in the score closes an
// instrument. By then line_ has moved on, so the fault is placed on the line where the instrument
// began.
void Reader::finish_instrument() {
  if (block_ == Block::Instrument && (!have_modulator_ || !have_carrier_))
    fail_at(instrument_->line, 1,
            "instrument '" + instrument_->name + "' needs a modulator and a carrier line");
  block_ = Block::None;
}

void Reader::start_pattern(const std::vector<Token>& tokens) {
  expect_count(tokens, 3, "pattern <number> <name>");
  const int index = number(tokens[1], 0, kMaxPatterns - 1);
  for (const auto& p : song_.patterns)
    if (p.index == index)
      fail(tokens[1].column, "pattern " + std::to_string(index) + " is already defined on line " +
                                 std::to_string(p.line));
  if (pattern_names_.count(tokens[2].text) != 0 || is_number(tokens[2].text))
    fail(tokens[2].column, "pattern name '" + tokens[2].text + "' is taken or a number");
  // The size before push_back is the position the new pattern is about to get, so this line has to
  // stay ahead of it.
  pattern_names_[tokens[2].text] = song_.patterns.size();
  song_.patterns.push_back(Pattern{tokens[2].text, index, line_, {}});
  // Taken afresh after push_back, which may move the patterns already stored and leave an older
  // pointer dangling.
  pattern_ = &song_.patterns.back();
  last_row_ = -1;
  block_ = Block::Pattern;
}

// Splits off the effect first, then reads what is left as a blank, a note-off, an instrument
// change or a note. "C-4/F3" gives note 48 with effect 0xF3, and "./F3" gives the effect without a
// note.
Cell Reader::cell(const Token& token) const {
  Cell c;
  std::string body = token.text;
  const size_t slash = body.find('/');
  if (slash != std::string::npos) {
    const auto effect = hex_byte(body.substr(slash + 1));
    // hex_byte would also accept a single digit, hence the separate test for exactly two.
    if (!effect || body.size() - slash - 1 != 2)
      fail(token.column + static_cast<int>(slash) + 1,
           "expected an effect of two hex digits after '/'");
    c.effect = static_cast<uint8_t>(*effect);
    body.resize(slash);
  }
  if (body == "." || body == "...") return c;
  if (body == "off") {
    c.note = kNoteOff;
    return c;
  }
  if (!body.empty() && body[0] == '@') {
    // An instrument change stores the instrument number in the effect byte, so an effect would
    // have nowhere to go.
    if (slash != std::string::npos) fail(token.column, "an instrument change takes no effect");
    const std::string name = body.substr(1);
    int index = -1;
    if (is_number(name) && name.size() <= 3)
      index = std::stoi(name);
    else if (auto it = instrument_names_.find(name); it != instrument_names_.end())
      index = it->second;
    // The index is still -1 if neither a short number nor a known name matched. The instrument
    // must already be defined at this point, so instruments come before the patterns that use
    // them.
    if (index < 0 || index >= kInstruments || !song_.instruments[index])
      fail(token.column + 1, "no instrument '" + name + "' is defined above");
    c.note = kInstrumentChange;
    c.effect = static_cast<uint8_t>(index);
    return c;
  }
  const auto note = note_byte(body);
  if (!note)
    fail(token.column,
         "expected a note C#0-C-8, '.', 'off' or '@instrument', found '" + body + "'");
  c.note = *note;
  return c;
}

void Reader::pattern_row(const std::vector<Token>& tokens) {
  const int row = number(tokens[0], 0, kRows - 1);
  // Rows must rise but may leave gaps: after row 0 can come row 4, and rows 1-3 keep the blank
  // cells the pattern started with.
  if (row <= last_row_)
    fail(tokens[0].column,
         "row " + std::to_string(row) + " comes after row " + std::to_string(last_row_));
  last_row_ = row;
  if (tokens.size() != kChannels + 1) {
    // Points at the first surplus cell, or at the last word present if cells are missing.
    const int column =
        tokens.size() > kChannels + 1 ? tokens[kChannels + 1].column : tokens.back().column;
    fail(column, "a row has 9 cells, found " + std::to_string(tokens.size() - 1));
  }
  for (int ch = 0; ch < kChannels; ++ch)
    pattern_->cells[row * kChannels + ch] = cell(tokens[ch + 1]);
}

// Appends to the order, so several order lines add up to one list. Entries may be pattern names,
// pattern numbers or "jump" followed by an entry number.
void Reader::order_line(const std::vector<Token>& tokens) {
  // Five is the length of "order", which puts the fault just behind the word.
  if (tokens.size() < 2) fail(tokens[0].column + 5, "expected the patterns to play");
  for (size_t i = 1; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    int entry = -1;
    if (t.text == "jump") {
      if (i + 1 == tokens.size())
        fail(t.column + 4, "expected the order entry to jump to after 'jump'");
      entry = pc::hsc::kOrderJump | number(tokens[++i], 0, kMaxOrder - 1);
    } else if (auto it = pattern_names_.find(t.text); it != pattern_names_.end()) {
      entry = song_.patterns[it->second].index;
    } else if (is_number(t.text)) {
      // A number is only range-checked here and may refer to a pattern written further down;
      // check_song later makes sure that it exists.
      entry = number(t, 0, kMaxPatterns - 1);
    }
    if (entry < 0) fail(t.column, "no pattern '" + t.text + "' is defined above");
    if (song_.order.size() == kMaxOrder) fail(t.column, "the order list holds at most 50 entries");
    song_.order.push_back(static_cast<uint8_t>(entry));
    // Pushed together with the entry, so both lists share their indexes and check_song can place a
    // fault. For a jump, i has already advanced, so the column is that of its target number.
    order_positions_.push_back({line_, tokens[i].column});
  }
}

// The checks build on each other: the first ones establish that there is an entry and a highest
// pattern, which the later ones index and compare with. build_module runs last, on a song that has
// passed them all.
void Reader::check_song() {
  if (song_.order.empty()) fail_at(line_, 0, "the score has no order line");
  auto is_jump = [](uint8_t entry) { return entry >= pc::hsc::kOrderJump; };
  int highest = -1;
  for (const uint8_t entry : song_.order)
    if (!is_jump(entry)) highest = std::max(highest, int{entry});
  if (highest < 0)
    fail_at(order_positions_[0].first, order_positions_[0].second, "the order plays no pattern");
  // The module holds patterns 0 up to the highest one played: each of them must be written, and
  // a pattern beyond would be cut off.
  for (int index = 0; index <= highest; ++index) {
    const bool defined = std::any_of(song_.patterns.begin(), song_.patterns.end(),
                                     [&](const Pattern& p) { return p.index == index; });
    if (!defined) {
      // The search always succeeds, because highest was taken from an entry of this list. The
      // fault is shown where that pattern is first played.
      const auto at =
          std::find(song_.order.begin(), song_.order.end(), highest) - song_.order.begin();
      fail_at(order_positions_[at].first, order_positions_[at].second,
              "pattern " + std::to_string(highest) + " is played, so pattern " +
                  std::to_string(index) + " must be defined too");
    }
  }
  for (const auto& p : song_.patterns)
    if (p.index > highest)
      fail_at(
          p.line, 1,
          "pattern '" + p.name + "' lies beyond the highest pattern played and would be left out");
  // The player goes on at the jump's entry and plays the pattern found there at once, so the
  // entry must hold one; its loader also drops (as the end mark) a jump to an entry numbered at
  // or above the module's count of patterns.
  for (size_t at = 0; at < song_.order.size(); ++at) {
    if (!is_jump(song_.order[at])) continue;
    const size_t target = song_.order[at] & ~pc::hsc::kOrderJump;
    const auto [line, column] = order_positions_[at];
    // This has to precede the next test, which uses target as an index.
    if (target >= song_.order.size())
      fail_at(line, column,
              "jump to entry " + std::to_string(target) + ", but the order has entries 0-" +
                  std::to_string(song_.order.size() - 1));
    if (is_jump(song_.order[target]))
      fail_at(line, column, "jump to entry " + std::to_string(target) + ", which is a jump itself");
    // If the highest pattern is 2, the module has 3 patterns and a jump may go to entries 0-2
    // only, even when the order is longer.
    if (target > static_cast<size_t>(highest))
      fail_at(line, column,
              "jump to entry " + std::to_string(target) + ": the player keeps a jump only to an " +
                  "entry below the module's " + std::to_string(highest + 1) + " patterns");
  }
  // Whatever else the player would walk out of its tables in: the first entry, say, which it
  // plays unchecked after the wrap at the end of the list, so that it cannot be a jump.
  if (const auto fault = pc::hsc::check_module(build_module(song_))) {
    // The offset becomes an order entry by subtracting the start of the list. For a fault in the
    // instrument records that result means nothing, so the condition below tests the offset before
    // entry is used; such faults, and those past the written entries, are reported on the last
    // line.
    const size_t entry = fault->offset - pc::hsc::kInstrumentsBytes;
    if (fault->offset >= pc::hsc::kInstrumentsBytes && entry < order_positions_.size())
      fail_at(order_positions_[entry].first, order_positions_[entry].second, fault->message);
    fail_at(
        line_, 0,
        "the module it makes, at byte " + std::to_string(fault->offset) + ": " + fault->message);
  }
}

Song Reader::read(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    ++line_;
    // getline removes only the '\n', so a line ending in CRLF still has its '\r', which would
    // stick to the last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    raw.resize(comment_start(raw));
    const auto tokens = split_words(raw);
    if (tokens.empty()) continue;
    const std::string& key = tokens[0].text;
    // These words end the open block whichever it is. An instrument has to be finished before
    // start_instrument or start_pattern changes the state that its check reads. After "channels"
    // or "order" no block is open, so a stray row or setting is refused.
    if (key == "instrument" || key == "pattern" || key == "channels" || key == "order") {
      finish_instrument();
      block_ = Block::None;
    }
    if (key == "instrument")
      start_instrument(tokens);
    else if (key == "pattern")
      start_pattern(tokens);
    else if (key == "channels")
      expect_count(tokens, kChannels + 1, "nine channel names");
    else if (key == "order")
      order_line(tokens);
    else if (block_ == Block::Instrument)
      instrument_line(tokens);
    else if (block_ == Block::Pattern && is_number(key))
      pattern_row(tokens);
    else
      fail(tokens[0].column, "unexpected '" + key + "'");
  }
  // The last instrument may have no keyword after it, so its check is made here.
  finish_instrument();
  check_song();
  return song_;
}

}  // namespace

// Turns a three-character name into the note byte, or nothing if it is malformed or out of range.
// "A-4" gives 4 * 12 + 9 - 1 = 56, hence byte 57.
std::optional<uint8_t> note_byte(const std::string& name) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() != 3 || name[0] < 'A' || name[0] > 'G' || name[2] < '0' || name[2] > '8')
    return std::nullopt;
  // An accidental may step outside 0-11 and so cross the octave: "Cb4" gives 48 - 1 - 1 = 46, byte
  // 47, the same as "B-3".
  int semitone = kSemitone[name[0] - 'A'];
  if (name[1] == '#')
    ++semitone;
  else if (name[1] == 'b')
    --semitone;
  else if (name[1] != '-')
    return std::nullopt;
  // The player's note table starts at C#: note byte 1 is C#0, 12 is C-1, 96 is C-8.
  const int pitch = (name[2] - '0') * 12 + semitone - 1;
  // Two well-formed names at the edges fall out here: "C-0" gives -1 and "C#8" gives 96.
  if (pitch < 0 || pitch > 95) return std::nullopt;
  return static_cast<uint8_t>(pitch + 1);
}

// Each call uses a new Reader, so no names or positions carry over between scores. The file name
// serves only for error messages.
Song parse_score(const std::string& text, const std::string& file_name) {
  return Reader(file_name).read(text);
}

}  // namespace hsc_compose
