// Compares a runner script's screenshots with the golden ones kept for it,
// as the tests compare golden pictures:
//   zv-shot-compare GOLDEN_FOLDER SHOT_FOLDER
// Every golden needs a shot that matches it, and every shot a golden (a
// new shot gets one with ZV_UPDATE_GOLDEN=1, cmd/testing/script-test.sh).
// Exits 1 naming each one that does not, 2 on wrong use.
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "platform/ui/testing/GoldenPicture.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> pictures(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !fs::is_directory(argv[1]) || !fs::is_directory(argv[2])) {
    std::cerr << "usage: zv-shot-compare GOLDEN_FOLDER SHOT_FOLDER (both folders)\n";
    return 2;
  }
  const fs::path golden = argv[1], shots = argv[2];
  const auto kept = pictures(golden), taken = pictures(shots);
  int failures = 0;
  for (const auto& name : kept) {
    std::string difference = taken.count(name) ? zvtest::differenceFromGolden(shots / name, golden / name)
                                               : "the script took no such shot";
    if (difference.empty()) continue;
    std::cout << name << ": " << difference << "\n";
    ++failures;
  }
  for (const auto& name : taken)
    if (!kept.count(name)) {
      std::cout << name << ": no golden picture in " << golden.string() << "\n";
      ++failures;
    }
  if (failures) std::cout << "(ZV_UPDATE_GOLDEN=1 keeps the shots as the golden ones; look at them first)\n";
  return failures ? 1 : 0;
}
