// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/h264_lossless.h: a lossless H.264 stream (High 4:4:4 Predictive, RGB planes,
// transform bypass at QP 0) written for pictures that move in known steps.
//
// Every macroblock is a copy of the picture before at a whole-pixel displacement (skipped, or
// one motion vector for it or one for each half, and no residual), or an intra prediction from its
// neighbours that is exact as it stands (a flat block, or one that repeats the row above or the
// column on its left), or its 768 samples as they are (I_PCM): exact by construction, and found by
// trying a few likely displacements and predictions instead of searching. The pictures of a text
// screen mostly stand still or scroll by a cell, so nearly every block is a copy; a general encoder
// spends its time on the search and the residual coding that such pictures never need (libx264 at
// QP 0 managed a third of the speed that a capture must have).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/capture/h264_bits.h"

namespace record {

class LosslessH264 {
 public:
  // A picture of width x height shown with pixels of sar_num:sar_den, at most max_rate_hz pictures
  // a second (for the level the stream declares).
  LosslessH264(int width, int height, int sar_num, int sar_den, double max_rate_hz);

  int width() const { return width_; }
  int height() const { return height_; }
  // The next picture goes here before encode(): packed RGB, `stride()` bytes a row, width x height
  // (the rows and columns beyond, up to whole macroblocks, stay black).
  uint8_t* picture() { return current_.data(); }
  int stride() const { return coded_width_ * 3; }

  // Displacements (in pixels, right and down positive) worth trying for every block, beside the
  // neighbours' own: a cell's width or height at the picture's scale, for instance.
  void set_search_vectors(std::vector<std::pair<int, int>> vectors);
  // A key picture at least this often (counted in pictures); 0: only the first.
  void set_key_interval(int pictures) { key_interval_ = pictures; }

  // Encodes the picture as one access unit of length-prefixed NAL units; true for a key picture.
  bool encode(std::vector<uint8_t>& access_unit);
  // The picture before once more, without drawing it (a few bytes, unless a key picture is due).
  bool encode_repeat(std::vector<uint8_t>& access_unit);

  // The decoder configuration record (avcC) that a container stores beside the stream.
  std::vector<uint8_t> configuration() const;

 private:
  struct Mv {
    int x = 0;  // quarter samples
    int y = 0;
    bool operator==(const Mv&) const = default;
  };
  struct Neighbour {
    bool available = false;
    int ref = -1;  // 0: predicted from the reference, -1: intra or outside
    Mv mv;
  };

  // A neighbouring block's motion: its upper half's (rows 0-7) or its lower half's.
  Neighbour neighbour(int mbx, int mby, bool lower = false) const;
  Mv predicted_mv(int mbx, int mby) const;
  // The prediction for one half of a block coded as two 16x8 halves (the upper's motion
  // given, for the lower's).
  Mv predicted_half_mv(int mbx, int mby, bool lower, Mv upper) const;
  Mv skip_mv(int mbx, int mby) const;
  bool matches(int mbx, int mby, Mv mv) const;
  bool half_matches(int mbx, int mby, bool lower, Mv mv) const;
  // An Intra_16x16 prediction (0 vertical, 1 horizontal, 2 DC) that gives the block exactly, or
  // -1; and the block so coded, with no residual.
  int exact_intra_mode(int mbx, int mby) const;
  void write_intra(int mbx, int mby, int mode, bool in_p_slice);
  void write_pcm(int mbx, int mby);
  void write_slice_header(bool idr);
  void encode_key();
  void encode_predicted();
  bool key_due() const;
  void close_access_unit(bool key, std::vector<uint8_t>& access_unit);

  int width_ = 0;
  int height_ = 0;
  int coded_width_ = 0;  // whole macroblocks
  int coded_height_ = 0;
  int mbs_wide_ = 0;
  int mbs_high_ = 0;
  std::vector<uint8_t> sps_;
  std::vector<uint8_t> pps_;
  std::vector<uint8_t> current_;
  std::vector<uint8_t> reference_;
  std::vector<int8_t> ref_;         // per macroblock of the picture being coded
  std::vector<uint8_t> pcm_block_;  // 1 where the block is I_PCM (16 coefficients a 4x4 block)
  std::vector<Mv> mv_;              // per block, its upper half's motion (the whole block's if one)
  std::vector<Mv> mv_lower_;        // and its lower half's
  std::vector<Mv> previous_mv_;     // of the picture before, a good guess for the same block
  std::vector<Mv> search_;
  std::vector<uint8_t> pcm_;
  BitWriter bits_;
  int frame_num_ = 0;
  int idr_id_ = 0;
  int pictures_ = 0;
  int since_key_ = 0;
  int key_interval_ = 0;
};

}  // namespace record
