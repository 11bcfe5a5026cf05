// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/media_encoders.cpp: encoder settings, sample and pixel conversion, and the
// send/receive loop of libavcodec.
#include "platform/capture/media_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

#include "platform/capture/media_file.h"

namespace record {
namespace {

// Returns false in every case, so a caller can report and leave in one return statement. The text
// ends with libav's own wording for the code, and a null error drops it.
bool failed(const std::string& what, int code, std::string* error) {
  if (error != nullptr) *error = what + " (" + av_error_text(code) + ")";
  return false;
}

// Sends one frame (nullptr: the end) and hands on every packet that comes back.
bool encode_frame(AVCodecContext* context, AVFrame* frame, AVPacket* packet, const PacketSink& sink,
                  std::string* error) {
  // A null frame switches the encoder to draining; after that it takes no further frames.
  int status = avcodec_send_frame(context, frame);
  if (status < 0) return failed("the encoder refused a frame", status, error);
  for (;;) {
    status = avcodec_receive_packet(context, packet);
    // EAGAIN means the encoder wants more input, EOF that draining is complete; both end the
    // exchange normally. Reading until one of them appears also leaves room for the next frame to
    // be sent.
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return failed("the encoder failed", status, error);
    const bool taken = sink(packet);
    // Released before the result is looked at, so a refusal does not keep the data. The same
    // packet is filled again on the next turn, so the sink cannot rely on its contents after
    // returning.
    av_packet_unref(packet);
    if (!taken) return failed("the file refused a packet", AVERROR(EIO), error);
  }
}

}  // namespace

// open() returns on failure without undoing its earlier steps; what it had allocated by then is
// released here.
AudioEncoder::~AudioEncoder() {
  avcodec_free_context(&context_);
  swr_free(&resampler_);
  if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

// Settings go into the context before avcodec_open2, which fixes the frame size. The converter and
// the FIFO come after it, because both depend on what the opened encoder uses.
bool AudioEncoder::open(Codec codec, int rate_hz, std::string* error) {
  const AVCodec* found = codec == Codec::Flac  ? avcodec_find_encoder(AV_CODEC_ID_FLAC)
                         : codec == Codec::Aac ? avcodec_find_encoder_by_name("aac")
                                               : avcodec_find_encoder_by_name("libopus");
  if (found == nullptr) return failed("no audio encoder", AVERROR_ENCODER_NOT_FOUND, error);
  context_ = avcodec_alloc_context3(found);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr)
    return failed("no memory for the audio encoder", AVERROR(ENOMEM), error);
  // Opus runs at 48000 Hz whatever the input, so 44100 Hz sound passes through the resampler
  // below.
  context_->sample_rate = codec == Codec::Opus ? 48000 : rate_hz;
  // FFmpeg's AAC encoder takes planar float. With a single channel, planar and packed samples have
  // the same layout, so one plane pointer serves every format here.
  context_->sample_fmt = codec == Codec::Aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&context_->ch_layout, 1);
  // One tick is one sample: at 48000 Hz, a pts of 48000 is one second.
  context_->time_base = {1, context_->sample_rate};
  // The global header flag puts the codec's setup data in extradata, for the container to store,
  // and has to be set before opening.
  context_->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
  context_->thread_count = 1;
  if (codec != Codec::Flac) context_->bit_rate = 128000;
  int status = avcodec_open2(context_, found, nullptr);
  if (status < 0) return failed("the audio encoder cannot start", status, error);

  // AAC always needs the converter for its sample format, Opus only when the input is not at 48000
  // Hz; FLAC normally takes the samples as they are.
  if (context_->sample_rate != rate_hz || context_->sample_fmt != AV_SAMPLE_FMT_S16) {
    AVChannelLayout mono{};
    av_channel_layout_default(&mono, 1);
    status = swr_alloc_set_opts2(&resampler_, &mono, context_->sample_fmt, context_->sample_rate,
                                 &mono, AV_SAMPLE_FMT_S16, rate_hz, 0, nullptr);
    if (status < 0 || (status = swr_init(resampler_)) < 0)
      return failed("the sound cannot be converted", status, error);
  }
  // A frame size of 0 means that the encoder accepts any length. drain_fifo() repeats this
  // fallback, and the two should stay equal.
  const int frame_size = context_->frame_size > 0 ? context_->frame_size : 4096;
  fifo_ = av_audio_fifo_alloc(context_->sample_fmt, 1, 2 * frame_size);
  if (fifo_ == nullptr) return failed("no memory for the sound", AVERROR(ENOMEM), error);
  return true;
}

