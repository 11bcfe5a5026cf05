// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/web_host.cpp: the page's side of the real-time loop: sleeps through ASYNCIFY
// (the worker's event loop runs meanwhile), keys delivered at the time the page saw them, the
// picture handed to the worker's script (which draws it on the page's canvas) at each refresh of
// the machine's schedule that changed it, and the mixer's samples sent to the page's worklet a
// little ahead of the sound card's need.
#include "platform/host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/host/core/realtime_loop.h"
#include "platform/host/web/gate_screen.h"
#include "platform/host/web/web_files.h"
#include "platform/machine/machine.h"
#include "platform/picture/render.h"
#include "platform/picture/render_output.h"
#include "platform/sound/mixer.h"

// ---- the page's side of the calls (the worker's script, js/worker_pre.js, holds the rest)

EM_JS(void, kelvra_attach_input, (void* input), {
  Module.kelvraInput = input;
  if (input) Module.kelvraFlush();
});

// Sleeps up to ms (forever when negative); input from the page ends the sleep early.
EM_ASYNC_JS(void, kelvra_sleep, (double ms), {
  await new Promise(function(resolve) {
    var timer = 0;
    var done = function() {
      if (timer) clearTimeout(timer);
      Module.kelvraWake = null;
      resolve();
    };
    if (ms >= 0) timer = setTimeout(done, ms);
    Module.kelvraWake = done;
  });
});

// The picture in the heap, and the boxes of it that changed: drawn by the worker's script.
EM_JS(void, kelvra_show_picture,
      (const uint32_t* pixels, int width, int height, const int32_t* rects, int rect_count,
       double machine_ms, int cursor_on),
      {
        Module.kelvraShowPicture(pixels, width, height, rects, rect_count, machine_ms, cursor_on);
      });

EM_JS(void, kelvra_keep_picture, (), { Module.kelvraKeepPicture(); });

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
namespace {

// Samples are rendered this far ahead of the worker's clock, which covers a late wake-up, and
// posted in blocks of at least this many (each post costs the worker more than its samples).
constexpr uint64_t kAudioLead_us = 70'000;
constexpr size_t kAudioPostSamples = 1536;   // 35 ms
constexpr uint64_t kAudioBlock_us = 35'000;  // a wait with sound playing is cut into such steps
constexpr uint64_t kSilenceBeforeQuiet = Mixer::kRateHz;  // a second of zeros: the page may suspend

// The adapter's blink counter at machine time t: the cursor turns over every 8 refreshes,
// blinking characters every 16.
BlinkPhase blink_phase_at(uint64_t t_us, uint64_t refresh_period_ns) {
  const uint64_t n = t_us * 1000 / std::max<uint64_t>(refresh_period_ns, 1);
  return {(n / 16) % 2 == 0, (n / 8) % 2 == 0};
}

bool picture_blinks(const VideoState& v) {
  if (v.cursor_visible) return true;
  for (int i = 0; i < kColumns * v.rows; ++i) {
    if (v.cells[static_cast<size_t>(i) * 2 + 1] & 0x80) return true;
  }
  return false;
}

}  // namespace

struct WebHost::State final : RealtimeIo {
  PageInput input;
  RealtimeLoop loop{*this};
  bool waiting_for_key = false;  // inside Host::wait_for_key
  bool waiting_posted = false;
  uint64_t next_refresh_us = 0;
  uint64_t published_generation = 0;
  BlinkPhase published_phase;
  // The picture as the page has it, kept up to date by the window's renderer.
  OutputRenderer renderer;
  std::vector<uint32_t> picture;
  int picture_w = 0;
  int picture_h = 0;
  // Sound
  uint64_t audio_origin_us = 0;
  uint64_t samples_sent = 0;
  uint64_t silent_run = 0;       // zero samples in a row
  bool quiet = false;            // the page was told the sound is silent
  std::vector<int16_t> samples;  // rendered at this wake
  std::vector<int16_t> unsent;   // rendered, waiting for a block's worth
  FileWatch files;

  void start(Machine& machine) override;
  bool deliver(Machine& machine, uint64_t upto_us, uint64_t now_us) override;
  void present(Machine& machine, uint64_t now_us) override;
  uint64_t next_due_us(const Machine& machine) const override;
  void wait(Machine& machine, std::optional<uint64_t> timeout_us) override;
  uint64_t run_ahead_us() const override;
};

std::unique_ptr<WebHost> open_web_host() { return std::make_unique<WebHost>(); }

WebHost::WebHost() : state_(std::make_unique<State>()) { kelvra_attach_input(&state_->input); }

WebHost::~WebHost() { kelvra_attach_input(nullptr); }

