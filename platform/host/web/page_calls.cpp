// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/page_calls.cpp: the calls into the worker's script, as Emscripten's inline
// JavaScript.
#include "platform/host/web/page_calls.h"

#include <emscripten.h>

// The web host's C++ calls cross here into JavaScript run by the worker, which calls functions
// kept on Module, reads kelvraScreen or posts a message. Only plain numbers and heap addresses
// cross, so the C++ side flattens richer types first: a missing timeout becomes -1, and a size of
// 0 comes back as nullopt. Only kelvra_sleep suspends the program, and the page's messages can be
// handled meanwhile.
EM_JS(void, kelvra_attach_input, (void* input), {
  Module.kelvraInput = input;
  if (input) Module.kelvraFlush();
});

// Sleeps up to ms (forever when negative); input from the page ends the sleep early.
EM_ASYNC_JS(void, kelvra_sleep, (double ms), {
  await new Promise(function(resolve) {
    var timer = 0;
    var done = function() {
      // Whichever comes first, timer or page, retires the other, so neither is left to act on a
      // sleep that is already over.
      if (timer) clearTimeout(timer);
      Module.kelvraWake = null;
      resolve();
    };
    // Zero still sets a timer, so even an empty wait goes through the event loop; a negative ms
    // sets none and leaves kelvraWake as the only way out.
    if (ms >= 0) timer = setTimeout(done, ms);
    Module.kelvraWake = done;
  });
});

EM_JS(void, kelvra_show_picture,
      (const uint32_t* pixels, int width, int height, const int32_t* rects, int rect_count,
       double machine_ms, int cursor_on),
      {
        Module.kelvraShowPicture(pixels, width, height, rects, rect_count, machine_ms, cursor_on);
      });

EM_JS(void, kelvra_keep_picture, (), { Module.kelvraKeepPicture(); });
// Width in the low 16 bits, height above; 0 while unknown.
EM_JS(int, kelvra_canvas_size, (), {
  var w = kelvraScreen.wanted;
  return w ? (w.width & 0xFFFF) | ((w.height & 0x7FFF) << 16) : 0;
});
EM_JS(int, kelvra_page_hidden, (), { return kelvraScreen.hidden ? 1 : 0; });
EM_JS(int, kelvra_listening, (),
      { return Module.kelvraAudioPort && Module.kelvraListening ? 1 : 0; });

EM_JS(void, kelvra_play, (const int16_t* samples, int count),
      { Module.kelvraPlay(samples, count); });
EM_JS(void, kelvra_quiet, (int quiet), { Module.kelvraQuiet(!!quiet); });
EM_JS(void, kelvra_post_waiting, (int waiting, double keystrokes), {
  Module.kelvraReport();
  postMessage({type : 'waiting', waiting : !!waiting, keystrokes : keystrokes});
});
EM_JS(void, kelvra_post_keyboard, (int held, int last_port),
      { postMessage({type : 'keyboard', held : held, lastPort : last_port}); });
EM_JS(void, kelvra_post_exit, (int status), {
  Module.kelvraReport();
  postMessage({type : 'exit', status : status});
});

namespace pc::web {

void attach_input(PageInput* input) { kelvra_attach_input(input); }

void sleep(std::optional<uint64_t> timeout_us) {
  // Microseconds become fractional milliseconds: 1,500 us is passed as 1.5.
  kelvra_sleep(timeout_us ? static_cast<double>(*timeout_us) / 1000.0 : -1.0);
}

void show_picture(const uint32_t* pixels, int width, int height, std::span<const OutputRect> rects,
                  uint64_t machine_us, bool cursor_on) {
  static_assert(sizeof(OutputRect) == 4 * sizeof(int32_t),
                "the script reads the boxes as four int32s");
  // The count is of boxes, not of integers: two boxes are passed as 2 and cover eight int32s.
  kelvra_show_picture(pixels, width, height, reinterpret_cast<const int32_t*>(rects.data()),
                      static_cast<int>(rects.size()), static_cast<double>(machine_us) / 1000.0,
                      cursor_on ? 1 : 0);
}

void keep_picture() { kelvra_keep_picture(); }

std::optional<CanvasSize> canvas_size() {
  const int size = kelvra_canvas_size();
  if (size == 0) return std::nullopt;
  // The height was masked to 15 bits, so the packed int is never negative and the shift gives it
  // back intact: 800 by 600 arrives as 39,322,400.
  return CanvasSize{size & 0xFFFF, size >> 16};
}

bool page_hidden() { return kelvra_page_hidden() != 0; }

void post_waiting(bool waiting, uint64_t keystrokes) {
  kelvra_post_waiting(waiting ? 1 : 0, static_cast<double>(keystrokes));
}

void post_keyboard(int held, uint8_t last_port) { kelvra_post_keyboard(held, last_port); }

void post_exit(int status) { kelvra_post_exit(status); }

void PageAudio::play(std::span<const int16_t> samples) {
  kelvra_play(samples.data(), static_cast<int>(samples.size()));
}

void PageAudio::set_quiet(bool quiet) { kelvra_quiet(quiet ? 1 : 0); }

bool PageAudio::listening() const { return kelvra_listening() != 0; }

}  // namespace pc::web
