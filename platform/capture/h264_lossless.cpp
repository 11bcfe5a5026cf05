// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/h264_lossless.cpp: parameter sets, slice headers, the block decisions and the
// motion vector prediction that the decoder repeats.
#include "platform/capture/h264_lossless.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace record {
namespace {

constexpr int kMb = 16;
constexpr int kProfileHigh444 = 244;
constexpr int kLog2MaxFrameNum = 4;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr int kNalIdr = 5;
constexpr int kNalSlice = 1;
constexpr int kSliceP = 5;  // + 5: every slice of the picture has this type
constexpr int kSliceI = 7;
constexpr int kMbTypeIPcm = 25;       // in an I slice
constexpr int kMbTypePIPcm = 5 + 25;  // in a P slice, after the five inter types
constexpr int kMbTypeP16x16 = 0;
constexpr int kMbTypeP16x8 = 1;       // two halves, upper and lower, a motion each
constexpr int kMbTypeI16x16 = 1;      // + prediction mode, for no coded residual but the DC block
constexpr int kPcmCoefficients = 16;  // an I_PCM neighbour counts as full, for the VLC tables

// coeff_token for a 4x4 block with no coefficient, by the neighbours' count nC (the VLC table
// that nC picks, its code for TotalCoeff 0 and TrailingOnes 0).
void put_no_coefficients(BitWriter& b, int nc) {
  if (nc < 2) {
    b.put(1, 1);
  } else if (nc < 4) {
    b.put(3, 2);
  } else if (nc < 8) {
    b.put(15, 4);
  } else {
    b.put(3, 6);
  }
}

// The smallest level whose frame size and macroblock rate hold the stream.
int level_for(int macroblocks, double rate_hz) {
  struct Level {
    int idc;
    int max_frame_mbs;
    double max_mbs_per_s;
  };
  static constexpr Level kLevels[] = {
      {30, 1620, 40500},     {31, 3600, 108000},    {32, 5120, 216000},  {40, 8192, 245760},
      {42, 8704, 522240},    {50, 22080, 589824},   {51, 36864, 983040}, {52, 36864, 2073600},
      {60, 139264, 4177920}, {62, 139264, 16711680}};
  for (const Level& level : kLevels) {
    if (macroblocks <= level.max_frame_mbs && macroblocks * rate_hz <= level.max_mbs_per_s)
      return level.idc;
  }
  return 62;
}

int median(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

}  // namespace

LosslessH264::LosslessH264(int width, int height, int sar_num, int sar_den, double max_rate_hz)
    : width_(width), height_(height) {
  mbs_wide_ = (width + kMb - 1) / kMb;
  mbs_high_ = (height + kMb - 1) / kMb;
  coded_width_ = mbs_wide_ * kMb;
  coded_height_ = mbs_high_ * kMb;
  const size_t bytes = static_cast<size_t>(coded_width_) * coded_height_ * 3;
  current_.assign(bytes, 0);
  reference_.assign(bytes, 0);
  const size_t mbs = static_cast<size_t>(mbs_wide_) * mbs_high_;
  ref_.assign(mbs, -1);
  pcm_block_.assign(mbs, 0);
  mv_.assign(mbs, Mv{});
  mv_lower_.assign(mbs, Mv{});
  previous_mv_.assign(mbs, Mv{});
  pcm_.resize(kMb * kMb * 3);

  BitWriter& b = bits_;
  b.clear();
  b.put(kProfileHigh444, 8);
  b.put(0, 8);  // constraint flags
  b.put(static_cast<uint32_t>(level_for(static_cast<int>(mbs), max_rate_hz)), 8);
  b.put_ue(0);  // seq_parameter_set_id
  b.put_ue(3);  // chroma_format_idc: 4:4:4
  b.put(0, 1);  // separate_colour_plane_flag
  b.put_ue(0);  // bit_depth_luma_minus8
  b.put_ue(0);  // bit_depth_chroma_minus8
  b.put(1, 1);  // qpprime_y_zero_transform_bypass_flag: QP 0 is lossless
  b.put(0, 1);  // seq_scaling_matrix_present_flag
  b.put_ue(kLog2MaxFrameNum - 4);
  b.put_ue(2);  // pic_order_cnt_type: output order is decoding order
  b.put_ue(1);  // max_num_ref_frames
  b.put(0, 1);  // gaps_in_frame_num_value_allowed_flag
  b.put_ue(static_cast<uint32_t>(mbs_wide_ - 1));
  b.put_ue(static_cast<uint32_t>(mbs_high_ - 1));
  b.put(1, 1);  // frame_mbs_only_flag
  b.put(1, 1);  // direct_8x8_inference_flag
  const bool crop = coded_width_ != width_ || coded_height_ != height_;
  b.put(crop ? 1 : 0, 1);
  if (crop) {  // in samples: 4:4:4 frames crop one sample a unit
    b.put_ue(0);
    b.put_ue(static_cast<uint32_t>(coded_width_ - width_));
    b.put_ue(0);
    b.put_ue(static_cast<uint32_t>(coded_height_ - height_));
  }
  b.put(1, 1);    // vui_parameters_present_flag
  b.put(1, 1);    // aspect_ratio_info_present_flag
  b.put(255, 8);  // Extended_SAR
  b.put(static_cast<uint32_t>(sar_num), 16);
  b.put(static_cast<uint32_t>(sar_den), 16);
  b.put(0, 1);   // overscan_info_present_flag
  b.put(1, 1);   // video_signal_type_present_flag
  b.put(5, 3);   // video_format: unspecified
  b.put(1, 1);   // video_full_range_flag
  b.put(1, 1);   // colour_description_present_flag
  b.put(1, 8);   // colour_primaries: BT.709 (sRGB's)
  b.put(13, 8);  // transfer_characteristics: sRGB
  b.put(0, 8);   // matrix_coefficients: identity, the planes are G, B, R
  b.put(0, 1);   // chroma_loc_info_present_flag
  b.put(0, 1);   // timing_info_present_flag: the container times the pictures
  b.put(0, 1);   // nal_hrd_parameters_present_flag
  b.put(0, 1);   // vcl_hrd_parameters_present_flag
  b.put(0, 1);   // pic_struct_present_flag
  b.put(1, 1);   // bitstream_restriction_flag
  b.put(1, 1);   // motion_vectors_over_pic_boundaries_flag
  b.put_ue(0);   // max_bytes_per_pic_denom
  b.put_ue(0);   // max_bits_per_mb_denom
  b.put_ue(15);  // log2_max_mv_length_horizontal
  b.put_ue(15);  // log2_max_mv_length_vertical
  b.put_ue(0);   // max_num_reorder_frames: each picture is shown as soon as it is decoded
  b.put_ue(1);   // max_dec_frame_buffering
  b.finish();
  sps_ = b.bytes();

  b.clear();
  b.put_ue(0);    // pic_parameter_set_id
  b.put_ue(0);    // seq_parameter_set_id
  b.put(0, 1);    // entropy_coding_mode_flag: CAVLC
  b.put(0, 1);    // bottom_field_pic_order_in_frame_present_flag
  b.put_ue(0);    // num_slice_groups_minus1
  b.put_ue(0);    // num_ref_idx_l0_default_active_minus1
  b.put_ue(0);    // num_ref_idx_l1_default_active_minus1
  b.put(0, 1);    // weighted_pred_flag
  b.put(0, 2);    // weighted_bipred_idc
  b.put_se(-26);  // pic_init_qp_minus26: QP 0
  b.put_se(0);    // pic_init_qs_minus26
  b.put_se(0);    // chroma_qp_index_offset
  b.put(1, 1);    // deblocking_filter_control_present_flag
  b.put(0, 1);    // constrained_intra_pred_flag
  b.put(0, 1);    // redundant_pic_cnt_present_flag
  b.finish();
  pps_ = b.bytes();
}

void LosslessH264::set_search_vectors(std::vector<std::pair<int, int>> vectors) {
  search_.clear();
  for (const auto& [x, y] : vectors) {
    const Mv mv{4 * x, 4 * y};
    if (mv != Mv{} && std::find(search_.begin(), search_.end(), mv) == search_.end())
      search_.push_back(mv);
  }
}

std::vector<uint8_t> LosslessH264::configuration() const {
  std::vector<uint8_t> sps, pps;
  append_nal(sps, 3, kNalSps, sps_);
  append_nal(pps, 3, kNalPps, pps_);
  std::vector<uint8_t> out = {1, sps[5], sps[6], sps[7], 0xFF, 0xE1};
  const auto add = [&](const std::vector<uint8_t>& nal) {
    const size_t size = nal.size() - 4;
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(size));
    out.insert(out.end(), nal.begin() + 4, nal.end());
  };
  add(sps);
  out.push_back(1);
  add(pps);
  // The High profiles' extension: chroma format 3, 8-bit samples, no extended parameter sets.
  out.insert(out.end(), {0xFF, 0xF8, 0xF8, 0x00});
  return out;
}

