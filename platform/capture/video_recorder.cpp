// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/video_recorder.cpp: refreshes to pictures at their times (each its own, or 60
// a second), the encoders started at the first refresh, the sound fed beside them.
#include "platform/capture/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <utility>

namespace record {
namespace {

// Turns display refreshes and sound samples into encoded packets in one file. open() makes the
// file; the encoders and streams wait for begin(), run by the first refresh inside the span, or by
// finish() when none came. From there a refresh takes one of two paths: the lossless one holds a
// picture back until the next gives its duration, the shared one sends pictures at a fixed rate
// from what was last shown. error_ is also the stop flag: once it is set, later calls encode
// nothing and finish() reports it.
constexpr uint64_t kMs_us = 1000;
// A key picture every ten seconds or so lets a player seek without decoding from the start.
constexpr int kLosslessKeyInterval = 600;

// Rounds half up: 1499 us gives 1 ms, 1500 us gives 2 ms.
uint64_t rounded_ms(uint64_t us) { return (us + kMs_us / 2) / kMs_us; }

}  // namespace

VideoRecorder::VideoRecorder(std::string path, Container container, VideoSettings settings)
    : path_(std::move(path)), container_(container), settings_(settings) {}

VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::open(std::string* error) {
  // The reason goes to error_ first, so that finish() can still report it if the caller passed no
  // error here.
  opened_ = file_.open(path_, container_, &error_);
  if (!opened_ && error != nullptr) *error = error_;
  return opened_;
}

void VideoRecorder::fail(const std::string& why) {
  // Keeps the first reason. A failed write inside an encoder's callback is noted by write_video or
  // write_audio, and the encoder's own failure that follows must not replace it.
  if (error_.empty()) error_ = why;
}

uint64_t VideoRecorder::span_end(uint64_t end_us) const {
  return std::min(end_us, settings_.to_us);
}

uint64_t VideoRecorder::picture_time_us(uint64_t number) const {
  // Multiplying before dividing keeps the truncation from adding up: pictures 1, 2 and 3 fall
  // 16666, 33333 and 50000 us after the span's start.
  return settings_.from_us + number * 1'000'000 / kSharedRate;
}

void VideoRecorder::start(const pc::VideoState& video, uint64_t generation) {
  // Stamped with the span's start whatever the real time, since refreshes before the span also
  // come through here.
  shown_ = {video, generation, settings_.from_us};
  have_shown_ = true;
}

bool VideoRecorder::begin(const pc::VideoState& first) {
  // Set before anything can fail, so that setup is tried once, and so that the add_audio call at
  // the end encodes its samples instead of queueing them again.
  begun_ = true;
  if (!opened_ || !error_.empty()) return false;
  geometry_ = frame_geometry(settings_.size, pc::picture_width(first), pc::picture_height(first));
  const auto codec = lossless()                     ? AudioEncoder::Codec::Flac
                     : container_ == Container::Mp4 ? AudioEncoder::Codec::Aac
                                                    : AudioEncoder::Codec::Opus;
  std::string why;
  if (!audio_.open(codec, settings_.audio_rate_hz, &why)) {
    fail(path_ + ": " + why);
    return false;
  }
  if (lossless()) {
    lossless_ = std::make_unique<LosslessH264>(geometry_.width, geometry_.height, geometry_.sar_num,
                                               geometry_.sar_den, 71.0);
    lossless_->set_key_interval(kLosslessKeyInterval);
    // A scroll or a marquee moves by whole cells: those steps at the frame's scale.
    const int sx = geometry_.width % pc::picture_width(first) == 0
                       ? geometry_.width / pc::picture_width(first)
                       : 0;
    // As with sx, 0 means the frame is no whole multiple of the picture, and that direction gets
    // no steps: a 400-row picture in a 1080-row frame has no whole-pixel scale.
    const int sy = geometry_.height % pc::picture_height(first) == 0
                       ? geometry_.height / pc::picture_height(first)
                       : 0;
    const int cell_width = first.mode == 3 ? 9 : 8;
    std::vector<std::pair<int, int>> steps;
    // One and two cells, each way. At twice the picture's size, with 16-line glyphs in mode 3,
    // that is 32 and 64 rows, 18 and 36 columns.
    for (const int k : {1, 2}) {
      if (sy > 0) {
        steps.emplace_back(0, k * first.glyph_height * sy);
        steps.emplace_back(0, -k * first.glyph_height * sy);
      }
      if (sx > 0) {
        steps.emplace_back(k * cell_width * sx, 0);
        steps.emplace_back(-k * cell_width * sx, 0);
      }
    }
    lossless_->set_search_vectors(steps);
    video_stream_ = file_.add_h264_stream(geometry_.width, geometry_.height, geometry_.sar_num,
                                          geometry_.sar_den, lossless_->configuration(), 1000);
  } else {
    const auto video_codec =
        container_ == Container::Mp4 ? VideoEncoder::Codec::H264 : VideoEncoder::Codec::Vp9;
    if (!video_.open(video_codec, geometry_.width, geometry_.height, geometry_.sar_num,
                     geometry_.sar_den, kSharedRate, &why)) {
      fail(path_ + ": " + why);
      return false;
    }
    video_stream_ = file_.add_stream(video_.context());
    // Three bytes a pixel; the cast comes first so that the product is not computed in int.
    frame_.assign(static_cast<size_t>(geometry_.width) * geometry_.height * 3, 0);
  }
  audio_stream_ = file_.add_stream(audio_.context());
  if (video_stream_ < 0 || audio_stream_ < 0) {
    fail(path_ + ": no memory for the streams");
    return false;
  }
  // Both streams have to be in the file before it starts, and it has to be started before the
  // waiting sound below can produce packets.
  if (!file_.start(&why)) {
    fail(why);
    return false;
  }
  if (!audio_waiting_.empty()) {
    std::vector<int16_t> waiting;
    waiting.swap(audio_waiting_);
    add_audio(waiting.data(), waiting.size());
  }
  return true;
}

bool VideoRecorder::write_video(AVPacket* packet) {
  std::string why;
  if (file_.write(video_stream_, packet, &why)) return true;
  fail(why);
  return false;
}

bool VideoRecorder::write_audio(AVPacket* packet) {
  std::string why;
  if (file_.write(audio_stream_, packet, &why)) return true;
  fail(why);
  return false;
}

void VideoRecorder::draw(const Shown& shown, uint8_t* frame, int stride) {
  // Rendered at its own size first, then fitted to the frame, whose size stays fixed after
  // begin().
  pc::render_video(shown.video, {}, picture_);
  scaler_.draw(picture_, frame, stride, geometry_.width, geometry_.height);
}

// The waiting picture lasts until until_us; it is encoded now that its length is known.
void VideoRecorder::emit_lossless(uint64_t until_us) {
  if (!have_pending_ || !error_.empty()) return;
  const uint64_t until_ms = rounded_ms(until_us - settings_.from_us);
  // An equal generation means the same picture, so drawing is skipped and the encoder only
  // repeats. encoded_any_ covers the first picture, whose generation may happen to equal the
  // initial 0.
  const bool repeat = encoded_any_ && pending_.generation == encoded_generation_;
  if (!repeat) draw(pending_, lossless_->picture(), lossless_->stride());
  const bool key =
      repeat ? lossless_->encode_repeat(access_unit_) : lossless_->encode(access_unit_);
  encoded_any_ = true;
  encoded_generation_ = pending_.generation;
  have_pending_ = false;
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr || av_new_packet(packet, static_cast<int>(access_unit_.size())) < 0) {
    // av_packet_free accepts a null packet, so one branch serves both failures.
    av_packet_free(&packet);
    fail(path_ + ": no memory for a picture");
    return;
  }
  std::memcpy(packet->data, access_unit_.data(), access_unit_.size());
  // Milliseconds from the span's start. Both stamps are equal because pictures are stored in the
  // order they are shown.
  packet->pts = packet->dts = static_cast<int64_t>(pending_ms_);
  // At least 1, since the span's end can round to the picture's own millisecond: a picture at 33
  // ms with the end at 33400 us lasts 1 ms.
  packet->duration = static_cast<int64_t>(until_ms > pending_ms_ ? until_ms - pending_ms_ : 1);
  if (key) packet->flags |= AV_PKT_FLAG_KEY;
  write_video(packet);
  av_packet_free(&packet);
  ++pictures_;
}