bool AudioEncoder::send(AVFrame* frame, const PacketSink& sink, std::string* error) {
  return encode_frame(context_, frame, packet_, sink, error);
}

// Cuts the buffered sound into encoder frames. With a frame size of 1024 and 2500 samples waiting,
// two frames go out and 452 samples stay for later, unless all is set, which sends them too.
bool AudioEncoder::drain_fifo(bool all, const PacketSink& sink, std::string* error) {
  const int frame_size = context_->frame_size > 0 ? context_->frame_size : 4096;
  const bool small_last = (context_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
  while (av_audio_fifo_size(fifo_) >= frame_size || (all && av_audio_fifo_size(fifo_) > 0)) {
    const int available = std::min(frame_size, av_audio_fifo_size(fifo_));
    // An encoder that cannot take a short last frame gets a full one: 452 samples left of 1024
    // make count 1024, with 572 of silence at the end.
    const int count = available < frame_size && !small_last ? frame_size : available;
    // The encoder may still hold the previous buffer, so each frame gets a new one. Unreferencing
    // also resets the fields, which is why they are all set again.
    av_frame_unref(frame_);
    frame_->format = context_->sample_fmt;
    frame_->sample_rate = context_->sample_rate;
    frame_->nb_samples = count;
    av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
    int status = av_frame_get_buffer(frame_, 0);
    if (status < 0) return failed("no memory for the sound", status, error);
    // Silence covers the whole frame first and the read then overwrites its start; the other order
    // would erase the sound.
    if (count > available) {
      av_samples_set_silence(frame_->extended_data, 0, count, 1, context_->sample_fmt);
    }
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->extended_data), available) !=
        available)
      return failed("the sound buffer failed", AVERROR(EIO), error);
    // Timestamps come from the samples sent, padding included, not from a clock, so consecutive
    // frames join without gaps.
    frame_->pts = next_pts_;
    next_pts_ += count;
    if (!send(frame_, sink, error)) return false;
  }
  return true;
}