namespace {

// Canvas pixels: red, green, blue, alpha bytes in memory order.
constexpr OutputFormat kCanvasFormat{0, 8, 16, 0xFF000000u};

// Brings the page's picture up to video at phase: only the rectangles that changed are posted.
void post_picture(WebHost::State& s, const VideoState& video, BlinkPhase phase,
                  uint64_t machine_us) {
  const int w = picture_width(video);
  const int h = picture_height(video);
  if (w != s.picture_w || h != s.picture_h) {
    s.picture_w = w;
    s.picture_h = h;
    s.picture.assign(static_cast<size_t>(w) * h, 0);
    s.renderer.set_output(w, h, OutputPlacement{{0, 0, w, h}, 1, 1}, kCanvasFormat);
  }
  const std::vector<OutputRect>& rects =
      s.renderer.draw(video, phase, OutputBuffer{s.picture.data(), w, w, h});
  if (rects.empty()) return;
  static_assert(sizeof(OutputRect) == 4 * sizeof(int32_t),
                "the script reads the boxes as four int32s");
  kelvra_show_picture(s.picture.data(), w, h, reinterpret_cast<const int32_t*>(rects.data()),
                      static_cast<int>(rects.size()), static_cast<double>(machine_us) / 1000.0,
                      phase.cursor_on ? 1 : 0);
}

// Machine time minus the worker's monotonic time, for placing the page's stamps on the clock.
int64_t machine_offset_us(const RealtimeClock& clock) {
  return static_cast<int64_t>(clock.machine_now()) -
         static_cast<int64_t>(RealtimeClock::monotonic_us());
}

// The machine time at which a key falls due.
uint64_t due_us(const TimedKey& key, const RealtimeClock& clock) {
  return static_cast<uint64_t>(
      std::max<int64_t>(0, static_cast<int64_t>(key.monotonic_us) + machine_offset_us(clock)));
}

}  // namespace

void WebHost::run_gate(std::string_view program) {
  State& s = *state_;
  post_picture(s, gate_screen(program), {}, 0);
  while (!s.input.started) kelvra_sleep(-1);
  s.input.keys.clear();  // the key that opened the gate is the page's, not the program's
}

namespace {

// Renders the samples due by now plus the lead, a little at each wake so that no wake takes
// long, and posts them a block at a time; a second of silence is told to the page once, and
// nothing more is posted until a sample sounds again.
void pump_audio(WebHost::State& s, Mixer& mixer) {
  const uint64_t elapsed = RealtimeClock::monotonic_us() - s.audio_origin_us + kAudioLead_us;
  const uint64_t due = elapsed * Mixer::kRateHz / 1'000'000;
  if (due <= s.samples_sent) return;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(due - s.samples_sent, Mixer::kRateHz));
  s.samples_sent = due;
  s.samples.resize(n);
  mixer.render(s.samples.data(), n);
  const bool all_zero =
      std::all_of(s.samples.begin(), s.samples.end(), [](int16_t v) { return v == 0; });
  if (!all_zero) {
    s.silent_run = 0;
    if (s.quiet) kelvra_quiet(0);
    s.quiet = false;
  } else {
    s.silent_run += n;
  }
  if (s.quiet) return;
  s.unsent.insert(s.unsent.end(), s.samples.begin(), s.samples.end());
  const bool going_quiet = s.silent_run >= kSilenceBeforeQuiet;
  if (s.unsent.size() >= kAudioPostSamples || going_quiet) {
    kelvra_play(s.unsent.data(), static_cast<int>(s.unsent.size()));
    s.unsent.clear();
  }
  if (going_quiet) {
    s.quiet = true;
    kelvra_quiet(1);
  }
}

// When the blink counter next turns the cursor over after machine time t.
uint64_t next_blink_change_us(uint64_t t_us, uint64_t refresh_period_ns) {
  const uint64_t period = std::max<uint64_t>(refresh_period_ns, 1);
  const uint64_t n = t_us * 1000 / period;
  return ((n / 8 + 1) * 8 * period + 999) / 1000;
}

}  // namespace

void WebHost::State::start(Machine& machine) {
  machine.mixer().set_free_running(true);
  audio_origin_us = RealtimeClock::monotonic_us();
  next_refresh_us = machine.next_retrace_start_us(machine.now_us());
  published_generation = machine.video_generation() - 1;
  machine.set_trace(&files);
}

// Keys that happened up to machine time upto_us, each at its own time.
bool WebHost::State::deliver(Machine& machine, uint64_t upto_us, uint64_t) {
  files.check();
  const RealtimeClock& clock = loop.clock();
  const int64_t offset = machine_offset_us(clock);
  const bool any = !input.keys.empty();
  bool typed = false;
  while (!input.keys.empty()) {
    const TimedKey& key = input.keys.front();
    const int64_t at = static_cast<int64_t>(key.monotonic_us) + offset;
    if (at > static_cast<int64_t>(upto_us)) break;
    machine.set_clock_us(std::clamp<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(at, 0)),
                                              machine.now_us(), upto_us));
    const PcKey& k = key.change.key;
    if (key.change.release) {
      machine.release_key(k);
      if (break_codes(k).count != 0) input.last_port = break_codes(k).back();
    } else {
      machine.press_key(k);
      if (k.typed != Typed::Nothing) {
        ++input.keystrokes;
        typed = true;
      }
      if (make_codes(k).count != 0) input.last_port = make_codes(k).back();
    }
    input.keys.pop_front();
  }
  // The page shows what the keyboard holds (and its tests look at it).
  if (any) kelvra_post_keyboard(static_cast<int>(input.keyboard.held()), input.last_port);
  return typed;
}

