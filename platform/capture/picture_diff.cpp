// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/picture_diff.cpp: changed rectangles by row comparison, colour tables by first
// appearance.
#include "platform/capture/picture_diff.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace record {
namespace {

// Rows lie back to back with no padding, so row y starts y * width * 3 bytes into the pixels.
size_t row_bytes(const pc::RgbImage& image) { return static_cast<size_t>(image.width) * 3; }

const uint8_t* row(const pc::RgbImage& image, int y) {
  return image.pixels.data() + static_cast<size_t>(y) * row_bytes(image);
}

// The key fills only the low 24 bits, so UINT32_MAX can never be a colour and serves below as
// "none yet".
uint32_t pixel_key(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

}  // namespace

Rect changed_rect(const pc::RgbImage& before, const pc::RgbImage& after) {
  if (before.width != after.width || before.height != after.height)
    return {0, 0, after.width, after.height};
  const size_t bytes = row_bytes(after);
  int top = 0;
  while (top < after.height && std::memcmp(row(before, top), row(after, top), bytes) == 0) ++top;
  // Past this point at least one row differs, which is what stops the upward search for bottom.
  if (top == after.height) return {};
  int bottom = after.height - 1;
  while (std::memcmp(row(before, bottom), row(after, bottom), bytes) == 0) --bottom;
  // Both bounds start outside the picture, so the first differing row sets them.
  int left = after.width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* a = row(before, y);
    const uint8_t* b = row(after, y);
    // Each row is searched only outside the bounds found so far, so it can widen them but never
    // narrow them. With changes at x = 3 in one row and x = 7 in the next, left stays 3, right
    // goes from 3 to 7, and the width is 5.
    int x = 0;
    while (x < left && std::memcmp(a + x * 3, b + x * 3, 3) == 0) ++x;
    left = std::min(left, x);
    int x_end = after.width - 1;
    while (x_end > right && std::memcmp(a + x_end * 3, b + x_end * 3, 3) == 0) --x_end;
    right = std::max(right, x_end);
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

bool index_rect(const pc::RgbImage& picture, Rect rect, int scale, IndexedPicture& out,
                std::string* error) {
  out.width = rect.width * scale;
  out.height = rect.height * scale;
  out.colours.clear();
  out.indices.resize(static_cast<size_t>(out.width) * out.height);
  // Colours by a direct-mapped table of their keys; a slot another colour holds falls back to
  // the list of colours found so far (a text frame has 16 at most, so that stays short).
  struct Slot {
    uint32_t key = UINT32_MAX;
    uint8_t index = 0;
  };
  std::array<Slot, 256> slots{};
  std::vector<uint32_t> keys;
  keys.reserve(16);
  const auto index_of = [&](const uint8_t* p, uint8_t& index) {
    const uint32_t key = pixel_key(p);
    // The product wraps at 32 bits and its top 8 bits pick one of the 256 slots: key 1 goes to
    // slot 0x9E.
    Slot& slot = slots[(key * 0x9E3779B1u) >> 24];
    if (slot.key == key) {
      index = slot.index;
      return true;
    }
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) {
      // An index is one byte, so a 257th colour has no number and fails the picture, leaving out
      // partly filled.
      if (keys.size() == 256) return false;
      keys.push_back(key);
      out.colours.insert(out.colours.end(), p, p + 3);
    }
    // Searched again because push_back invalidates found when the colour is new.
    index = static_cast<uint8_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    // The colour that held the slot stays in keys, so it gets the same index when it next appears.
    slot = {key, index};
    return true;
  };
  uint32_t run_key = UINT32_MAX;  // a run of one colour, the commonest case, skips the table
  uint8_t index = 0;
  for (int y = 0; y < rect.height; ++y) {
    const uint8_t* p = row(picture, rect.top + y) + static_cast<size_t>(rect.left) * 3;
    uint8_t* line = out.indices.data() + static_cast<size_t>(y) * scale * out.width;
    for (int x = 0; x < rect.width; ++x, p += 3) {
      const uint32_t key = pixel_key(p);
      // When the key repeats, index still holds the last pixel's answer, also across the end of a
      // row.
      if (key != run_key && !index_of(p, index)) {
        if (error != nullptr)
          *error = "a frame with more than 256 colours cannot be stored in a GIF";
        return false;
      }
      run_key = key;
      if (scale == 1) {
        line[x] = index;
      } else {
        std::memset(line + static_cast<size_t>(x) * scale, index, static_cast<size_t>(scale));
      }
    }
    // The first output line is complete by now, and the other scale - 1 lines are copies of it.
    for (int k = 1; k < scale; ++k)
      std::memcpy(line + static_cast<size_t>(k) * out.width, line, out.width);
  }
  return true;
}

}  // namespace record