LosslessH264::Neighbour LosslessH264::neighbour(int mbx, int mby, bool lower) const {
  if (mbx < 0 || mby < 0 || mbx >= mbs_wide_) return {};
  const size_t at = static_cast<size_t>(mby) * mbs_wide_ + mbx;
  if (ref_[at] < 0) return {true, -1, {}};
  return {true, 0, lower ? mv_lower_[at] : mv_[at]};
}

namespace {

// The median prediction from the partitions left (a), above (b) and above right (c, or above
// left where that is missing), with its exceptions for missing and lone partitions.
template <typename Nb, typename MvT>
MvT median_prediction(const Nb& a, Nb b, Nb c) {
  if (!b.available && !c.available && a.available) return a.mv;
  const int matching = (a.ref == 0) + (b.ref == 0) + (c.ref == 0);
  if (matching == 1) return a.ref == 0 ? a.mv : b.ref == 0 ? b.mv : c.mv;
  return {median(a.mv.x, b.mv.x, c.mv.x), median(a.mv.y, b.mv.y, c.mv.y)};
}

}  // namespace

// The partitions next to a block are the left block's upper half and the lower halves of the
// blocks above.
LosslessH264::Mv LosslessH264::predicted_mv(int mbx, int mby) const {
  const Neighbour a = neighbour(mbx - 1, mby);
  const Neighbour b = neighbour(mbx, mby - 1, true);
  Neighbour c = neighbour(mbx + 1, mby - 1, true);
  if (!c.available) c = neighbour(mbx - 1, mby - 1, true);
  return median_prediction<Neighbour, Mv>(a, b, c);
}

