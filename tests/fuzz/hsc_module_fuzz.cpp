// SPDX-License-Identifier: GPL-2.0-or-later
// hsc_module_fuzz.cpp: libFuzzer target: every module the check lets through is walked by the
// real HSC player without a read outside its tables.
//
// The player is a library of another party, built without our instrumentation, so its reads are
// watched another way: it lives at the very end of a mapping followed by a wide unmapped guard,
// so that a pattern read past its table faults at once; its memory is filled with instrument
// changes to instrument 0xEE before it loads, so that playing a pattern its loader left
// unread shows; and after every row its channels must hold one of the 128 instruments.
#include <adplug/fprovide.h>
#include <adplug/hsc.h>
#include <adplug/silentopl.h>
#include <binstr.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/sound/mixer_hsc_module.h"

namespace {

class BytesProvider final : public CFileProvider {
 public:
  BytesProvider(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  binistream* open(std::string) const override {
    return new binisstream(const_cast<uint8_t*>(data_), size_);
  }
  void close(binistream* f) const override { delete f; }

 private:
  const uint8_t* data_;
  size_t size_;
};

class WatchedPlayer : public ChscPlayer {
 public:
  using ChscPlayer::ChscPlayer;
  // One row on every call: the walk is the same at any speed, only quicker to cover.
  void next_row() {
    del = 1;
    update();
  }
  bool sound() const {
    for (const hscchan& c : channel)
      if (c.inst >= 128) return false;
    return songpos < 50 && pattpos < 64;
  }
};

constexpr size_t kPage = 4096;
// The player's widest reach: pattern 255 of a table of 50, each 1,152 bytes.
constexpr size_t kGuard = 256 * 1152 + kPage;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (pc::hsc::check_module({data, size})) return 0;
  static uint8_t* region = [] {
    const size_t body = (sizeof(WatchedPlayer) + kPage - 1) / kPage * kPage;
    auto* map = static_cast<uint8_t*>(
        mmap(nullptr, body + kGuard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (map == MAP_FAILED) __builtin_trap();
    mprotect(map + body, kGuard, PROT_NONE);
    return map + body - (sizeof(WatchedPlayer) + 15) / 16 * 16;
  }();
  CSilentopl opl;
  std::memset(region, 0xEE, sizeof(WatchedPlayer));
  auto* player = new (region) WatchedPlayer(&opl);
  if (!player->load("module.hsc", BytesProvider(data, size))) __builtin_trap();
  for (int row = 0; row < 64 * 50 && player->sound(); ++row) player->next_row();
  if (!player->sound()) __builtin_trap();
  player->~WatchedPlayer();
  return 0;
}
