// SPDX-License-Identifier: GPL-2.0-or-later
// tools/hsc-compose/module.h: a score laid out as an HSC-Tracker module.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hsc-compose/score.h"

namespace hsc_compose {

// 128 instrument records of 12 bytes, the 51-byte order list (the entries, the end mark 0xFF,
// then 0xFF to the end) and patterns 0 up to the highest one played, 64 rows x 9 channels x
// (note, effect) each, so that the module's own order list gives its length.
std::vector<uint8_t> build_module(const Song& song);

// The module with every note of the channels outside channel_mask (bit n: channel n) taken out,
// with their volumes and slides, so that one voice can be heard alone. Instrument changes and
// the song's own controls (pattern break, order jump, speed) stay where they are.
std::vector<uint8_t> solo_channels(std::vector<uint8_t> module, unsigned channel_mask);

// The 12 bytes of one instrument record, in the order the player reads them.
std::vector<uint8_t> instrument_record(const Instrument& instrument);

}  // namespace hsc_compose
