#include "testing/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zvtest {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The first lines that differ, with a little context: enough to see the fault
// without printing two whole screens.
std::string diff(const std::string& expected, const std::string& actual) {
  auto want = lines(expected), got = lines(actual);
  std::ostringstream out;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()) && shown < 12; ++i) {
    const std::string* w = i < want.size() ? &want[i] : nullptr;
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    if (w && g && *w == *g) continue;
    out << "line " << (i + 1) << ":\n";
    if (w) out << "  - " << *w << "\n";
    if (g) out << "  + " << *g << "\n";
    ++shown;
  }
  return out.str();
}

}  // namespace

std::filesystem::path sourceFolderOf(const std::string& testFile) {
  namespace fs = std::filesystem;
  // The compiler may name the test file relative to the build folder (the
  // shared compiler cache makes paths relative) or, with the cache not in
  // use and for a file included in a unity batch, relative to the source tree
  // (the build maps the tree's prefix away). Neither depends on where the
  // build folder lies or where the test runs.
  fs::path source = testFile;
  if (source.is_relative()) {
    fs::path fromBuild = (fs::path(ZV_BINARY_DIR) / source).lexically_normal();
    fs::path fromTree = (fs::path(ZV_SOURCE_DIR) / source).lexically_normal();
    source = fs::exists(fromBuild) || !fs::exists(fromTree) ? fromBuild : fromTree;
  }
  return source.parent_path();
}

void expectGolden(const std::string& text, const std::string& testFile, const std::string& name) {
  namespace fs = std::filesystem;
  fs::path file = sourceFolderOf(testFile) / "golden" / (name + ".txt");
  const char* update = std::getenv("ZV_UPDATE_GOLDEN");
  if (update && *update && std::string(update) != "0") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden file " << file << " (run with ZV_UPDATE_GOLDEN=1 to write it); the text was:\n"
                  << text;
    return;
  }
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() != text) {
    ADD_FAILURE() << "differs from golden file " << file << " (ZV_UPDATE_GOLDEN=1 rewrites it):\n"
                  << diff(expected.str(), text);
  }
}

}  // namespace zvtest
