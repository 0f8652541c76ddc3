/*
 * Builds a tab bar item whose title systemText supplies for a system entry.
 */
#include "platform/ui/TabBarItem.h"

#include "platform/ui/SystemText.h"

namespace platform {

TabBarItem::TabBarItem(TabBarSystemItem item, int g) : tag(g), systemItem(item) {
  // Same order as TabBarSystemItem, whose value is the index.
  static const char* const names[] = {"More",    "Favorites", "Featured",  "Top Rated",   "Recents",     "Contacts",
                                      "History", "Bookmarks", "Search",    "Downloads",   "Most Recent", "Most Viewed"};
  title = systemText(names[static_cast<int>(item)]);
}

}  // namespace platform