bool AudioEncoder::add(const int16_t* samples, size_t count, const PacketSink& sink,
                       std::string* error) {
  while (count > 0) {
    // Pieces of at most 65536 samples keep the count within an int and bound the conversion
    // buffer: 150000 samples go as 65536, 65536 and 18928.
    const int n = static_cast<int>(std::min<size_t>(count, 1 << 16));
    int status = 0;
    if (resampler_ == nullptr) {
      void* planes[1] = {const_cast<int16_t*>(samples)};
      status = av_audio_fifo_write(fifo_, planes, n);
    } else {
      // An upper bound that includes samples the resampler still holds from earlier calls. The
      // number really made can be lower, so only that many enter the FIFO.
      const int room = swr_get_out_samples(resampler_, n);
      converted_.resize(static_cast<size_t>(room) * av_get_bytes_per_sample(context_->sample_fmt));
      uint8_t* out[1] = {converted_.data()};
      const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
      const int made = swr_convert(resampler_, out, room, in, n);
      if (made < 0) return failed("the sound cannot be converted", made, error);
      void* planes[1] = {converted_.data()};
      status = av_audio_fifo_write(fifo_, planes, made);
    }
    // On success status is the number of samples written, so only a negative value is an error.
    if (status < 0) return failed("no memory for the sound", status, error);
    if (!drain_fifo(false, sink, error)) return false;
    samples += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Empties the stages in the order the sound passes them: resampler, FIFO, encoder. Nothing can be
// added afterwards, since the encoder has been told of the end.
bool AudioEncoder::finish(const PacketSink& sink, std::string* error) {
  if (resampler_ != nullptr) {
    const int room = swr_get_out_samples(resampler_, 0);
    if (room > 0) {
      converted_.resize(static_cast<size_t>(room) * av_get_bytes_per_sample(context_->sample_fmt));
      uint8_t* out[1] = {converted_.data()};
      // Null input makes the resampler give up the samples its filter was holding back.
      const int made = swr_convert(resampler_, out, room, nullptr, 0);
      if (made > 0) {
        void* planes[1] = {converted_.data()};
        if (av_audio_fifo_write(fifo_, planes, made) < 0)
          return failed("no memory for the sound", AVERROR(ENOMEM), error);
      }
    }
  }
  return drain_fifo(true, sink, error) && send(nullptr, sink, error);
}

VideoEncoder::~VideoEncoder() {
  avcodec_free_context(&context_);
  sws_freeContext(converter_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

// Sets up the encoder, the RGB to YUV converter and one frame that add() refills for every
// picture.
bool VideoEncoder::open(Codec codec, int width, int height, int sar_num, int sar_den,
                        int frame_rate, std::string* error) {
  const AVCodec* found =
      avcodec_find_encoder_by_name(codec == Codec::H264 ? "libx264" : "libvpx-vp9");
  if (found == nullptr) return failed("no video encoder", AVERROR_ENCODER_NOT_FOUND, error);
  context_ = avcodec_alloc_context3(found);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr)
    return failed("no memory for the video encoder", AVERROR(ENOMEM), error);
  context_->width = width;
  context_->height = height;
  context_->sample_aspect_ratio = {sar_num, sar_den};
  context_->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one picture period: at 60 pictures a second, a pts of 90 is 1.5 seconds.
  context_->time_base = {1, frame_rate};
  context_->framerate = {frame_rate, 1};
  // Key pictures at most five seconds apart, 300 pictures at 60 a second, which limits how far a
  // player must decode after seeking.
  context_->gop_size = 5 * frame_rate;
  context_->thread_count = kEncoderThreads;
  context_->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
  // These four fields only describe the samples to the decoder; the converter set up below has to
  // produce the same matrix and range, or colours shift.
  context_->color_range = AVCOL_RANGE_MPEG;
  context_->colorspace = AVCOL_SPC_BT709;
  context_->color_primaries = AVCOL_PRI_BT709;
  context_->color_trc = AVCOL_TRC_BT709;
  AVDictionary* options = nullptr;
  if (codec == Codec::H264) {
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "tune", "animation", 0);
    av_dict_set(&options, "crf", "14", 0);
  } else {
    // With libvpx, a zero bit rate lets crf alone govern the quality; otherwise the rate would act
    // as a ceiling.
    context_->bit_rate = 0;
    av_dict_set(&options, "crf", "24", 0);
    // The quality deadline at its fastest setting: the real-time one makes files four times
    // the size for the same pictures.
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "5", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    // A base 2 logarithm: up to four tile columns, fewer where the picture is too narrow for them.
    av_dict_set(&options, "tile-columns", "2", 0);
  }
  int status = avcodec_open2(context_, found, &options);
  // avcodec_open2 leaves the options it did not recognise in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&options);
  if (status < 0) return failed("the video encoder cannot start", status, error);

  converter_ =
      sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                     SWS_AREA | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (converter_ == nullptr)
    return failed("the pictures cannot be converted", AVERROR(EINVAL), error);
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // Full-range RGB in, limited-range BT.709 out: white at 255 becomes luma 235. Brightness 0 and 1
  // << 16, which is 1.0 in 16.16 fixed point, for contrast and saturation leave the picture
  // unadjusted.
  sws_setColorspaceDetails(converter_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = width;
  frame_->height = height;
  // The buffer size follows from the format, width and height, so those must be set first.
  status = av_frame_get_buffer(frame_, 0);
  if (status < 0) return failed("no memory for the pictures", status, error);
  return true;
}

bool VideoEncoder::send(AVFrame* frame, const PacketSink& sink, std::string* error) {
  return encode_frame(context_, frame, packet_, sink, error);
}

bool VideoEncoder::add(const uint8_t* rgb, int stride, int64_t pts, const PacketSink& sink,
                       std::string* error) {
  // The encoder can keep references to earlier pictures while it looks ahead. This gives the frame
  // a buffer of its own in that case, so the conversion does not overwrite a picture still
  // waiting.
  int status = av_frame_make_writable(frame_);
  if (status < 0) return failed("no memory for the pictures", status, error);
  const uint8_t* in[1] = {rgb};
  const int in_stride[1] = {stride};
  sws_scale(converter_, in, in_stride, 0, context_->height, frame_->data, frame_->linesize);
  // Counted in units of 1 / frame_rate; the caller must pass increasing values.
  frame_->pts = pts;
  return send(frame_, sink, error);
}

// Brings out the pictures the encoder was still holding back; without it the end of the recording
// would be lost.
bool VideoEncoder::finish(const PacketSink& sink, std::string* error) {
  return send(nullptr, sink, error);
}

}  // namespace record
