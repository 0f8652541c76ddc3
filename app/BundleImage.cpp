/*
 * Looks up pictures in the app bundle by file name: the name is split at its last dot, the bundle
 * is asked for a path, and the file there is decoded. No bundle or no path gives nullptr.
 */
#include "app/BundleImage.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/services/store/Bundle.h"
#include "platform/ui/Screen.h"

namespace zv {

namespace {

std::pair<std::string, std::string> nameAndType(const std::string& fileName) {
  // Splitting at the last dot keeps earlier ones in the name: "a.b.png" gives "a.b" and "png".
  auto dot = fileName.rfind('.');
  if (dot == std::string::npos) return {fileName, ""};
  return {fileName.substr(0, dot), fileName.substr(dot + 1)};
}

}  // namespace

std::shared_ptr<platform::Image> bundleImage(const std::string& fileName) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return nullptr;
  const auto [name, type] = nameAndType(fileName);
  auto path = bundle->pathForResource(name, type);
  return path ? platform::Image::fromFile(*path) : nullptr;
}

std::shared_ptr<platform::Image> bundleTabIcon(const std::string& fileName) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return nullptr;
  const auto [name, type] = nameAndType(fileName);
  std::optional<std::filesystem::path> path;
  if (platform::Screen::main().scale >= 2) path = bundle->pathForResource(name + "@2x", type);
  // Reached on a single-density screen, and on a denser one without an "@2x" file.
  if (!path) path = bundle->pathForResource(name, type);
  return path ? platform::Image::fromFile(*path) : nullptr;
}

}  // namespace zv
