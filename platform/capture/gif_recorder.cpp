// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/gif_recorder.cpp: refreshes to frames: merging, changed rectangles, rounded
// running time, one canvas.
#include "platform/capture/gif_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/process/atomic_file.h"

namespace record {
namespace {

constexpr uint64_t kCs_us = 10'000;

}  // namespace

GifRecorder::GifRecorder(RecordSettings settings) : settings_(settings) {
  settings_.scale = std::max(1, settings_.scale);
  settings_.min_delay_cs = std::max(1, settings_.min_delay_cs);
}

uint64_t GifRecorder::cs_at(uint64_t t_us) const {
  return (t_us - settings_.from_us + kCs_us / 2) / kCs_us;
}

void GifRecorder::start(const pc::Machine& machine) {
  before_ = machine.video();
  before_generation_ = machine.video_generation();
}

void GifRecorder::grow_canvas(const pc::RgbImage& picture) {
  canvas_width_ = std::max(canvas_width_, picture.width * settings_.scale);
  canvas_height_ = std::max(canvas_height_, picture.height * settings_.scale);
}

void GifRecorder::begin(const pc::VideoState& video) {
  started_ = true;
  last_generation_ = before_generation_;
  pc::render_video(video, {}, pending_.picture);
  pending_.rect = {0, 0, pending_.picture.width, pending_.picture.height};
  pending_.covers_canvas = true;
  pending_.start_cs = 0;
  grow_canvas(pending_.picture);
}

void GifRecorder::refresh(const pc::Machine& machine, uint64_t t_us) {
  if (!error_.empty() || t_us >= settings_.to_us) return;
  if (t_us < settings_.from_us) {
    const uint64_t generation = machine.video_generation();
    if (generation != before_generation_) {
      before_ = machine.video();
      before_generation_ = generation;
    }
    return;
  }
  if (!started_) {
    // A refresh that rounds to the span's start is the picture it starts with.
    if (cs_at(t_us) == 0) {
      before_ = machine.video();
      before_generation_ = machine.video_generation();
    }
    begin(before_);
  }
  const uint64_t generation = machine.video_generation();
  if (generation == last_generation_ && !deferred_) return;
  last_generation_ = generation;
  const uint64_t cs = cs_at(t_us);
  deferred_ = cs < pending_.start_cs + static_cast<uint64_t>(settings_.min_delay_cs);
  if (!deferred_) show(machine.video(), cs);
}

void GifRecorder::show(const pc::VideoState& video, uint64_t start_cs) {
  pc::render_video(video, {}, scratch_);
  const Rect rect = changed_rect(pending_.picture, scratch_);
  if (rect.empty()) return;  // the same picture: the frame before lasts longer
  const bool resized =
      scratch_.width != pending_.picture.width || scratch_.height != pending_.picture.height;
  close_pending(start_cs);
  std::swap(pending_.picture, scratch_);
  pending_.rect = rect;
  pending_.covers_canvas = resized;
  pending_.start_cs = start_cs;
  grow_canvas(pending_.picture);
}

void GifRecorder::close_pending(uint64_t end_cs) {
  const uint64_t delay = end_cs - pending_.start_cs;
  if (!first_closed_) {
    first_ = pending_;
    first_delay_cs_ = delay;
    first_closed_ = true;
    return;
  }
  std::vector<GifBlock> blocks;
  if (!error_.empty() || !encode(pending_, delay, blocks)) return;
  for (GifBlock& block : blocks) {
    if (!blocks_.add(std::move(block), &error_)) return;
  }
}

bool GifRecorder::encode(const Frame& frame, uint64_t delay_cs, std::vector<GifBlock>& out) {
  const int scale = settings_.scale;
  const pc::RgbImage* image = &frame.picture;
  Rect rect = frame.rect;
  int place_width = frame.picture.width * scale;
  int place_height = frame.picture.height * scale;
  if (frame.covers_canvas) {
    // On black, centred, so that nothing of a picture of another size is left around it.
    composed_.width = canvas_width_ / scale;
    composed_.height = canvas_height_ / scale;
    composed_.pixels.assign(static_cast<size_t>(composed_.width) * composed_.height * 3, 0);
    const int dx = (composed_.width - frame.picture.width) / 2;
    const int dy = (composed_.height - frame.picture.height) / 2;
    const size_t row_bytes = static_cast<size_t>(frame.picture.width) * 3;
    for (int y = 0; y < frame.picture.height; ++y) {
      std::memcpy(&composed_.pixels[(static_cast<size_t>(y + dy) * composed_.width + dx) * 3],
                  &frame.picture.pixels[static_cast<size_t>(y) * row_bytes], row_bytes);
    }
    image = &composed_;
    rect = {0, 0, composed_.width, composed_.height};
    place_width = canvas_width_;
    place_height = canvas_height_;
  }
  // A hold longer than one delay can say goes on in frames of one unchanged pixel.
  Rect part = rect;
  do {
    const uint64_t delay = std::min<uint64_t>(delay_cs, kMaxDelay_cs);
    delay_cs -= delay;
    GifBlock block;
    if (!index_rect(*image, part, scale, indexed_, &error_) ||
        !encode_block(indexed_, part.left * scale, part.top * scale, place_width, place_height,
                      static_cast<int>(delay), block, &error_)) {
      return false;
    }
    out.push_back(std::move(block));
    part = {rect.left, rect.top, 1, 1};
  } while (delay_cs > 0);
  return true;
}

bool GifRecorder::finish(uint64_t end_us, const ByteSink& sink, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (!error_.empty()) return fail(error_);
  const uint64_t end = std::min(end_us, settings_.to_us);
  if (!started_) {
    if (end <= settings_.from_us) {
      std::string why = "nothing to record: the run ended at ";
      why += pc::format_ms(end_us);
      why += " ms, before the recording's start at ";
      why += pc::format_ms(settings_.from_us);
      why += " ms";
      return fail(why);
    }
    begin(before_);
  }
  const uint64_t end_cs = cs_at(end);
  const uint64_t delay = end_cs - pending_.start_cs;
  // A last change shorter than a viewer can show is left out; the frame before lasts to the end.
  bool dropped = false;
  if (first_closed_ && delay < static_cast<uint64_t>(settings_.min_delay_cs)) {
    GifBlock* last = blocks_.newest();
    if (last == nullptr) {
      first_delay_cs_ += delay;
      dropped = true;
    } else if (block_delay(*last) + static_cast<int>(delay) <= kMaxDelay_cs) {
      set_block_delay(*last, block_delay(*last) + static_cast<int>(delay));
      dropped = true;
    }
  }
  if (!dropped) close_pending(end_cs);
  std::vector<GifBlock> first_blocks;
  if (!error_.empty() || !encode(first_, first_delay_cs_, first_blocks)) return fail(error_);
  return write_gif(canvas_width_, canvas_height_, first_blocks, blocks_, sink, error);
}

bool GifRecorder::finish(uint64_t end_us, std::vector<uint8_t>& gif, std::string* error) {
  gif.clear();
  return finish(
      end_us,
      [&](const uint8_t* bytes, size_t size) {
        gif.insert(gif.end(), bytes, bytes + size);
        return true;
      },
      error);
}

bool GifRecorder::write(uint64_t end_us, const std::string& path, std::string* error) {
  std::string why;
  const bool written = pc::write_file_atomically(
      path,
      [&](std::FILE* file) {
        return finish(
            end_us,
            [file](const uint8_t* bytes, size_t size) {
              return std::fwrite(bytes, 1, size, file) == size;
            },
            &why);
      },
      error);
  // A fault of the recording itself names its reason rather than a file error.
  if (!written && !why.empty() && error != nullptr) *error = path + ": " + why;
  return written;
}

}  // namespace record
