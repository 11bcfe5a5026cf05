// SPDX-License-Identifier: GPL-2.0-or-later
// hsc-embed: checks an HSC-Tracker module's structure and writes it as a C++ byte array.
//
//   hsc-embed --module FILE --name ARRAY --include HEADER --out SOURCE
//   hsc-embed --module placeholder ...   a silent module of the right structure, for a tree
//                                        whose score compiler has not been wired yet
#include <cstdio>
#include <string>

#include "platform/process/standard_options.h"
#include "platform/sound/mixer_hsc_module.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/cpp_emit.h"
#include "tools/assetlib/flag_values.h"
#include "tools/assetlib/hsc_module.h"

namespace {

constexpr const char* kUsage =
    "Usage: hsc-embed --module FILE --name ARRAY --include HEADER --out SOURCE\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fprintf(stdout, "%s%s", kUsage, assets::kExitStatusHelp);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version")
    return pc::write_answer(pc::version_text("hsc-embed"));
  auto flags = assets::flag_values(argc, argv, {"--module", "--name", "--include", "--out"});
  if (!flags) flags.emplace();  // a broken line: nothing given, so the usage below
  const std::string module = (*flags)["--module"], name = (*flags)["--name"];
  const std::string include = (*flags)["--include"], out = (*flags)["--out"];
  if (module.empty() || name.empty() || include.empty() || out.empty()) {
    std::fprintf(stderr, "%s%s", kUsage, assets::kExitStatusHelp);
    return assets::kStatusBadInput;
  }
  try {
    assets::Bytes data;
    if (module == "placeholder") {
      data.assign(assets::kHscSize, 0);
      for (size_t i = assets::kHscUsedOrders; i < assets::kHscOrderEntries; ++i)
        data[assets::kHscInstruments + i] = 0xFF;
      std::fprintf(stderr, "hsc-embed: warning: %s is a silent placeholder module\n", name.c_str());
    } else {
      data = assets::read_file(module);
    }
    assets::check_hsc_module(data, module);
    if (const auto fault = pc::hsc::check_module(data))
      throw assets::AssetError(module, 0, 0,
                               "byte " + std::to_string(fault->offset) + ": " + fault->message);
    assets::write_file(out,
                       assets::generated_source(
                           "HSC-Tracker module " + assets::base_name(module), include,
                           {"extern const uint8_t " + name + "[" + std::to_string(data.size()) +
                            "] = " + assets::byte_list(data) + ";"}));
  } catch (const assets::AssetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  }
  return 0;
}
