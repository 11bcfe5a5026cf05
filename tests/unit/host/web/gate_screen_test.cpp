// SPDX-License-Identifier: GPL-2.0-or-later
// The start gate's screen: the prompt and the program's name inside a framed box, in colours of
// the program's own, with the cursor hidden.
#include "platform/host/web/gate_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::web {
namespace {

std::string row_text(const VideoState& v, int row) {
  std::string out;
  for (int col = 0; col < kColumns; ++col)
    out += static_cast<char>(v.cells[(static_cast<size_t>(row) * kColumns + col) * 2]);
  return out;
}

int row_with(const VideoState& v, std::string_view text) {
  for (int row = 0; row < v.rows; ++row) {
    if (row_text(v, row).find(text) != std::string::npos) return row;
  }
  return -1;
}

TEST(GateScreen, ShowsThePromptInTheProgramsColours) {
  const VideoState appterm = gate_screen("appterm");
  const VideoState bbsintro = gate_screen("bbsintro");
  for (const VideoState* v : {&appterm, &bbsintro}) {
    EXPECT_EQ(v->mode, 3);
    EXPECT_FALSE(v->cursor_visible);
    const int row = row_with(*v, kGatePrompt);
    ASSERT_GE(row, 0);
    // The prompt sits inside the frame: a double line above and below it.
    EXPECT_NE(row_text(*v, row - 4).find("\xCD\xCD\xCD"), std::string::npos);
    EXPECT_NE(row_text(*v, row + 2).find("\xCD\xCD\xCD"), std::string::npos);
  }
  EXPECT_GE(row_with(bbsintro, "cOBALT dEN"), 0);
  EXPECT_EQ(row_with(appterm, "cOBALT dEN"), -1);
  // Each program's own frame colour.
  const int row = row_with(appterm, kGatePrompt);
  const size_t frame_attr = (static_cast<size_t>(row) * kColumns + 19) * 2 + 1;
  EXPECT_NE(appterm.cells[frame_attr], bbsintro.cells[frame_attr]);
  // A program without a style of its own still gets a gate.
  EXPECT_GE(row_with(gate_screen("other"), kGatePrompt), 0);
}

}  // namespace
}  // namespace pc::web
