/*
 * Gives each object its own mkdtemp folder; writeFile works independently on any path.
 */
#include "testing/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace zvtest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zvtest-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern must be writable.
  char* made = ::mkdtemp(pattern.data());
  path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
  // Receives removal errors that would otherwise throw from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  // Replaces any existing content.
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace zvtest
