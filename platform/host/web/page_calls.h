// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/page_calls.h: what the web host asks of the worker's script
// (js/worker_pre.js), which draws on the page's canvas, feeds its sound worklet and tells the
// page what it shows of the run. One function a call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/host/core/sample_pump.h"
#include "platform/picture/render_output.h"

namespace pc::web {

struct PageInput;

// The input that the page's messages fill (nothing: none, at the end of the host).
void attach_input(PageInput* input);
// Sleeps up to timeout_us, or until a message of the page comes; without a timeout, only then.
// The worker's event loop runs meanwhile.
void sleep(std::optional<uint64_t> timeout_us);
// The picture in the heap, and the boxes of it that changed: drawn at the display's refresh.
void show_picture(const uint32_t* pixels, int width, int height, std::span<const OutputRect> rects,
                  uint64_t machine_us, bool cursor_on);
// The picture stands after the run's memory has gone.
void keep_picture();
// The canvas's size on the page, in device pixels; nothing until the page has told it.
struct CanvasSize {
  int width = 0;
  int height = 0;
  bool operator==(const CanvasSize&) const = default;
};
std::optional<CanvasSize> canvas_size();
// Nobody can see the canvas (the page is hidden, or the player scrolled out of view).
bool page_hidden();
void post_waiting(bool waiting, uint64_t keystrokes);
void post_keyboard(int held, uint8_t last_port);
void post_exit(int status);

// The sound, straight to the page's worklet.
class PageAudio final : public SampleSink {
 public:
  void play(std::span<const int16_t> samples) override;
  void set_quiet(bool quiet) override;
  // The page's audio device runs, or is being started.
  bool listening() const override;
};

}  // namespace pc::web
