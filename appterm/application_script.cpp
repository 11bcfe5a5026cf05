// SPDX-License-Identifier: GPL-2.0-or-later
// appterm/application_script.cpp: the staged modem call, the handle box and the chat with the
// leader.
#include <cstdint>
#include <cstring>

#include "appterm/appterm.h"
#include "assets/appterm_assets.h"
#include "assets/board.h"
#include "kit/field_input.h"
#include "kit/palette.h"
#include "kit/screen.h"
#include "kit/typing.h"
#include "platform/machine/pc.h"

namespace appterm {
namespace {

// Plays a scripted modem call, asks for a handle, then holds a typed conversation whose answers
// fill one record. The conversation is data: each table row gives a place, a text, an optional
// answer field and an optional wipe, and one loop runs them all. The opening table is common to
// the kinds; the chosen kind selects the second table and the picture behind it. Steps draw over
// what earlier steps left on the screen, so the order of the rows matters. The finished record
// goes to write_application_file as the last act.
const char banner_line[] =
    "\xB2\xB1\xB0"
    " --  Kelvra Application Terminal v1.O / Coded By Grey Marshal.Kelvra  -- "
    "\xB0\xB1\xB2";

struct ModemLine {
  const char* text;  // nullptr: the dial command, which carries the board's number
  // Waited after the line is shown; 0 lets the next line follow at once.
  unsigned pause_ms;
};

// One line a row from row 2 on, each followed by its pause.
const ModemLine modem_dialogue[] = {
    {"AT&F", 850},
    {"OK", 0},
    {"ATZ", 800},
    {"OK", 0},
    {"ATS0=0M1L3%C&D2&E1", 1500},
    {"OK", 0},
    {nullptr, 1000},
    {"CONNECT 14400/ARQ/LAPM", 900},
};

// Where an answer goes in the record.
enum class AnswerSlot : int16_t {
  // No field follows the text. answer_buffer gives nullptr for it, so callers must test for it
  // before asking for input.
  none,
  real_name,
  age,
  inet_address,
  address,
  // kind_1 to kind_6 fill kind_answers[0] to [5]. Their meaning depends on the kind: kind_1 is a
  // home phone for coder and artist, but nodes and users for distro.
  kind_1,
  kind_2,
  kind_3,
  kind_4,
  kind_5,
  kind_6,
};

// What follows a remark: the leader wipes one box, both, or none.
enum class BoxWipe : int16_t { none, both, answers, questions };

// One line the leader types, then the field for its answer if it has one.
struct ChatStep {
  int16_t column;
  int16_t row;
  const char* text;
  AnswerSlot slot;
  int16_t answer_row;
  // Limit handed to input_field. It must leave room for the terminating zero in the slot's buffer:
  // 20 for the 21-byte real_name, 2 for the 3-byte age.
  int16_t width;
  BoxWipe then;
};

const int16_t text_column = 5;
const int16_t leader_colour = 9;

// The same in every kind: greeting, name, age, e-mail, address, and the first wipe.
const ChatStep opening_steps[] = {
    {5, 15, "yO... tOMNIK hERE fOO!  i nEED tEW aSK yEW a fEW qUESTIONS!", AnswerSlot::none, 0, 0,
     BoxWipe::none},
    {5, 16, "fIRST... tELL mE yOUR nAME? ", AnswerSlot::real_name, 20, 20, BoxWipe::none},
    {32, 16, "  gREAT, hOW oLD aRE yEW?", AnswerSlot::age, 21, 2, BoxWipe::none},
    {5, 17, "iF yEW hAVE iNET eMAIL, wHAT iS iT?  iF nONE, hIT eNTER!", AnswerSlot::inet_address,
     22, 40, BoxWipe::none},
    {5, 18, "gREAT, nOW, wHAT iS yOUR hOME aDDRESS?", AnswerSlot::address, 23, 35, BoxWipe::none},
    {45, 18, "i'LL cLEAR oUR bOXES :)", AnswerSlot::none, 0, 0, BoxWipe::both},
};

// The two trailing blanks count: 33 characters from column 5 end at column 37, so the data phone
// question at column 38 continues the same row. Changing this text means changing that column too.
const char home_phone_question[] = "wHAT iS yOUR hOME pHONE nUMBER?  ";
const char data_phone_question[] = "yOUR dATA pHONE?";
const char scene_years_question[] = "hOW mANY yEARS hAVE yEW bEEN iN tHE sCENE?";
const char pack_question[] = "hOW mUCH cAN yEW pRODUCE a pACK?";
const char answer_wipe_remark[] = "i'LL cLEAR yER bOX nOW";
const char question_wipe_remark[] = "hOLD, cLEARING mUH bOX";
const char reasons_prompt[] = "yEW nOW gET 4 lINES tO eXPLAIN wHY yOU sHOULD bE cHOSEN fOR kELVRA";

// Stages B to D of each kind, in menu order.
const ChatStep coder_steps[] = {
    {5, 15, home_phone_question, AnswerSlot::kind_1, 20, 12, BoxWipe::none},
    {38, 15, data_phone_question, AnswerSlot::kind_2, 21, 12, BoxWipe::none},
    {5, 16, scene_years_question, AnswerSlot::kind_3, 22, 1, BoxWipe::none},
    {5, 17, "wHAT tYPE oF wORK (lOADER/vIEWER)?", AnswerSlot::kind_4, 23, 10, BoxWipe::none},
    {41, 17, answer_wipe_remark, AnswerSlot::none, 0, 0, BoxWipe::answers},
    {5, 18, pack_question, AnswerSlot::kind_5, 20, 2, BoxWipe::none},
    {38, 18, question_wipe_remark, AnswerSlot::none, 0, 0, BoxWipe::questions},
    {5, 15, "hOW lONG fOR aN eXECUTABLE?", AnswerSlot::kind_6, 21, 10, BoxWipe::none},
    {5, 16, reasons_prompt, AnswerSlot::none, 0, 0, BoxWipe::none},
};

// After the answer box is wiped, kind_5 starts again at row 20; after the question box is wiped,
// the next question starts again at row 15. The last two answers therefore still stand on rows 20
// and 21 when the table ends.
const ChatStep distro_steps[] = {
    {5, 15, "hOW mANY nODES, aND uSERS?", AnswerSlot::kind_1, 20, 12, BoxWipe::none},
    {32, 15, "yOUR bBS pHONE?", AnswerSlot::kind_2, 21, 12, BoxWipe::none},
    {5, 16, "hOW mANY yEARS hAS yOUR bOARD bEEN uP?", AnswerSlot::kind_3, 22, 1, BoxWipe::none},
    {5, 17, "wHAT iS yOUR bOARDS tHEME?", AnswerSlot::kind_4, 23, 10, BoxWipe::none},
    {43, 17, answer_wipe_remark, AnswerSlot::none, 0, 0, BoxWipe::answers},
    {5, 18, "yOUR bBS'S nAME?", AnswerSlot::kind_5, 20, 20, BoxWipe::none},
    {23, 18, question_wipe_remark, AnswerSlot::none, 0, 0, BoxWipe::questions},
    {5, 15, "wHAT bAUD mODEM dO yOU hAVE?", AnswerSlot::kind_6, 21, 10, BoxWipe::none},
    {5, 16, reasons_prompt, AnswerSlot::none, 0, 0, BoxWipe::none},
};

const ChatStep artist_steps[] = {
    {5, 15, home_phone_question, AnswerSlot::kind_1, 20, 12, BoxWipe::none},
    {38, 15, data_phone_question, AnswerSlot::kind_2, 21, 12, BoxWipe::none},
    {5, 16, scene_years_question, AnswerSlot::kind_3, 22, 1, BoxWipe::none},
    {5, 17, "wHAT tYPE oF wORK (aNSI/aSCII/cODE)?", AnswerSlot::kind_4, 23, 10, BoxWipe::none},
    {43, 17, answer_wipe_remark, AnswerSlot::none, 0, 0, BoxWipe::answers},
    {5, 18, pack_question, AnswerSlot::kind_5, 20, 2, BoxWipe::none},
    {38, 18, question_wipe_remark, AnswerSlot::none, 0, 0, BoxWipe::questions},
    {5, 15, "hOW lONG fOR a pIECE oF aRT?", AnswerSlot::kind_6, 21, 10, BoxWipe::none},
    {5, 16, reasons_prompt, AnswerSlot::none, 0, 0, BoxWipe::none},
};

// What sets the kinds apart besides their questions.
struct KindScript {
  const ScreenImage<25>* chat_picture;
  const ChatStep* steps;
  int16_t step_count;
  // Must cover the width of the kind_5 field, or part of that answer stays on the row: the distro
  // board name needs all 20.
  int16_t first_erase_blanks;  // the wipe over the C1 answer on row 20
};

// Indexed by the value of ApplicationKind, so the rows must stay in its order: coder, distro,
// artist.
const KindScript kind_scripts[3] = {
    {&chat_image, coder_steps, (int16_t)(sizeof coder_steps / sizeof coder_steps[0]), 2},
    {&distro_chat_image, distro_steps, (int16_t)(sizeof distro_steps / sizeof distro_steps[0]), 20},
    {&chat_image, artist_steps, (int16_t)(sizeof artist_steps / sizeof artist_steps[0]), 10},
};

// From column 5 this reaches column 71.
const int16_t widest_wipe = 67;
// 67 blanks; a tail of it is a shorter run.
const char blank_run[widest_wipe + 1] =
    "                                                                   ";
const int16_t wipe_pace_ms = 10;
const int16_t wipe_hold_ms = 10;

// Returns a pointer into blank_run, not a copy. count must be 0 to 67: blanks(2) starts at offset
// 65 and leaves two blanks before the terminator, while a larger count than 67 would point before
// the array.
const char* blanks(int16_t count) { return blank_run + (widest_wipe - count); }

// The one record that the handle box, the chat steps and the reason lines all write into;
// run_application clears it at the start of each run.
Answers answers;

// Maps a table's slot to its text in the shared record. The handle and the reasons have no slot
// because they are read outside the step tables.
char* answer_buffer(AnswerSlot slot) {
  switch (slot) {
    case AnswerSlot::real_name: return answers.real_name;
    case AnswerSlot::age: return answers.age;
    case AnswerSlot::inet_address: return answers.inet_address;
    case AnswerSlot::address: return answers.address;
    case AnswerSlot::kind_1: return answers.kind_answers[0];
    case AnswerSlot::kind_2: return answers.kind_answers[1];
    case AnswerSlot::kind_3: return answers.kind_answers[2];
    case AnswerSlot::kind_4: return answers.kind_answers[3];
    case AnswerSlot::kind_5: return answers.kind_answers[4];
    case AnswerSlot::kind_6: return answers.kind_answers[5];
    case AnswerSlot::none: break;
  }
  return nullptr;
}

void set_colours(int foreground, int background) {
  console_set_color(foreground);
  console_set_background(background);
}

void write_at(int column, int row, const char* text) {
  console_goto(column, row);
  console_write(text);
}

// Only prints and waits; no modem is driven. The eight lines take rows 2 to 9 and their pauses add
// up to 5050 ms.
void run_modem_dialogue() {
  set_colours(7, 0);
  int row = 2;
  for (const ModemLine& line : modem_dialogue) {
    console_goto(1, row);
    if (line.text != nullptr) {
      console_write(line.text);
    } else {
      console_write("ATDT");
      console_write(board_phone);
    }
    delay_ms(line.pause_ms);
    row++;
  }
}

// Two rising sweeps of 5 ms steps; the last tone is stopped as soon as it starts.
void sound_connect_chirp() {
  for (int sweep = 0; sweep < 2; sweep++) {
    for (unsigned hz = 800; hz <= 899; hz++) {
      // Waiting before the change of tone lets each tone sound through the next step's wait. Two
      // sweeps of 100 steps take about one second.
      delay_ms(5);
      speaker_tone(hz);
    }
  }
  speaker_off();
}

void write_border(int row, uint8_t left, uint8_t right) {
  console_goto(18, row);
  console_put_char(left);
  // Corners at 18 and 61 leave columns 19 to 60 for these 42 characters; the side bars in
  // ask_for_handle rely on the same two columns.
  for (int i = 0; i < 42; i++) console_put_char(0xC4);
  console_put_char(right);
}

void ask_for_handle() {
  set_colours(1, 0);
  write_border(9, 0xDA, 0xBF);
  console_goto(18, 10);
  console_put_char(0xB3);
  console_goto(61, 10);
  console_put_char(0xB3);
  write_border(11, 0xC0, 0xD9);

  set_colours(9, 1);
  write_at(19, 10, " eNTER yER hANDLE :  ");
  set_colours(0, 1);
  write_at(40, 10, "....................");
  console_put_char(' ');
  // The dots fill columns 40 to 59 and the blank column 60, leaving the cursor at 61; 21
  // backspaces bring it to column 40, where the handle is typed.
  for (int i = 0; i < 21; i++) console_put_char(8);
  input_handle(20, answers.handle);
}

// Wipes four rows, 15 to 18 or 20 to 23. Row 19 lies between the two boxes, so the handle shown
// there survives both wipes.
void wipe_box(int first_row) {
  for (int row = first_row; row < first_row + 4; row++) {
    console_goto(text_column, row);
    type_and_erase(blanks(widest_wipe), wipe_pace_ms, wipe_hold_ms);
  }
}

// Each step types its text, then reads the answer, then wipes, so a wipe can never remove a
// question before it has been answered.
void run_chat_steps(const ChatStep* steps, int16_t count) {
  for (int16_t i = 0; i < count; i++) {
    const ChatStep& step = steps[i];
    console_goto(step.column, step.row);
    type_human(leader_colour, step.text);
    if (step.slot != AnswerSlot::none) {
      console_goto(text_column, step.answer_row);
      input_field(step.width, answer_buffer(step.slot));
    }
    // With both, the question box goes first. The two wipe functions are defined further down and
    // can be called here because appterm.h declares them.
    if (step.then == BoxWipe::both || step.then == BoxWipe::questions) clear_question_box();
    if (step.then == BoxWipe::both || step.then == BoxWipe::answers) clear_answer_box();
  }
}

}  // namespace

void clear_question_box() { wipe_box(15); }

void clear_answer_box() { wipe_box(20); }

void run_application(ApplicationKind kind) {
  const KindScript& script = kind_scripts[static_cast<int16_t>(kind)];
  // Makes every text in the record empty before any input, so nothing from an earlier run can
  // reach the file.
  std::memset(&answers, 0, sizeof answers);

  fade_palette(1, white_palette);
  // Clearing between the two fades hides the change of screen behind the white palette.
  console_set_background(0);
  console_clear();
  fade_palette(1, saved_palette);
  set_colours(9, 7);
  write_at(1, 1, banner_line);

  run_modem_dialogue();
  sound_connect_chirp();
  ask_for_handle();

  rise_screen(wait_image);
  delay_ms(400);
  set_colours(6, 0);
  write_at(25, 1, "-- wAIDUP... iNiTiALiZiNG cHAT sCREEN!");
  delay_ms(1050);

  rise_screen(*script.chat_picture);
  set_colours(15, 0);
  // Drawn after the chat picture, which would otherwise cover it. A full 20-character handle ends
  // at column 73.
  write_at(54, 19, answers.handle);

  // Its last step wipes both boxes, which frees rows 15 and 20 for the first question and answer
  // of the kind's table.
  run_chat_steps(opening_steps, (int16_t)(sizeof opening_steps / sizeof opening_steps[0]));
  run_chat_steps(script.steps, script.step_count);

  // Blanks over the C1 and D1 answers before the reason lines go there.
  console_goto(text_column, 20);
  type_and_erase(blanks(script.first_erase_blanks), wipe_pace_ms, wipe_hold_ms);
  console_goto(text_column, 21);
  // One blank more than the 10 characters that the kind_6 field accepts.
  type_and_erase(blanks(11), wipe_pace_ms, wipe_hold_ms);
  for (int line = 0; line < 4; line++) {
    console_goto(text_column, 20 + line);
    // 69 characters and the terminating zero fill one 70-byte reason exactly.
    input_field(69, answers.reasons[line]);
  }

  // Nothing is returned here: a failure is kept and program_main reports it through
  // report_file_failure after the closing screens.
  write_application_file(kind, answers);
}

}  // namespace appterm