// Every picture due before until_us shows what the display shows at its time.
void VideoRecorder::emit_shared(uint64_t until_us) {
  // Strictly before, so a picture due exactly at a refresh is left for the new state. With the
  // span starting at 0, a refresh at 20000 us sends pictures 0 and 1 with the old state; number 2,
  // due at 33333 us, waits.
  while (error_.empty() && picture_time_us(next_picture_) < until_us) {
    // While the generation stays the same, the frame already drawn is sent again.
    if (!frame_drawn_ || shown_.generation != frame_generation_) {
      draw(shown_, frame_.data(), geometry_.width * 3);
      frame_generation_ = shown_.generation;
      frame_drawn_ = true;
    }
    std::string why;
    const bool sent = video_.add(
        frame_.data(), geometry_.width * 3, static_cast<int64_t>(next_picture_),
        [this](AVPacket* packet) { return write_video(packet); }, &why);
    if (!sent) fail(path_ + ": " + why);
    ++next_picture_;
    ++pictures_;
  }
}

void VideoRecorder::refresh(const pc::VideoState& video, uint64_t generation, uint64_t t_us) {
  // The span's end is exclusive: a refresh exactly at to_us is dropped.
  if (!error_.empty() || t_us >= settings_.to_us || !opened_) return;
  if (t_us < settings_.from_us) {
    // Before the span only the latest picture matters, as the one on the display when the span
    // opens.
    if (!have_shown_ || generation != shown_.generation) start(video, generation);
    return;
  }
  if (!have_shown_) start(video, generation);
  if (!begun_ && !begin(video)) return;
  if (lossless()) {
    // The span opens at 0 ms with the picture already on the display. A refresh 400 us in rounds
    // to 0 and replaces it; one 600 us in rounds to 1 and gives it a duration of 1 ms.
    if (!have_pending_ && !encoded_any_) {
      pending_ = shown_;
      pending_ms_ = 0;
      have_pending_ = true;
    }
    const uint64_t ms = rounded_ms(t_us - settings_.from_us);
    // A refresh in the same millisecond as the picture before replaces it (the container cannot
    // hold two pictures at one time); only the span's first moment can see that.
    if (have_pending_ && ms > pending_ms_) emit_lossless(t_us);
    pending_ = {video, generation, t_us};
    pending_ms_ = ms;
    have_pending_ = true;
  } else {
    emit_shared(t_us);
  }
  // Updated last, because both paths above need the picture that was showing before this refresh.
  shown_ = {video, generation, t_us};
}