// The upper half is predicted from above where the block above moves with the same
// reference, the lower half from the left likewise; otherwise by the median, the lower half's
// above-right partition (in the block to the right, not yet coded) taken from above left.
LosslessH264::Mv LosslessH264::predicted_half_mv(int mbx, int mby, bool lower, Mv upper) const {
  if (!lower) {
    const Neighbour b = neighbour(mbx, mby - 1, true);
    if (b.ref == 0) return b.mv;
    Neighbour c = neighbour(mbx + 1, mby - 1, true);
    if (!c.available) c = neighbour(mbx - 1, mby - 1, true);
    return median_prediction<Neighbour, Mv>(neighbour(mbx - 1, mby), b, c);
  }
  const Neighbour a = neighbour(mbx - 1, mby, true);
  if (a.ref == 0) return a.mv;
  const Neighbour b{true, 0, upper};
  return median_prediction<Neighbour, Mv>(a, b, neighbour(mbx - 1, mby));
}

LosslessH264::Mv LosslessH264::skip_mv(int mbx, int mby) const {
  const Neighbour a = neighbour(mbx - 1, mby);
  const Neighbour b = neighbour(mbx, mby - 1, true);
  if (!a.available || !b.available || (a.ref == 0 && a.mv == Mv{}) || (b.ref == 0 && b.mv == Mv{}))
    return {};
  return predicted_mv(mbx, mby);
}

bool LosslessH264::matches(int mbx, int mby, Mv mv) const {
  return half_matches(mbx, mby, false, mv) && half_matches(mbx, mby, true, mv);
}

