#include "framework/screens/ListRows.h"

#include <map>

#include "framework/helpers/Commons.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/NavigationController.h"

namespace zv::listings {

void dropLoader(std::shared_ptr<AsyncImageView>& loader) {
  if (loader) loader->delegate.reset();
  loader.reset();
}

void tintRow(platform::TableViewCell& cell, platform::Color colour, double alpha, bool clearContent) {
  auto tint = std::make_shared<platform::View>(cell.frame());
  tint->backgroundColor = colour;
  tint->alpha = alpha;
  cell.setBackgroundView(tint);
  if (clearContent) {
    // Our cells are white of their own, so a row over a picture says it itself.
    cell.backgroundColor = platform::Color::clear();
    cell.contentView()->backgroundColor = platform::Color::clear();
  }
}

const platform::Value* rowAt(const AMMasterViewController& list, platform::IndexPath indexPath) {
  if (list.tableIsEmpty || indexPath.section < 0 || indexPath.section >= static_cast<int>(list.masterData.size()))
    return nullptr;
  const auto& section = list.masterData[static_cast<std::size_t>(indexPath.section)];
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(section.size())) return nullptr;
  return &section[static_cast<std::size_t>(indexPath.row)];
}

std::shared_ptr<platform::Image> buttonTinted(const std::string& resource, const std::string& colourName) {
  // Main thread only, as every caller fills views; one decode per picture and colour.
  static std::map<std::pair<std::string, std::string>, std::shared_ptr<platform::Image>> made;
  // A colour the store does not hold (no settings came) leaves the picture
  // as drawn, where the store's default would paint it black.
  std::any held = ObjectStore::objectStore().objectForKey(colourName);
  const auto* stored = std::any_cast<platform::Color>(&held);
  auto colour = stored ? *stored : platform::Color::clear();
  auto key = std::make_pair(resource, std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
                                          std::to_string(colour.b) + "," + std::to_string(colour.a));
  if (auto it = made.find(key); it != made.end()) return it->second;
  auto dot = resource.rfind('.');
  auto path = platform::Bundle::mainBundle()->pathForResource(resource.substr(0, dot),
                                                              dot == std::string::npos ? "" : resource.substr(dot + 1));
  auto picture = path ? platform::Image::fromFile(*path) : nullptr;
  if (picture && colour.a > 0) picture = Commons::imageWithOverlayColor(colour, picture);
  if (picture) made[key] = picture;
  return picture;
}

void openScreen(platform::ViewController& from, const std::shared_ptr<platform::ViewController>& screen,
                bool animated) {
  auto shell = appDelegate();
  // A screen opening another before its own view loaded (a list opening a row by itself) does not load it.
  platform::Rect frame = from.isViewLoaded() ? from.view()->frame() : platform::Rect();
  bool pushHere = shell ? shell->addViewToContainer(screen, animated, frame) : true;
  if (!pushHere) return;
  if (auto navigation = from.navigationController()) navigation->pushViewController(screen, animated);
}

}  // namespace zv::listings