// At each refresh of the machine's schedule that has passed, the picture as it stands then,
// when it changed or its blink phase turned over; and the sound due by now.
void WebHost::State::present(Machine& machine, uint64_t now_us) {
  pump_audio(*this, machine.mixer());
  if (now_us < next_refresh_us) return;
  const VideoState& video = machine.video();
  const BlinkPhase phase = blink_phase_at(now_us, machine.refresh_period_ns());
  const bool blink_turned =
      picture_blinks(video) && (phase.cursor_on != published_phase.cursor_on ||
                                phase.characters_on != published_phase.characters_on);
  if (machine.video_generation() != published_generation || blink_turned) {
    published_generation = machine.video_generation();
    published_phase = phase;
    post_picture(*this, video, phase, machine.now_us());
  }
  next_refresh_us = machine.next_retrace_start_us(now_us);
}

// A changed picture at the next refresh, the cursor's next turn, the next block of sound, the
// next key; with none of them only the page can wake the program.
uint64_t WebHost::State::next_due_us(const Machine& machine) const {
  const RealtimeClock& clock = loop.clock();
  uint64_t due = UINT64_MAX;
  if (machine.video_generation() != published_generation) {
    due = next_refresh_us;
  } else if (picture_blinks(machine.video())) {
    due = std::max(next_refresh_us,
                   next_blink_change_us(clock.machine_now(), machine.refresh_period_ns()));
  }
  if (!quiet) due = std::min(due, clock.machine_now() + kAudioBlock_us);
  if (!input.keys.empty()) due = std::min(due, due_us(input.keys.front(), clock));
  return due;
}

void WebHost::State::wait(Machine&, std::optional<uint64_t> timeout_us) {
  if (waiting_for_key && !waiting_posted) {
    waiting_posted = true;
    kelvra_post_waiting(1, static_cast<double>(input.keystrokes));
  }
  kelvra_sleep(timeout_us ? static_cast<double>(*timeout_us) / 1000.0 : -1.0);
}

// A wait that ends before the next refresh need not sleep: nothing of it is shown before that
// refresh, and the sound is rendered ahead of the clock anyway. Saves the worker most of its
// wake-ups in bbsintro's pauses, which would also stand in the way of its draws.
uint64_t WebHost::State::run_ahead_us() const {
  constexpr uint64_t kMargin_us = 100;  // the loop reads the clock again after asking
  const uint64_t now = loop.clock().machine_now();
  return next_refresh_us > now + kMargin_us ? next_refresh_us - now - kMargin_us : 0;
}

void WebHost::advance_to(Machine& machine, uint64_t deadline_us) {
  state_->loop.advance_to(machine, deadline_us);
}

void WebHost::wait_for_key(Machine& machine) {
  State& s = *state_;
  s.waiting_for_key = true;
  s.loop.wait_for_key(machine);
  s.waiting_for_key = false;
  if (s.waiting_posted) {
    s.waiting_posted = false;
    kelvra_post_waiting(0, static_cast<double>(s.input.keystrokes));
  }
}

void WebHost::program_ended(Machine& machine, int status) {
  State& s = *state_;
  s.loop.start(machine);
  s.files.check();
  // The last picture stands, cursor shown, as a screenshot of the end would show it.
  post_picture(s, machine.video(), {}, machine.now_us());
  kelvra_keep_picture();  // drawn after the run's memory has gone
  kelvra_quiet(1);
  kelvra_post_exit(status);
}

}  // namespace pc::web

// ---- the entries the page's messages call (js/worker_pre.js), each with the input it attached

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_key_event(void* input, const char* code, const char* key, int mods,
                                        int down, double age_ms) {
  auto& in = *static_cast<pc::web::PageInput*>(input);
  const uint64_t now = pc::RealtimeClock::monotonic_us();
  const uint64_t age = static_cast<uint64_t>(std::max(0.0, age_ms) * 1000.0);
  uint64_t at = now - std::min(now, age);
  if (!in.keys.empty()) at = std::max(at, in.keys.back().monotonic_us);  // in order, never back
  // A key comes up no sooner than the hold time after it went down, so that a program polling
  // port 0x60 at each refresh sees it down, however quickly the page saw it come up.
  if (!down) at = std::max(at, in.last_down_us + pc::kKeyHold_us);
  const auto changes =
      down ? in.keyboard.key_down(code, key, static_cast<uint8_t>(mods)) : in.keyboard.key_up(code);
  if (down && !changes.empty()) in.last_down_us = at;
  for (const auto& c : changes) in.keys.push_back({at, c});
}

EMSCRIPTEN_KEEPALIVE void web_release_keys(void* input) {
  auto& in = *static_cast<pc::web::PageInput*>(input);
  const uint64_t now = pc::RealtimeClock::monotonic_us();
  for (const auto& c : in.keyboard.release_all()) in.keys.push_back({now, c});
}

EMSCRIPTEN_KEEPALIVE void web_start(void* input) {
  static_cast<pc::web::PageInput*>(input)->started = true;
}
}
