// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/shot_file.cpp: the three capture formats of headless runs.
#include "platform/host/headless/shot_file.h"

#include "platform/machine/cp437.h"
#include "platform/picture/placement.h"
#include "platform/picture/png.h"
#include "platform/picture/render.h"
#include "platform/process/atomic_file.h"

namespace pc {
// The match is case-sensitive: a path ending in .PNG gets no format, and write_shot then refuses
// it.
std::optional<ShotFormat> shot_format_for(std::string_view path) {
  if (path.ends_with(".png")) return ShotFormat::Png;
  if (path.ends_with(".txt")) return ShotFormat::Text;
  if (path.ends_with(".json")) return ShotFormat::Json;
  return std::nullopt;
}

std::string screen_text(const VideoState& video) {
  std::string out;
  // Room for three UTF-8 bytes a cell and the line feed: 25 rows of 80 columns reserve 25 * 241 =
  // 6025 bytes.
  out.reserve(static_cast<size_t>(video.rows) * (kColumns * 3 + 1));
  for (int row = 0; row < video.rows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      // Cells are pairs of character and attribute, so the character sits at the even index: row
      // 1, column 2 is cell 82, index 164. The attribute is left out of the text.
      append_utf8(out,
                  cp437_to_unicode(video.cells[static_cast<size_t>(row * kColumns + col) * 2]));
    }
    out += '\n';
  }
  return out;
}

std::string screen_json(const VideoState& video) {
  std::string out;
  // Ten characters fit a cell such as [255,255], with its comma, and fourteen a DAC entry such as
  // [255,255,255], with its comma; the last 256 are for the fields around them.
  out.reserve(static_cast<size_t>(video.rows) * kColumns * 10 + 256 * 14 + 256);
  out += "{\"mode\":" + std::to_string(video.mode) + ",\"rows\":" + std::to_string(video.rows);
  out += ",\"cursor\":{\"col\":" + std::to_string(video.cursor_col) +
         ",\"row\":" + std::to_string(video.cursor_row) +
         ",\"visible\":" + (video.cursor_visible ? "true" : "false") + "}";
  out += ",\"font\":\"";
  out += video.user_font ? "user" : "standard";
  out += "\",\"pixel_mask\":" + std::to_string(video.pixel_mask) + ",\n\"cells\":[";
  for (int i = 0; i < video.rows * kColumns; ++i) {
    // The separator goes before each element but the first, so no comma trails, which JSON
    // forbids. At i = 80 it also breaks the line for row 1.
    if (i > 0) out += i % kColumns == 0 ? ",\n" : ",";
    out += "[" + std::to_string(video.cells[static_cast<size_t>(i) * 2]) + "," +
           std::to_string(video.cells[static_cast<size_t>(i) * 2 + 1]) + "]";
  }
  out += "],\n\"dac\":[";
  for (size_t n = 0; n < video.dac.size(); ++n) {
    // Sixteen DAC entries a line.
    if (n > 0) out += n % 16 == 0 ? ",\n" : ",";
    out += "[" + std::to_string(video.dac[n][0]) + "," + std::to_string(video.dac[n][1]) + "," +
           std::to_string(video.dac[n][2]) + "]";
  }
  out += "]}\n";
  return out;
}

bool write_shot(const std::string& path, const VideoState& video, std::string* error,
                std::optional<ShotSize> size) {
  // Settled before anything is rendered, so a wrong ending leaves no file behind.
  const auto format = shot_format_for(path);
  if (!format) {
    if (error != nullptr) *error = path + ": a shot file ends in .png, .txt or .json";
    return false;
  }
  switch (*format) {
    case ShotFormat::Png:
      // Only the picture heeds size; text and JSON ignore it.
      return write_png(
          path, size ? render_video_at(video, {}, size->width, size->height) : render_video(video),
          error);
    case ShotFormat::Text: {
      // Kept in a named string because the writer gets a bare pointer and length.
      const std::string text = screen_text(video);
      return write_file_atomically(path, text.data(), text.size(), error);
    }
    case ShotFormat::Json: {
      const std::string json = screen_json(video);
      return write_file_atomically(path, json.data(), json.size(), error);
    }
  }
  return false;
}

}  // namespace pc
