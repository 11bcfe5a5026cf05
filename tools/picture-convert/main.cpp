// picture-convert: reads a picture (.ans or .bin) and writes it as .ans (with SAUCE) or .bin.
//
//   picture-convert IN OUT --rows N [--title T] [--author A] [--group G] [--date CCYYMMDD]
// The cells are kept exactly; the output format follows OUT's extension.
#include <cstdio>
#include <string>

#include "tools/assetlib/ansi_writer.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/bin_screen.h"
#include "tools/assetlib/picture_file.h"

int main(int argc, char** argv) {
  std::string in, out;
  int rows = 0;
  sauce::Record meta;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--rows" && has_value) rows = std::atoi(argv[++i]);
    else if (a == "--title" && has_value) meta.title = argv[++i];
    else if (a == "--author" && has_value) meta.author = argv[++i];
    else if (a == "--group" && has_value) meta.group = argv[++i];
    else if (a == "--date" && has_value) meta.date = argv[++i];
    else if (in.empty()) in = a;
    else if (out.empty()) out = a;
    else in.clear();
  }
  const bool to_ans = out.size() > 4 && out.ends_with(".ans");
  const bool to_bin = out.size() > 4 && out.ends_with(".bin");
  if (in.empty() || (!to_ans && !to_bin) || rows < 1 || rows > 1000) {
    std::fprintf(stderr, "usage: picture-convert IN OUT.ans|OUT.bin --rows N [--title T] [--author A] [--group G] [--date CCYYMMDD]\n");
    return 2;
  }
  try {
    const assets::Screen screen = assets::read_picture(in, rows);
    assets::write_file(out, to_ans ? assets::write_ansi(screen, meta, in) : assets::write_bin(screen));
  } catch (const assets::AssetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
