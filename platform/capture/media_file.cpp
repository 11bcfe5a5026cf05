// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/media_file.cpp: the muxer on a temporary file, bit-exact (no library version,
// no random or dated identifiers), MP4 with its index in front for streaming.
#include "platform/capture/media_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace record {

std::string av_error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

MediaFile::MediaFile() = default;

MediaFile::~MediaFile() {
  if (format_ != nullptr) {
    avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

bool MediaFile::fail(const std::string& what, int code, std::string* error) {
  if (error != nullptr) *error = output_.path() + ": " + what + " (" + av_error_text(code) + ")";
  return false;
}

bool MediaFile::open(const std::string& path, Container container, std::string* error) {
  // The encoders' reports of their settings and statistics are no concern of a capture's user;
  // faults come back as statuses and are told in a line of our own.
  av_log_set_level(AV_LOG_ERROR);
  if (!output_.open(path, error)) return false;
  container_ = container;
  const char* name = container == Container::Matroska ? "matroska"
                     : container == Container::Mp4    ? "mp4"
                                                      : "webm";
  const int status =
      avformat_alloc_output_context2(&format_, nullptr, name, output_.temp_path().c_str());
  if (status < 0 || format_ == nullptr) return fail("no muxer", status, error);
  format_->flags |= AVFMT_FLAG_BITEXACT;
  // The muxer writes (and, for MP4's index in front, reads back) the temporary file by name.
  const int opened = avio_open(&format_->pb, output_.temp_path().c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) return fail("cannot be written", opened, error);
  return true;
}

int MediaFile::add_stream(const AVCodecContext& encoder) {
  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (stream == nullptr) return -1;
  avcodec_parameters_from_context(stream->codecpar, &encoder);
  stream->time_base = encoder.time_base;
  if (encoder.codec_type == AVMEDIA_TYPE_VIDEO)
    stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
  time_bases_.emplace_back(encoder.time_base.num, encoder.time_base.den);
  return stream->index;
}

int MediaFile::add_h264_stream(int width, int height, int sar_num, int sar_den,
                               const std::vector<uint8_t>& configuration, int time_base_den) {
  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (stream == nullptr) return -1;
  AVCodecParameters* par = stream->codecpar;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = AV_CODEC_ID_H264;
  par->width = width;
  par->height = height;
  par->format = AV_PIX_FMT_GBRP;
  par->profile = FF_PROFILE_H264_HIGH_444_PREDICTIVE;
  par->color_range = AVCOL_RANGE_JPEG;
  par->color_space = AVCOL_SPC_RGB;
  par->color_primaries = AVCOL_PRI_BT709;
  par->color_trc = AVCOL_TRC_IEC61966_2_1;
  par->sample_aspect_ratio = {sar_num, sar_den};
  par->extradata =
      static_cast<uint8_t*>(av_mallocz(configuration.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (par->extradata == nullptr) return -1;
  std::memcpy(par->extradata, configuration.data(), configuration.size());
  par->extradata_size = static_cast<int>(configuration.size());
  stream->sample_aspect_ratio = {sar_num, sar_den};
  stream->time_base = {1, time_base_den};
  time_bases_.emplace_back(1, time_base_den);
  return stream->index;
}

bool MediaFile::start(std::string* error) {
  AVDictionary* options = nullptr;
  if (std::strcmp(format_->oformat->name, "mp4") == 0)
    av_dict_set(&options, "movflags", "+faststart", 0);
  const int status = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (status < 0) return fail("cannot start the file", status, error);
  started_ = true;
  return true;
}

bool MediaFile::write(int index, AVPacket* packet, std::string* error) {
  const auto [num, den] = time_bases_[static_cast<size_t>(index)];
  packet->stream_index = index;
  av_packet_rescale_ts(packet, AVRational{num, den}, format_->streams[index]->time_base);
  const int status = av_interleaved_write_frame(format_, packet);
  if (status < 0) return fail("cannot be written", status, error);
  return true;
}

bool MediaFile::finish(std::string* error) {
  if (!started_) return fail("nothing was started", AVERROR(EINVAL), error);
  int status = av_write_trailer(format_);
  if (status < 0) return fail("cannot be completed", status, error);
  if (format_->pb->error < 0) return fail("cannot be written", format_->pb->error, error);
  status = avio_closep(&format_->pb);
  if (status < 0) return fail("cannot be written", status, error);
  if (container_ == Container::WebM && !mend_webm_display_size(error)) return false;
  return output_.commit(error);
}

// WebM states the display size in whole pixels, and the muxer writes the picture's height and
// its width times the pixel shape, rounded: 720x400 at 4:3 becomes 533x400. Four and three times
// the height say 4:3 exactly, in the same two bytes each, so they are written over it.
bool MediaFile::mend_webm_display_size(std::string* error) {
  const AVStream* stream = nullptr;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
      stream = format_->streams[i];
  }
  if (stream == nullptr || stream->sample_aspect_ratio.num == 0) return true;
  const AVCodecParameters* par = stream->codecpar;
  const int64_t shown_width =
      av_rescale(par->width, stream->sample_aspect_ratio.num, stream->sample_aspect_ratio.den);
  const int64_t h = par->height;
  // Exactly 4:3 already, or not 4:3 at all, or out of two bytes: nothing to mend.
  if (shown_width * 3 == h * 4 || std::llabs(shown_width * 3 - h * 4) > 3 || h * 4 > 0xFFFF ||
      shown_width < 256 || h < 256)
    return true;
  uint8_t head[8192];
  const ssize_t got = pread(output_.fd(), head, sizeof head, 0);
  if (got < 0) return fail("cannot be read back", AVERROR(errno), error);
  const uint8_t want[10] = {
      0x54, 0xB0, 0x82, static_cast<uint8_t>(shown_width >> 8), static_cast<uint8_t>(shown_width),
      0x54, 0xBA, 0x82, static_cast<uint8_t>(h >> 8),           static_cast<uint8_t>(h)};
  for (ssize_t at = 0; at + 10 <= got; ++at) {
    if (std::memcmp(head + at, want, sizeof want) != 0) continue;
    const uint8_t mended[10] = {
        0x54, 0xB0, 0x82, static_cast<uint8_t>((4 * h) >> 8), static_cast<uint8_t>(4 * h),
        0x54, 0xBA, 0x82, static_cast<uint8_t>((3 * h) >> 8), static_cast<uint8_t>(3 * h)};
    if (pwrite(output_.fd(), mended, sizeof mended, at) != static_cast<ssize_t>(sizeof mended))
      return fail("cannot be written", AVERROR(errno), error);
    return true;
  }
  return true;
}

}  // namespace record
