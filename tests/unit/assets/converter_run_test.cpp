// converter_run_test.cpp: the converters run as the build runs them: a broken asset fails with
// its position on standard error and leaves the previous output in place.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/assets/test_util.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = 0;
  std::string errors;
};

ToolRun run(const std::string& command) {
  const std::string err = assets_test::temp_path("stderr.txt");
  const int raw = std::system((command + " 2>" + err).c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

std::string bin(const char* tool) { return std::string(std::getenv("KELVRA_BIN")) + "/" + tool; }

TEST(ConverterRun, BrokenPictureFailsTheStepAndKeepsTheOldOutput) {
  const fs::path dir = assets_test::temp_path("converter_run");
  fs::create_directories(dir);
  std::ofstream(dir / "rules.txt") << "header assets/x.h\npicture p p.ans 3\n  blank row 2\n";
  std::ofstream(dir / "p.ans", std::ios::binary) << "\r\n   \x1b[41m \r\n";
  const std::string out = (dir / "out.cpp").string();
  std::ofstream(out) << "previous";
  const ToolRun broken = run(bin("asset-compile") + " --rules " + (dir / "rules.txt").string() + " --out " + out);
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.errors.find("p.ans:2:4: cell must be blank on a black background"), std::string::npos) << broken.errors;
  std::ifstream kept(out);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "previous");

  std::ofstream(dir / "p.ans", std::ios::binary) << "\r\n   \x1b[41m\r\n";
  const ToolRun fixed = run(bin("asset-compile") + " --rules " + (dir / "rules.txt").string() + " --out " + out);
  EXPECT_EQ(fixed.status, 0) << fixed.errors;
}

TEST(ConverterRun, ModuleOfTheWrongSizeFails) {
  const fs::path module = assets_test::temp_path("short.hsc");
  std::ofstream(module, std::ios::binary) << std::string(100, '\0');
  const ToolRun r = run(bin("hsc-embed") + " --module " + module.string() + " --name s --include x.h --out " +
                    assets_test::temp_path("song.cpp"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("short.hsc: an HSC module here must be exactly 10803 bytes; it has 100"), std::string::npos) << r.errors;
}

}  // namespace
