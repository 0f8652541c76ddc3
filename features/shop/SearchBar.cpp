/*
 * Builds the shop's search bar in code and fetches one through the layout registry by its
 * interface name; the cast yields nullptr when the registry returns a view of another type.
 */
#include "features/shop/SearchBar.h"

#include "framework/content/StringsBundle.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

std::shared_ptr<platform::View> SearchBar::loadInterfaceFile(platform::Responder&) {
  auto bar = std::make_shared<SearchBar>(platform::Rect(0, 0, 320, kHeight));
  // Built 320 wide, then stretched or narrowed with its superview.
  bar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  bar->setPlaceholder(localizedString("Search"));
  bar->cancelButton()->setTitle(localizedString("Cancel"));
  return bar;
}

std::shared_ptr<SearchBar> SearchBar::createSearchBarWithOwner(platform::Responder& owner) {
  return std::dynamic_pointer_cast<SearchBar>(platform::LayoutRegistry::shared().load(kInterfaceFile, owner));
}

}  // namespace zv
