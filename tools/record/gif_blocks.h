// tools/record/gif_blocks.h: GIF frames encoded one at a time by giflib, and the file put together from them.
//
// The canvas of a recording is known only at its end (a mode change may widen it), so each frame
// is encoded on its own as soon as its delay is known, and the file is assembled at the end: the
// canvas written once, each frame moved to the centre by its image position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/record/picture_diff.h"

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
bool encode_block(const IndexedPicture& picture, int left, int top, int place_width, int place_height,
                  int delay_cs, GifBlock& out, std::string* error);

int block_delay(const GifBlock& block);
void set_block_delay(GifBlock& block, int delay_cs);

// The file: the canvas, played in a loop, the blocks in order each centred by its place.
bool assemble_gif(int canvas_width, int canvas_height, const std::vector<GifBlock>& blocks,
                  std::vector<uint8_t>& out, std::string* error);

}  // namespace record
