#include "framework/screens/TabScreenRegistry.h"

#include <algorithm>

#include "framework/screens/AMMasterViewController.h"
#include "framework/helpers/Commons.h"
#include "platform/services/system/Device.h"

namespace zv {
namespace {

// Every list screen: the root's row colours, and room for the ad banner
// below the table where the screen shows ads.
void listScreenRow(AMMasterViewController& screen, const TabScreenRegistry::Tab& tab) {
  const RootControllerValues& root = tab.root;
  screen.useAlternatingBackgroundColours = true;
  screen.evenRowColour = root.evenRowColour;
  screen.oddRowColour = root.oddRowColour;
  screen.useTextColours = root.useTextColours;
  screen.evenRowTextColour = root.evenRowTextColour;
  screen.oddRowTextColour = root.oddRowTextColour;
  if (root.showAds && Commons::adsVisibleOnClass(screen))
    screen.masterTableFrame =
        platform::Device::isPad() ? platform::Rect(0, 0, 768, 845) : platform::Rect(0, 0, 320, 317);
}

}  // namespace

std::vector<TabScreenRegistry::Entry>& TabScreenRegistry::entries() {
  static std::vector<Entry> all = [] {
    Entry list;
    list.name = "AMMasterViewController";
    list.apply = typedRow<AMMasterViewController>(listScreenRow);
    return std::vector<Entry>{std::move(list)};
  }();
  return all;
}

void TabScreenRegistry::addEntry(Entry entry) {
  std::erase_if(entries(), [&](const Entry& e) { return e.screenClass && e.name == entry.name; });
  entries().push_back(std::move(entry));
}

bool TabScreenRegistry::contains(const std::string& name) {
  const auto& all = entries();
  return std::any_of(all.begin(), all.end(), [&](const Entry& e) { return e.screenClass && e.name == name; });
}

std::shared_ptr<platform::ViewController> TabScreenRegistry::create(const std::string& name) {
  if (!contains(name)) return nullptr;
  return platform::ClassRegistry::shared().createAs<platform::ViewController>(name);
}

void TabScreenRegistry::applyRows(platform::ViewController& screen, const Tab& tab) {
  for (const auto& entry : entries())
    if (entry.apply) entry.apply(screen, tab);
}

std::optional<long long> TabScreenRegistry::tabIdOf(const platform::ViewController& screen) {
  for (const auto& entry : entries())
    if (entry.tabId)
      if (auto id = entry.tabId(screen)) return id;
  return std::nullopt;
}

void TabScreenRegistry::remove(const std::string& name) {
  auto& all = entries();
  auto before = all.size();
  std::erase_if(all, [&](const Entry& e) { return e.screenClass && e.name == name; });
  if (all.size() != before) platform::ClassRegistry::shared().remove(name);
}

}  // namespace zv