bool LosslessH264::half_matches(int mbx, int mby, bool lower, Mv mv) const {
  constexpr int kHalf = kMb / 2;
  if (mv.x % 4 != 0 || mv.y % 4 != 0) return false;
  const int x = mbx * kMb;
  const int y = mby * kMb + (lower ? kHalf : 0);
  const int rx = x + mv.x / 4;
  const int ry = y + mv.y / 4;
  if (rx < 0 || ry < 0 || rx + kMb > coded_width_ || ry + kHalf > coded_height_) return false;
  const size_t stride = static_cast<size_t>(coded_width_) * 3;
  const uint8_t* cur = &current_[y * stride + static_cast<size_t>(x) * 3];
  const uint8_t* ref = &reference_[ry * stride + static_cast<size_t>(rx) * 3];
  for (int row = 0; row < kHalf; ++row) {
    if (std::memcmp(cur + row * stride, ref + row * stride, kMb * 3) != 0) return false;
  }
  return true;
}

int LosslessH264::exact_intra_mode(int mbx, int mby) const {
  const size_t stride = static_cast<size_t>(coded_width_) * 3;
  const uint8_t* block = &current_[mby * kMb * stride + static_cast<size_t>(mbx) * kMb * 3];
  const bool top = mby > 0;
  const bool left = mbx > 0;
  const auto row_is = [&](int y, const uint8_t* like) {  // 16 pixels, all equal to like's
    for (int x = 0; x < kMb; ++x)
      if (std::memcmp(block + y * stride + x * 3, like + x * 3, 3) != 0) return false;
    return true;
  };
  // Vertical: every row repeats the one above the block.
  if (top) {
    bool same = true;
    for (int y = 0; y < kMb && same; ++y) same = row_is(y, block - stride);
    if (same) return 0;
  }
  // Horizontal: every pixel of a row is the one left of the row.
  if (left) {
    bool same = true;
    for (int y = 0; y < kMb && same; ++y) {
      const uint8_t* edge = block + y * stride - 3;
      for (int x = 0; x < kMb && same; ++x)
        same = std::memcmp(block + y * stride + x * 3, edge, 3) == 0;
    }
    if (same) return 1;
  }
  // DC: one colour, the rounded mean of the edges next to the block in each plane.
  uint8_t dc[3];
  for (int c = 0; c < 3; ++c) {
    int sum = 0;
    int count = 0;
    for (int i = 0; i < kMb && top; ++i, ++count)
      sum += block[-static_cast<ptrdiff_t>(stride) + i * 3 + c];
    for (int i = 0; i < kMb && left; ++i, ++count) sum += block[i * stride - 3 + c];
    dc[c] = static_cast<uint8_t>(count == 0 ? 128 : (sum + count / 2) / count);
  }
  for (int y = 0; y < kMb; ++y) {
    for (int x = 0; x < kMb; ++x)
      if (std::memcmp(block + y * stride + x * 3, dc, 3) != 0) return -1;
  }
  return 2;
}

void LosslessH264::write_intra(int mbx, int mby, int mode, bool in_p_slice) {
  bits_.put_ue(static_cast<uint32_t>((in_p_slice ? 5 : 0) + kMbTypeI16x16 + mode));
  bits_.put_se(0);  // mb_qp_delta
  // The DC coefficients of each plane, none: the block is its prediction. The neighbours' counts
  // of coefficients choose the code.
  const bool left = mbx > 0;
  const bool top = mby > 0;
  const size_t at = static_cast<size_t>(mby) * mbs_wide_ + mbx;
  const int na = left && pcm_block_[at - 1] ? kPcmCoefficients : 0;
  const int nb = top && pcm_block_[at - mbs_wide_] ? kPcmCoefficients : 0;
  const int nc = left && top ? (na + nb + 1) >> 1 : left ? na : nb;
  for (int plane = 0; plane < 3; ++plane) put_no_coefficients(bits_, nc);
}

