// A screen's entry on the tab bar: title, image and badge. Owned by its view
// controller; the tab bar reads it on every layout.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Image;

enum class TabBarSystemItem {
  More, Favorites, Featured, TopRated, Recents, Contacts, History, Bookmarks, Search, Downloads, MostRecent, MostViewed,
};

class TabBarItem {
 public:
  TabBarItem() = default;
  TabBarItem(std::string t, std::shared_ptr<Image> i, int g) : title(std::move(t)), image(std::move(i)), tag(g) {}
  TabBarItem(TabBarSystemItem item, int g);

  std::string title;
  std::shared_ptr<Image> image;
  std::string badgeValue;  // empty: no badge
  int tag = 0;
  bool enabled = true;
  std::optional<TabBarSystemItem> systemItem;
};

}  // namespace platform