void VideoRecorder::add_audio(const int16_t* samples, size_t count) {
  if (!error_.empty() || count == 0) return;
  if (!begun_) {
    // Sound can come before a refresh has opened the encoders; begin() then feeds it in, in order.
    audio_waiting_.insert(audio_waiting_.end(), samples, samples + count);
    return;
  }
  std::string why;
  const bool sent = audio_.add(
      samples, count, [this](AVPacket* packet) { return write_audio(packet); }, &why);
  if (!sent) fail(path_ + ": " + why);
}

bool VideoRecorder::finish(uint64_t end_us, std::string* error) {
  auto done = [&](bool ok) {
    if (!ok && error != nullptr) *error = error_;
    return ok;
  };
  if (!opened_) return done(false);
  const uint64_t end = span_end(end_us);
  if (error_.empty() && !begun_) {
    if (end <= settings_.from_us) {
      fail(path_ + ": nothing to record: the run ended at " + pc::format_ms(end_us) +
           " ms, before the recording's start at " + pc::format_ms(settings_.from_us) + " ms");
      return done(false);
    }
    // The run reached the span but no refresh fell in it, so the frame is sized from the picture
    // still showing. A failure sets error_, which the steps below check.
    begin(shown_.video);
  }
  if (lossless()) {
    if (!have_pending_ && !encoded_any_) {
      pending_ = shown_;
      pending_ms_ = 0;
      have_pending_ = true;
    }
    // No refresh follows the last picture, so the span's end gives its duration.
    emit_lossless(end);
  } else {
    emit_shared(end);
    std::string why;
    if (error_.empty() &&
        !video_.finish([this](AVPacket* packet) { return write_video(packet); }, &why))
      fail(path_ + ": " + why);
  }
  std::string why;
  // Packets an encoder still holds have to be written before the file is finished.
  if (error_.empty() &&
      !audio_.finish([this](AVPacket* packet) { return write_audio(packet); }, &why))
    fail(path_ + ": " + why);
  if (error_.empty() && !file_.finish(&why)) fail(why);
  return done(error_.empty());
}

}  // namespace record
