// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
#pragma once
#include <filesystem>
#include <string>

namespace zvtest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes text to file, making the folders on its path first.
void writeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace zvtest