void LosslessH264::write_pcm(int mbx, int mby) {
  bits_.align_with_zeros();
  const size_t stride = static_cast<size_t>(coded_width_) * 3;
  const uint8_t* block = &current_[mby * kMb * stride + static_cast<size_t>(mbx) * kMb * 3];
  // Luma, then Cb, then Cr: with the identity matrix, green, blue and red.
  uint8_t* out = pcm_.data();
  for (const int channel : {1, 2, 0}) {
    for (int row = 0; row < kMb; ++row) {
      const uint8_t* in = block + row * stride + channel;
      for (int col = 0; col < kMb; ++col) *out++ = in[col * 3];
    }
  }
  bits_.put_aligned_bytes(pcm_.data(), pcm_.size());
}

void LosslessH264::write_slice_header(bool idr) {
  BitWriter& b = bits_;
  b.put_ue(0);  // first_mb_in_slice
  b.put_ue(idr ? kSliceI : kSliceP);
  b.put_ue(0);  // pic_parameter_set_id
  b.put(static_cast<uint32_t>(frame_num_), kLog2MaxFrameNum);
  if (idr) {
    b.put_ue(static_cast<uint32_t>(idr_id_));
  } else {
    b.put(0, 1);  // num_ref_idx_active_override_flag
    b.put(0, 1);  // ref_pic_list_modification_flag_l0
  }
  // dec_ref_pic_marking: every picture is the reference of the next.
  if (idr) {
    b.put(0, 1);  // no_output_of_prior_pics_flag
    b.put(0, 1);  // long_term_reference_flag
  } else {
    b.put(0, 1);  // adaptive_ref_pic_marking_mode_flag: sliding window
  }
  b.put_se(0);  // slice_qp_delta
  b.put_ue(1);  // disable_deblocking_filter_idc: nothing to smooth in an exact picture
}

void LosslessH264::encode_key() {
  frame_num_ = 0;
  write_slice_header(true);
  for (int mby = 0; mby < mbs_high_; ++mby) {
    for (int mbx = 0; mbx < mbs_wide_; ++mbx) {
      const size_t at = static_cast<size_t>(mby) * mbs_wide_ + mbx;
      ref_[at] = -1;
      const int mode = exact_intra_mode(mbx, mby);
      pcm_block_[at] = mode < 0 ? uint8_t{1} : uint8_t{0};
      if (mode >= 0) {
        write_intra(mbx, mby, mode, false);
      } else {
        bits_.put_ue(kMbTypeIPcm);
        write_pcm(mbx, mby);
      }
    }
  }
}

