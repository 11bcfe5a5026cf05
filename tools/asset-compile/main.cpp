// SPDX-License-Identifier: GPL-2.0-or-later
// asset-compile: converts and checks every asset a rules file lists, writing one C++ source.
//
//   asset-compile --rules RULES --out SOURCE [--standard-font FONT] [--depfile FILE]
// Prints every broken asset as "file:row:column: message" and fails without writing.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process/standard_options.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/file_io.h"
#include "tools/assetlib/flag_values.h"
#include "tools/assetlib/manifest.h"

namespace {

constexpr const char* kUsage =
    "Usage: asset-compile --rules RULES --out SOURCE [--standard-font FONT] [--depfile FILE]\n";

std::string escaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fprintf(stdout, "%s%s", kUsage, assets::kExitStatusHelp);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version")
    return pc::write_answer(pc::version_text("asset-compile"));
  auto flags =
      assets::flag_values(argc, argv, {"--rules", "--out", "--standard-font", "--depfile"});
  if (!flags) flags.emplace();  // a broken line: no rules, so the usage below
  const std::string rules = (*flags)["--rules"], out = (*flags)["--out"];
  const std::string font = (*flags)["--standard-font"], depfile = (*flags)["--depfile"];
  if (rules.empty() || out.empty()) {
    std::fprintf(stderr, "%s%s", kUsage, assets::kExitStatusHelp);
    return assets::kStatusBadInput;
  }
  try {
    const assets::CompileResult result = assets::compile_manifest(rules, font);
    int status = 0;
    for (const auto& e : result.errors) {
      std::fprintf(stderr, "%s\n", e.what());
      if (status != assets::kStatusSystemFault) status = e.status();
    }
    if (status != 0) return status;
    assets::write_file(out, result.source);
    if (!depfile.empty()) {
      std::string deps = escaped(out) + ":";
      for (const auto& in : result.inputs) deps += " " + escaped(in);
      if (!font.empty()) deps += " " + escaped(font);
      assets::write_file(depfile, deps + "\n");
    }
  } catch (const assets::AssetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  }
  return 0;
}
