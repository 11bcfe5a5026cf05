// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/gif_blocks.h: GIF frames encoded one at a time by giflib, and the file put
// together from them.
//
// The canvas of a recording is known only at its end (a mode change may widen it), so each frame
// is encoded on its own as soon as its delay is known, and the file is assembled at the end: the
// canvas written once, each frame moved to the centre by its image position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/picture_diff.h"

namespace record {

constexpr int kMaxDelay_cs = 65535;  // the graphic control's 16-bit delay

// One frame as it stands in the file (graphic control, image descriptor, colour table, pixels),
// placed at a position inside a picture of place_width x place_height that is centred on the
// canvas when the file is put together.
struct GifBlock {
  std::vector<uint8_t> bytes;
  int place_width = 0;
  int place_height = 0;
};

// Encodes picture at (left, top) of its place, shown for delay_cs hundredths (0..kMaxDelay_cs)
// and left standing under the next frame.
bool encode_block(const IndexedPicture& picture, int left, int top, int place_width,
                  int place_height, int delay_cs, GifBlock& out, std::string* error);

int block_delay(const GifBlock& block);
void set_block_delay(GifBlock& block, int delay_cs);

// The frames of a recording in order, kept in a temporary file so that a long recording holds no
// more than a frame in memory; the newest stays in memory, where its delay may still grow.
class BlockSpool {
 public:
  bool add(GifBlock block, std::string* error);
  GifBlock* newest() { return newest_ ? &*newest_ : nullptr; }
  // Every block in order, the newest last; stops at the first that each refuses.
  bool for_each(const std::function<bool(const GifBlock&)>& each, std::string* error);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  size_t spooled_ = 0;
  std::optional<GifBlock> newest_;
};

// Takes the file's bytes in order; false when they cannot be kept.
using ByteSink = std::function<bool(const uint8_t* bytes, size_t size)>;

// The file: the canvas, played in a loop, the blocks of first and then of rest, each centred by
// its place. When the sink refuses bytes, returns false and leaves error as it was.
bool write_gif(int canvas_width, int canvas_height, const std::vector<GifBlock>& first,
               BlockSpool& rest, const ByteSink& sink, std::string* error);

}  // namespace record