void LosslessH264::encode_predicted() {
  write_slice_header(false);
  uint32_t skipped = 0;
  std::vector<Mv> tried;
  for (int mby = 0; mby < mbs_high_; ++mby) {
    for (int mbx = 0; mbx < mbs_wide_; ++mbx) {
      const size_t at = static_cast<size_t>(mby) * mbs_wide_ + mbx;
      const Mv skip = skip_mv(mbx, mby);
      pcm_block_[at] = 0;
      if (matches(mbx, mby, skip)) {
        ref_[at] = 0;
        mv_[at] = mv_lower_[at] = skip;
        ++skipped;
        continue;
      }
      const Mv predicted = predicted_mv(mbx, mby);
      tried.assign({skip, predicted, Mv{}, previous_mv_[at]});
      if (mbx > 0 && ref_[at - 1] == 0) tried.push_back(mv_[at - 1]);
      if (mby > 0 && ref_[at - mbs_wide_] == 0) tried.push_back(mv_lower_[at - mbs_wide_]);
      tried.insert(tried.end(), search_.begin(), search_.end());
      const Mv* found = nullptr;
      for (size_t i = 1; i < tried.size() && found == nullptr; ++i) {
        if (std::find(tried.begin(), tried.begin() + static_cast<std::ptrdiff_t>(i), tried[i]) !=
            tried.begin() + static_cast<std::ptrdiff_t>(i))
          continue;
        if (matches(mbx, mby, tried[i])) found = &tried[i];
      }
      // Else each half on its own: where a still band meets a moving one inside the block.
      const Mv* upper = nullptr;
      const Mv* lower = nullptr;
      for (size_t i = 0; found == nullptr && i < tried.size() && upper == nullptr; ++i)
        if (half_matches(mbx, mby, false, tried[i])) upper = &tried[i];
      for (size_t i = 0;
           found == nullptr && upper != nullptr && i < tried.size() && lower == nullptr; ++i)
        if (half_matches(mbx, mby, true, tried[i])) lower = &tried[i];
      bits_.put_ue(skipped);
      skipped = 0;
      if (found != nullptr) {
        bits_.put_ue(kMbTypeP16x16);
        bits_.put_se(found->x - predicted.x);
        bits_.put_se(found->y - predicted.y);
        bits_.put_ue(0);  // coded_block_pattern 0 (code 0 for inter blocks in 4:4:4)
        ref_[at] = 0;
        mv_[at] = mv_lower_[at] = *found;
      } else if (lower != nullptr) {
        const Mv upper_predicted = predicted_half_mv(mbx, mby, false, {});
        const Mv lower_predicted = predicted_half_mv(mbx, mby, true, *upper);
        bits_.put_ue(kMbTypeP16x8);
        bits_.put_se(upper->x - upper_predicted.x);
        bits_.put_se(upper->y - upper_predicted.y);
        bits_.put_se(lower->x - lower_predicted.x);
        bits_.put_se(lower->y - lower_predicted.y);
        bits_.put_ue(0);  // coded_block_pattern 0
        ref_[at] = 0;
        mv_[at] = *upper;
        mv_lower_[at] = *lower;
      } else {
        ref_[at] = -1;
        mv_[at] = mv_lower_[at] = Mv{};
        const int mode = exact_intra_mode(mbx, mby);
        if (mode >= 0) {
          write_intra(mbx, mby, mode, true);
        } else {
          bits_.put_ue(kMbTypePIPcm);
          write_pcm(mbx, mby);
          pcm_block_[at] = 1;
        }
      }
    }
  }
  if (skipped > 0) bits_.put_ue(skipped);
}

bool LosslessH264::key_due() const {
  return pictures_ == 0 || (key_interval_ > 0 && since_key_ >= key_interval_);
}

bool LosslessH264::encode(std::vector<uint8_t>& access_unit) {
  const bool key = key_due();
  bits_.clear();
  if (key) {
    encode_key();
  } else {
    encode_predicted();
  }
  close_access_unit(key, access_unit);
  std::swap(current_, reference_);
  // The caller draws the next picture over the whole of this buffer; its padding stays black.
  return key;
}

bool LosslessH264::encode_repeat(std::vector<uint8_t>& access_unit) {
  if (key_due()) {
    current_ = reference_;
    return encode(access_unit);
  }
  // Every block skipped: with no neighbour moving, each one's predicted motion is none.
  bits_.clear();
  write_slice_header(false);
  bits_.put_ue(static_cast<uint32_t>(mbs_wide_ * mbs_high_));
  std::fill(ref_.begin(), ref_.end(), int8_t{0});
  std::fill(mv_.begin(), mv_.end(), Mv{});
  std::fill(mv_lower_.begin(), mv_lower_.end(), Mv{});
  std::fill(pcm_block_.begin(), pcm_block_.end(), uint8_t{0});
  close_access_unit(false, access_unit);
  return false;
}

void LosslessH264::close_access_unit(bool key, std::vector<uint8_t>& access_unit) {
  access_unit.clear();
  if (key) {
    append_nal(access_unit, 3, kNalSps, sps_);
    append_nal(access_unit, 3, kNalPps, pps_);
  }
  bits_.finish();
  append_nal(access_unit, key ? 3 : 2, key ? kNalIdr : kNalSlice, bits_.bytes());
  if (key) {
    idr_id_ ^= 1;
    since_key_ = 0;
  }
  frame_num_ = (frame_num_ + 1) % (1 << kLog2MaxFrameNum);
  ++pictures_;
  ++since_key_;
  for (size_t i = 0; i < mv_.size(); ++i) previous_mv_[i] = ref_[i] == 0 ? mv_[i] : Mv{};
}

}  // namespace record
