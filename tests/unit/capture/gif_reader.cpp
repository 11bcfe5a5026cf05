// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/capture/gif_reader.cpp: giflib's whole-file reader, frames drawn in order without
// disposal.
#include "tests/unit/capture/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace record_test {
namespace {

// The read position that giflib hands back on each call. The bytes are borrowed, so they must
// outlive the open GIF; at never passes their size.
struct Input {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

int read_input(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<Input*>(gif->UserData);
  // A request past the end gets what is left: with 10 bytes, at 8 and length 4, it copies 2, and
  // after that 0. The short count is how giflib learns that the data ran out.
  const size_t n = std::min(static_cast<size_t>(length), in->bytes->size() - in->at);
  std::memcpy(out, in->bytes->data() + in->at, n);
  in->at += n;
  return static_cast<int>(n);
}

}  // namespace

// Gives nothing on failure, with the reason in error unless that is null. The result owns copies
// of all it needs, as giflib's structures are freed before it returns.
std::optional<DecodedGif> read_gif_bytes(const std::vector<uint8_t>& bytes, std::string* error) {
  Input input{&bytes};
  int code = 0;
  GifFileType* gif = DGifOpen(&input, &read_input, &code);
  if (gif == nullptr) {
    if (error != nullptr) *error = GifErrorString(code);
    return std::nullopt;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The code has to be read before the close, which frees gif.
    if (error != nullptr) *error = GifErrorString(gif->Error);
    DGifCloseFile(gif, nullptr);
    return std::nullopt;
  }
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.has_global_colours = gif->SColorMap != nullptr;
  // After a slurp, giflib keeps the extensions that precede an image with that image, and those
  // after the last image here, so the loop marker is looked for in both places.
  for (int i = 0; i < gif->ExtensionBlockCount; ++i) {
    const ExtensionBlock& b = gif->ExtensionBlocks[i];
    if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
        std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
      out.loops = true;
    }
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int k = 0; k < image.ExtensionBlockCount; ++k) {
      const ExtensionBlock& b = image.ExtensionBlocks[k];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
        out.loops = true;
      }
    }
    GifFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    // A frame without a graphics control block keeps GifFrame's defaults: no delay and -1 for no
    // transparent entry.
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay_cs = control.DelayTime;
      frame.disposal = control.DisposalMode;
      frame.transparent = control.TransparentColor;
    }
    // A local table takes precedence over the global one. With neither, colours stays empty and
    // draw() skips every pixel of the frame.
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map != nullptr) {
      for (int c = 0; c < map->ColorCount; ++c) {
        frame.colours.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
      }
    }
    // One index per pixel, row after row, copied because closing the GIF frees RasterBits.
    frame.indices.assign(image.RasterBits,
                         image.RasterBits + static_cast<size_t>(frame.width) * frame.height);
    out.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, nullptr);
  return out;
}

std::optional<DecodedGif> read_gif_file(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = path + ": cannot be read";
    return std::nullopt;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return read_gif_bytes(bytes, error);
}

// Each start is the sum of the delays before it: delays of 5, 10 and 5 give 0, 5 and 15, and
// total_cs() gives 20.
std::vector<uint64_t> DecodedGif::starts_cs() const {
  std::vector<uint64_t> starts;
  uint64_t t = 0;
  for (const GifFrame& f : frames) {
    starts.push_back(t);
    t += static_cast<uint64_t>(f.delay_cs);
  }
  return starts;
}

uint64_t DecodedGif::total_cs() const {
  uint64_t t = 0;
  for (const GifFrame& f : frames) t += static_cast<uint64_t>(f.delay_cs);
  return t;
}

pc::RgbImage DecodedGif::black_canvas() const {
  pc::RgbImage canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
  return canvas;
}

// Rebuilds from black on each call, since a frame may cover only part of the canvas and leave the
// rest to earlier ones. A last beyond the end draws all the frames.
pc::RgbImage DecodedGif::canvas_after(size_t last) const {
  pc::RgbImage canvas = black_canvas();
  for (size_t i = 0; i <= last && i < frames.size(); ++i) draw(i, canvas);
  return canvas;
}

// The index must be that of an existing frame, and the canvas must have this GIF's width and
// height, because offsets are worked out from them.
void DecodedGif::draw(size_t index, pc::RgbImage& canvas) const {
  {
    const GifFrame& f = frames[index];
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const uint8_t entry = f.indices[static_cast<size_t>(y) * f.width + x];
        // The entry is 0 to 255, so a transparent value of -1 matches none and every pixel is
        // drawn.
        if (entry == f.transparent) continue;
        const int cx = f.left + x;
        const int cy = f.top + y;
        // Pixels beyond the right or bottom edge, or without a colour in the table, leave the
        // canvas as it was.
        if (cx >= width || cy >= height || entry >= f.colours.size()) continue;
        std::memcpy(&canvas.pixels[(static_cast<size_t>(cy) * width + cx) * 3],
                    f.colours[entry].data(), 3);
      }
    }
  }
}

size_t DecodedGif::frame_at(uint64_t t_us) const {
  const auto starts = starts_cs();
  size_t index = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    // Starts never decrease, so the last match is the frame on show. A hundredth is 10,000
    // microseconds: with a first delay of 5, frame 0 lasts through 49,999 and frame 1 comes up at
    // 50,000. Of frames sharing a start the latest wins, and after the end the last frame stays.
    if (starts[i] * 10'000 <= t_us) index = i;
  }
  return index;
}

std::vector<uint32_t> DecodedGif::colours_drawn(size_t index) const {
  const GifFrame& f = frames[index];
  std::vector<uint32_t> keys;
  for (uint8_t i : f.indices) {
    const auto& c = f.colours[i];
    keys.push_back(static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2]);
  }
  // unique() removes only neighbouring duplicates, so the sort must come first. Table entries with
  // the same colour merge into one key.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Copies row by row without clipping, so the rectangle must lie wholly inside picture.
pc::RgbImage crop(const pc::RgbImage& picture, int left, int top, int width, int height) {
  pc::RgbImage out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    std::memcpy(&out.pixels[static_cast<size_t>(y) * width * 3], picture.at(left, top + y),
                static_cast<size_t>(width) * 3);
  }
  return out;
}

}  // namespace record_test
