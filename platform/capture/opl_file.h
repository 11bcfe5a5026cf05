// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/opl_file.h: an OPL register log as the files that chip-music players read: the
// raw OPL format of DOS emulators (.dro, version 2) and VGM (.vgm, version 1.51).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/opl_log.h"

namespace record {

enum class OplFormat { Dro, Vgm };

// The format a file name asks for (.dro, .vgm); false for any other ending.
bool opl_format_for(const std::string& path, OplFormat& out);

// The chip that the log really needs: an OPL3 (YMF262) when it writes the second register bank
// or sets the OPL3 mode, else an OPL2 (YM3812).
bool log_needs_opl3(const pc::OplLog& log);

// VGM counts time in samples at 44,100 Hz, so a log at that rate keeps every write's sample;
// the raw format counts milliseconds, each write at the millisecond nearest its sample. Waits
// are at most 50 ms each.
std::vector<uint8_t> encode_dro(const pc::OplLog& log);
std::vector<uint8_t> encode_vgm(const pc::OplLog& log);

// The file in the format of its name, replaced only when complete.
bool write_opl_file(const std::string& path, const pc::OplLog& log, std::string* error);

}  // namespace record
