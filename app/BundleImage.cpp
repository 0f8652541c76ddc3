#include "app/BundleImage.h"

#include "platform/services/store/Bundle.h"

namespace zv {

std::shared_ptr<platform::Image> bundleImage(const std::string& fileName) {
  auto bundle = platform::Bundle::mainBundle();
  if (!bundle) return nullptr;
  std::string name = fileName, type;
  if (auto dot = fileName.rfind('.'); dot != std::string::npos) {
    name = fileName.substr(0, dot);
    type = fileName.substr(dot + 1);
  }
  auto path = bundle->pathForResource(name, type);
  return path ? platform::Image::fromFile(*path) : nullptr;
}

}  // namespace zv
