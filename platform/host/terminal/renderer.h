// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/renderer.h: turns the adapter's state into the bytes that bring a
// terminal from the last frame sent to this one: changed cells only, the cheapest cursor moves,
// whole-row moves as scrolls, the DAC as palette changes or as colours per cell.
//
// Writes to a string and never touches a file, so that it can be tested byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/colours.h"
#include "platform/host/terminal/glyphs.h"
#include "platform/host/terminal/standing_picture.h"
#include "platform/host/terminal/term_cell.h"

namespace pc {
struct VideoState;
}

namespace pc::terminal {

struct RenderOptions {
  ColourMode colour = ColourMode::Direct;
  OutputCharset charset = OutputCharset::Utf8;
  bool sync = false;   // wrap frames in synchronized output
  bool scroll = true;  // send moved blocks as scrolls, text moved along a row as deletes/inserts
  bool scroll_up_down = true;  // the terminal has SU and SD (the Linux console has not)
  // The colours of the picture left standing when the palette goes back (24-bit, else 256).
  ColourMode standing = ColourMode::Direct;
  bool ask_resize = false;    // a terminal too small is asked to grow (xterm's window operation)
  bool cursor_style = false;  // the cursor's shape is set (DECSCUSR): underline or block
  int cursor_style_back = 0;  // the shape put back at the end (0: the terminal's default)
};

class Renderer {
 public:
  explicit Renderer(const RenderOptions& options);

  // The terminal's size; the next frame repaints all.
  void resize(int cols, int rows);
  // Forget what the terminal shows (it was cleared or disturbed); the next frame repaints all.
  void invalidate();
  // Forget everything believed about the terminal, as after it was handed back for a while: the
  // next frame clears, sets the palette and the cursor and paints every cell in the colour mode
  // of the options.
  void forget_terminal();
  // The terminal's own 16 palette entries as read at start (by its index, unset where it did not
  // answer): restore_sequence puts exactly these back and resets the others.
  void set_user_palette(const std::array<std::optional<Rgb16>, 16>& palette) {
    user_palette_ = palette;
  }

  // Appends to out the bytes for this frame; nothing when nothing visible changed.
  void render(const VideoState& video, std::string& out);
  // Paints every cell again in mode's colours (24-bit or 256) without clearing: the picture
  // left standing keeps its look once the palette is given back. Frames after it keep to mode
  // until forget_terminal.
  void repaint_in(ColourMode mode, const VideoState& video, std::string& out);

  // What leaves the terminal as it was found, the last frame standing: default colours, full
  // scroll region, the size line gone, the palette put back, the cursor shown at the program's
  // cursor in the shape it had. Starts with CAN so that it also ends a sequence cut short. With
  // repaint, where the cells still lean on the palette, the last frame is first painted again in
  // colours of its own (the way out of a signal, with no time to render).
  std::string restore_sequence(bool repaint = false) const;

  const RenderOptions& options() const { return options_; }
  // The frame's area on the terminal, and whether the terminal was too small for it.
  int visible_rows() const { return vis_rows_; }
  int visible_cols() const { return vis_cols_; }
  // The frame's row shown on the terminal's first row (not 0 where the terminal is too short).
  int view_top() const { return view_top_; }
  bool too_small() const { return too_small_; }

 private:
  // One row of the model with the cursor and the colours: what a trial of a row's bytes changes.
  struct RowSnapshot {
    std::vector<TermCell> cells;
    int row, col;
    uint32_t fg, bg;
  };
  // What the terminal shows, as far as we know.
  struct Model {
    std::vector<TermCell> cells;
    int row = -1, col = -1;  // cursor; col -1: unknown column (after the last column)
    uint32_t fg = TermCell::kNoColour, bg = TermCell::kNoColour;  // current SGR colours
    std::optional<bool> cursor_shown;
    std::optional<int> cursor_style;  // DECSCUSR

    RowSnapshot snapshot(int r, int cols) const;
    void put_back(const RowSnapshot& s, int r, int cols);
  };

  // The steps of a frame, in order. A new size or frame height clears the terminal first.
  void start_frame(int frame_rows, std::string& out);
  void emit_palette(const std::array<Rgb8, 16>& colours, std::string& out);
  void build_target(const VideoState& video, const std::array<Rgb8, 16>& colours);
  void follow(const VideoState& video);
  std::string changed_cells();
  void emit_size_line(std::string& out);
  void emit_cursor(const VideoState& video, size_t palette_end, std::string& out);
  void wrap_frame(const std::string& body, bool drew_cells, std::string& out) const;

  // False when out reached limit before the end (the rest is then not sent).
  // Rows whose hashes (when given) agree are skipped.
  bool emit_cells(Model& model, std::string& out, size_t limit, const std::vector<uint64_t>* shown,
                  const std::vector<uint64_t>* wanted) const;
  void emit_row(Model& model, int row, std::string& out) const;
  bool emit_row_shifted(Model& model, int row, std::string& out) const;
  void emit_scroll(Model& model, int top, int bottom, int shift, std::string& out) const;
  void move_to(Model& model, int row, int col, std::string& out) const;
  void set_colours(Model& model, const TermCell& want, std::string& out) const;
  void row_hashes(const std::vector<TermCell>& cells, std::vector<uint64_t>& out) const;

  void append_palette_back(std::string& out) const;

  RenderOptions options_;
  ColourMode chosen_colour_;
  GlyphTable glyphs_;
  int term_cols_ = 80, term_rows_ = 25;
  int frame_rows_ = 0;
  int vis_rows_ = 0, vis_cols_ = 0;
  int view_top_ = 0;                    // the frame's row on the terminal's first row
  std::vector<uint64_t> frame_hashes_;  // a hash per frame row of the last frame
  bool too_small_ = false;
  bool need_clear_ = true;
  bool message_shown_ = false;
  int resize_asked_rows_ = 0;
  std::vector<TermCell> target_;
  Model model_;
  std::vector<uint64_t> shown_hashes_;  // a hash per row of what the terminal shows
  bool hashes_valid_ = false;
  std::array<std::optional<Rgb8>, 16> sent_palette_{};  // by the terminal's index
  bool palette_touched_ = false;
  std::array<std::optional<Rgb16>, 16> user_palette_{};
  StandingPicture standing_;
  bool cursor_style_sent_ = false;
  int final_row_ = 0, final_col_ = 0;  // the program's cursor, clipped to the visible area
};

}  // namespace pc::terminal
