// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/gif_blocks.cpp: giflib sessions into memory, cut to the frame, and the file's
// assembly.
#include "platform/capture/gif_blocks.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/capture/little_endian.h"

namespace record {
namespace {

// A giflib session writes "GIF89a", the 7-byte screen descriptor (no global colour table) and,
// on close, the ';' trailer around what was put in between.
constexpr size_t kHeaderBytes = 6 + 7;
constexpr size_t kControlBytes = 8;  // '!' 0xF9 4 flags delay(2) transparent 0
constexpr uint8_t kImageSeparator = 0x2C;

int append_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

// One encoding session into bytes; its close is checked, and it closes on every path.
class Session {
 public:
  explicit Session(std::vector<uint8_t>& bytes) { gif_ = EGifOpen(&bytes, &append_bytes, &error_); }
  ~Session() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  GifFileType* gif() const { return gif_; }
  bool fail(const char* what, std::string* error) {
    if (error != nullptr) {
      const int code = gif_ != nullptr ? gif_->Error : error_;
      *error = std::string("GIF encoding failed at ") + what + ": " + GifErrorString(code);
    }
    return false;
  }
  bool close(std::string* error) {
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error_) != GIF_OK) {
      if (error != nullptr)
        *error = std::string("GIF encoding failed at the end: ") + GifErrorString(error_);
      return false;
    }
    return true;
  }

 private:
  GifFileType* gif_ = nullptr;
  int error_ = 0;
};

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The colour table padded to the power of two that GIF requires (two entries at least).
std::unique_ptr<ColorMapObject, MapDeleter> colour_map(const std::vector<uint8_t>& colours) {
  const int count = static_cast<int>(colours.size() / 3);
  int size = 2;
  while (size < count) size *= 2;
  std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<size_t>(i) * 3;
    entries[static_cast<size_t>(i)] = {colours[k], colours[k + 1], colours[k + 2]};
  }
  return std::unique_ptr<ColorMapObject, MapDeleter>(GifMakeMapObject(size, entries.data()));
}

}  // namespace

bool encode_block(const IndexedPicture& picture, int left, int top, int place_width,
                  int place_height, int delay_cs, GifBlock& out, std::string* error) {
  out.bytes.clear();
  out.place_width = place_width;
  out.place_height = place_height;
  std::vector<uint8_t> bytes;
  {
    Session session(bytes);
    GifFileType* gif = session.gif();
    if (gif == nullptr) return session.fail("open", error);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, place_width, place_height, 8, 0, nullptr) != GIF_OK) {
      return session.fail("the screen descriptor", error);
    }
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_cs, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
        GIF_OK) {
      return session.fail("the graphic control", error);
    }
    auto map = colour_map(picture.colours);
    if (!map) return session.fail("the colour table", error);
    if (EGifPutImageDesc(gif, left, top, picture.width, picture.height, false, map.get()) !=
        GIF_OK) {
      return session.fail("the image descriptor", error);
    }
    // giflib takes rows as non-const pointers but only reads them.
    auto* rows = const_cast<GifPixelType*>(picture.indices.data());
    for (int y = 0; y < picture.height; ++y) {
      if (EGifPutLine(gif, rows + static_cast<size_t>(y) * picture.width, picture.width) !=
          GIF_OK) {
        return session.fail("the pixels", error);
      }
    }
    if (!session.close(error)) return false;
  }
  if (bytes.size() < kHeaderBytes + kControlBytes + 10 + 1 ||
      bytes[kHeaderBytes + kControlBytes] != kImageSeparator || bytes.back() != ';') {
    if (error != nullptr) *error = "GIF encoding gave an unexpected layout";
    return false;
  }
  out.bytes.assign(bytes.begin() + kHeaderBytes, bytes.end() - 1);
  return true;
}

int block_delay(const GifBlock& block) { return static_cast<int>(load_le16(&block.bytes[4])); }

void set_block_delay(GifBlock& block, int delay_cs) {
  store_le16(&block.bytes[4], static_cast<uint32_t>(delay_cs));
}

bool BlockSpool::add(GifBlock block, std::string* error) {
  if (newest_) {
    if (!file_) {
      file_.reset(std::tmpfile());
      if (!file_) {
        if (error != nullptr)
          *error = "no temporary file for the frames: " + std::string(std::strerror(errno));
        return false;
      }
    }
    const int32_t place[2] = {newest_->place_width, newest_->place_height};
    const uint64_t size = newest_->bytes.size();
    if (std::fwrite(place, sizeof place, 1, file_.get()) != 1 ||
        std::fwrite(&size, sizeof size, 1, file_.get()) != 1 ||
        std::fwrite(newest_->bytes.data(), 1, size, file_.get()) != size) {
      if (error != nullptr)
        *error = "the temporary file of the frames: " + std::string(std::strerror(errno));
      return false;
    }
    ++spooled_;
  }
  newest_ = std::move(block);
  return true;
}

bool BlockSpool::for_each(const std::function<bool(const GifBlock&)>& each, std::string* error) {
  if (file_) {
    if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
      if (error != nullptr)
        *error = "the temporary file of the frames: " + std::string(std::strerror(errno));
      return false;
    }
    GifBlock block;
    for (size_t i = 0; i < spooled_; ++i) {
      int32_t place[2] = {0, 0};
      uint64_t size = 0;
      if (std::fread(place, sizeof place, 1, file_.get()) != 1 ||
          std::fread(&size, sizeof size, 1, file_.get()) != 1) {
        if (error != nullptr) *error = "the temporary file of the frames could not be read back";
        return false;
      }
      block.place_width = place[0];
      block.place_height = place[1];
      block.bytes.resize(size);
      if (std::fread(block.bytes.data(), 1, size, file_.get()) != size) {
        if (error != nullptr) *error = "the temporary file of the frames could not be read back";
        return false;
      }
      if (!each(block)) return false;
    }
  }
  return !newest_ || each(*newest_);
}

bool write_gif(int canvas_width, int canvas_height, const std::vector<GifBlock>& first,
               BlockSpool& rest, const ByteSink& sink, std::string* error) {
  std::vector<uint8_t> head;
  {
    Session session(head);
    GifFileType* gif = session.gif();
    if (gif == nullptr) return session.fail("open", error);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, canvas_width, canvas_height, 8, 0, nullptr) != GIF_OK) {
      return session.fail("the screen descriptor", error);
    }
    // Played in a loop (count 0), as recordings passed around are.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                               'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) != GIF_OK ||
        EGifPutExtensionTrailer(gif) != GIF_OK) {
      return session.fail("the loop extension", error);
    }
    if (!session.close(error)) return false;
  }
  head.pop_back();  // the trailer comes after the frames
  if (!sink(head.data(), head.size())) return false;
  std::vector<uint8_t> bytes;
  const auto put = [&](const GifBlock& block) {
    bytes = block.bytes;
    uint8_t* descriptor = &bytes[kControlBytes];
    const int left = static_cast<int>(load_le16(descriptor + 1));
    const int top = static_cast<int>(load_le16(descriptor + 3));
    store_le16(descriptor + 1,
               static_cast<uint32_t>(left + (canvas_width - block.place_width) / 2));
    store_le16(descriptor + 3,
               static_cast<uint32_t>(top + (canvas_height - block.place_height) / 2));
    return sink(bytes.data(), bytes.size());
  };
  for (const GifBlock& block : first) {
    if (!put(block)) return false;
  }
  if (!rest.for_each(put, error)) return false;
  static const uint8_t kTrailer = ';';
  return sink(&kTrailer, 1);
}

}  // namespace record
