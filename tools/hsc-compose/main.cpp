// SPDX-License-Identifier: GPL-2.0-or-later
// tools/hsc-compose/main.cpp: compiles a score into an HSC-Tracker module, and renders it to WAV.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture/wav.h"
#include "platform/process/standard_options.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mixer_hsc_module.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/file_io.h"
#include "tools/hsc-compose/module.h"
#include "tools/hsc-compose/render.h"
#include "tools/hsc-compose/score.h"

namespace {

// Turns a score or a compiled module into an HSC module file, a WAV rendering, or both. The work
// runs in two stages with separate error paths: argument faults print the usage text and return
// kStatusBadInput, while an AssetError from the second stage prints its message and supplies the
// exit status. In that second stage the module bytes are built from the score or taken as read,
// then checked, reduced to the solo channels, written and rendered, in that order.
constexpr const char* kUsage =
    "Usage: hsc-compose SCORE [-o MODULE] [--wav FILE [--seconds S] [--fade-at S] [--stop-at S]]\n"
    "                   [--solo CHANNELS]\n"
    "  SCORE may also be a compiled .hsc module when only --wav is asked for.\n"
    "  --solo 1 or --solo 3,4,5: only those channels (0-8) keep their notes, in the module and\n"
    "  the render, to hear one voice alone. S is 0-3600 seconds.\n";

// 0 to 3600 seconds; a NaN fails the range test too.
double seconds_arg(const std::string& text) {
  // stod stops at the first character it cannot use, so comparing used with the length rejects
  // text such as "12s". Text without a number makes stod itself throw; main catches both.
  size_t used = 0;
  const double value = std::stod(text, &used);
  if (used != text.size() || !(value >= 0 && value <= 3600)) throw std::invalid_argument(text);
  return value;
}

// "0,3,8" as a mask of channels, bit n for channel n.
unsigned channels_arg(const std::string& text) {
  // Each pass reads one digit and steps over the comma behind it, so "0,3,8" gives 1 + 8 + 256 =
  // 265. A trailing comma leads to a pass with no digit left, which throws, as does an empty
  // string. A repeated channel sets the same bit again.
  unsigned mask = 0;
  for (size_t at = 0; at <= text.size(); at += 2) {
    if (at >= text.size() || text[at] < '0' || text[at] > '8' ||
        (at + 1 < text.size() && text[at + 1] != ','))
      throw std::invalid_argument(text);
    mask |= 1u << (text[at] - '0');
    if (at + 1 == text.size()) break;
  }
  return mask;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string input, module_path, wav_path;
  hsc_compose::RenderPlan plan;
  unsigned solo_mask = 0;
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      // An option in last place has no value, so it falls through to the throw below: the input
      // branch refuses a leading '-'.
      const bool has_value = i + 1 < args.size();
      if (a == "--help" || a == "-h") {
        std::fprintf(stdout, "%s%s", kUsage, assets::kExitStatusHelp);
        return 0;
      }
      if (a == "--version") return pc::write_answer(pc::version_text("hsc-compose"));
      if (a == "-o" && has_value)
        module_path = args[++i];
      else if (a == "--wav" && has_value)
        wav_path = args[++i];
      else if (a == "--seconds" && has_value)
        plan.seconds = seconds_arg(args[++i]);
      else if (a == "--fade-at" && has_value)
        plan.fade_at = seconds_arg(args[++i]);
      else if (a == "--stop-at" && has_value)
        plan.stop_at = seconds_arg(args[++i]);
      else if (a == "--solo" && has_value)
        solo_mask = channels_arg(args[++i]);
      else if (input.empty() && !a.empty() && a[0] != '-')
        input = a;
      else
        throw std::invalid_argument(a);
    }
  } catch (const std::exception&) {
    std::fprintf(stderr, "%s%s", kUsage, assets::kExitStatusHelp);
    return assets::kStatusBadInput;
  }
  if (input.empty() || (module_path.empty() && wav_path.empty())) {
    std::fprintf(stderr, "%s%s", kUsage, assets::kExitStatusHelp);
    return assets::kStatusBadInput;
  }
  try {
    const assets::Bytes source = assets::read_file(input);
    std::vector<uint8_t> module;
    const bool compiled = input.ends_with(".hsc");
    if (compiled) {
      module = source;
    } else {
      const auto song = hsc_compose::parse_score(std::string(source.begin(), source.end()), input);
      module = hsc_compose::build_module(song);
    }
    // Nothing the player cannot walk safely reaches it, nor a file.
    if (const auto fault = pc::hsc::check_module(module))
      throw assets::AssetError(
          input, 0, 0,
          (compiled ? "byte " + std::to_string(fault->offset) + ": "
                    : "the module it makes, at byte " + std::to_string(fault->offset) + ": ") +
              fault->message);
    // The check has to come first, because solo_channels finds its cells through the order list
    // and indexes the module without bounds tests. A mask of 0 means no --solo, as channels_arg
    // cannot return it.
    if (solo_mask != 0) module = hsc_compose::solo_channels(std::move(module), solo_mask);
    if (!module_path.empty()) assets::write_file(module_path, module);
    if (!wav_path.empty())
      assets::write_file(
          wav_path, pc::encode_wav(hsc_compose::render_module(module, plan), pc::Mixer::kRateHz));
  } catch (const assets::AssetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  }
  return 0;
}
