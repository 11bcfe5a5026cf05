// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/gif_recorder.h: a run recorded as an animated GIF, from the picture at each
// refresh of a span.
//
// The display model: at any moment the screen shows what the adapter held at the last refresh
// (before the first one, the machine as it started). Each refresh of the span is looked at; an
// unchanged picture only makes the frame before it last longer, a changed one becomes a frame
// holding only its changed rectangle, drawn over the frame before (nothing is disposed). Each
// frame carries its own colour table, the colours of the DAC as shown then, so a fade keeps every
// step exactly. Delays come from the rounded running time, never per frame, so every frame starts
// within 5 ms of its refresh and the delays add up to the span.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture/gif_blocks.h"
#include "platform/capture/picture_diff.h"
#include "platform/machine/machine.h"
#include "platform/picture/render.h"

namespace record {

struct RecordSettings {
  uint64_t from_us = 0;
  uint64_t to_us = UINT64_MAX;  // the run's end when that comes first
  int scale = 1;                // 1, or 2 for each pixel as 2 x 2
  // Viewers play a delay under 2 hundredths as a tenth of a second, so a change that comes sooner
  // after the frame before waits for the next refresh (showing the picture as it stands then).
  int min_delay_cs = 2;
};

class GifRecorder {
 public:
  explicit GifRecorder(RecordSettings settings);

  // The machine before its run: the picture shown until the first refresh.
  void start(const pc::Machine& machine);
  // A refresh presented at t_us (in time order).
  void refresh(const pc::Machine& machine, uint64_t t_us);
  // The run ended at end_us: the GIF's bytes, once. Fails when nothing of the span was run or a
  // frame could not be encoded (error says why), or when the sink refuses bytes (error unset).
  bool finish(uint64_t end_us, const ByteSink& sink, std::string* error);
  bool finish(uint64_t end_us, std::vector<uint8_t>& gif, std::string* error);
  // The same, written to path (replaced only when complete).
  bool write(uint64_t end_us, const std::string& path, std::string* error);

 private:
  struct Frame {
    pc::RgbImage picture;        // unscaled
    Rect rect;                   // what it changes, in picture pixels
    bool covers_canvas = false;  // the first frame and the first after a change of size
    uint64_t start_cs = 0;       // hundredths since the span began
  };

  uint64_t cs_at(uint64_t t_us) const;
  void begin(const pc::VideoState& video);
  void show(const pc::VideoState& video, uint64_t start_cs);
  void close_pending(uint64_t end_cs);
  bool encode(const Frame& frame, uint64_t delay_cs, std::vector<GifBlock>& out);
  void grow_canvas(const pc::RgbImage& picture);

  RecordSettings settings_;
  pc::VideoState before_;  // the picture of the last refresh before the span
  uint64_t before_generation_ = 0;
  bool started_ = false;
  uint64_t last_generation_ = 0;
  bool deferred_ = false;  // a change waits for min_delay_cs
  Frame pending_;          // the latest frame, whose delay is not known yet
  pc::RgbImage scratch_;
  pc::RgbImage composed_;
  IndexedPicture indexed_;
  bool first_closed_ = false;
  Frame first_;  // encoded last, once the canvas is known
  uint64_t first_delay_cs_ = 0;
  BlockSpool blocks_;     // the frames after the first
  int canvas_width_ = 0;  // the largest picture so far, in output pixels
  int canvas_height_ = 0;
  std::string error_;  // the first encoding fault
};

}  // namespace record
