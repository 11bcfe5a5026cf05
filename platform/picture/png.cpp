// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/png.cpp: PNG encoding and decoding of RGB images through libpng.
#include "platform/picture/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/process/atomic_file.h"

namespace pc {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void set_error(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// libpng's own messages are kept for the caller instead of going to standard error.
void on_png_error(png_structp png, png_const_charp message) {
  if (auto* text = static_cast<std::string*>(png_get_error_ptr(png)); text != nullptr)
    *text = message;
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; this runs the whole libpng side inside one setjmp frame with
// no C++ objects of its own, so nothing is skipped on the way out.
bool encode(std::FILE* file, const RgbImage& image, std::vector<png_bytep>& rows,
            std::string& why) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, on_png_error, on_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Pictures here are screens of a few hundred pixels a side; a header that claims more is refused
// before any memory is taken for it.
constexpr png_uint_32 kMaxSide = 8192;

// The rows are read one by one straight into the image: no row table of C++ objects inside the
// setjmp frame, which a longjmp on a damaged file would leave undestroyed.
bool decode(std::FILE* file, RgbImage& image, std::string& why) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, on_png_error, on_png_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, &image.pixels[static_cast<size_t>(y) * width * 3], nullptr);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const RgbImage& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) {
    set_error(error, path + ": the image has no pixels");
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.at(0, y));  // libpng's row type is not const
  }
  std::string why;
  const bool ok = write_file_atomically(
      path, [&](std::FILE* file) { return encode(file, image, rows, why); }, error);
  if (!ok && !why.empty() && error != nullptr) *error += " (" + why + ")";
  return ok;
}

std::optional<RgbImage> read_png(const std::string& path, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    set_error(error, path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  RgbImage image;
  std::string why;
  if (!decode(file.get(), image, why)) {
    set_error(error, path + ": not a readable PNG" + (why.empty() ? "" : " (" + why + ")"));
    return std::nullopt;
  }
  return image;
}

}  // namespace pc
