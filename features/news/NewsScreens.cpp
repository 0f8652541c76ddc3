/*
 * Registers the news tab's screen and the loaders of the interface files it uses, so that shared
 * registries can make them without naming the classes.
 */
#include "features/news/NewsScreens.h"

#include "features/news/NewsCell.h"
#include "features/news/NewsDetailViewController.h"
#include "features/news/NewsViewController.h"
#include "features/news/SearchCancelViewController.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void NewsScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  // The callback gives a screen the id of the tab it was made for.
  TabScreenRegistry::add<NewsViewController>(
      [](NewsViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(NewsViewController::kInterfaceFile, NewsViewController::loadInterfaceFile);
  // The iPad name leads to the same loader, so both devices share one layout.
  layouts.add(std::string(NewsViewController::kInterfaceFile) + "-iPad", NewsViewController::loadInterfaceFile);
  layouts.add(NewsCell::kInterfaceFile, NewsCell::loadInterfaceFile);
  layouts.add(SearchCancelViewController::kInterfaceFile, SearchCancelViewController::loadInterfaceFile);
  layouts.add(NewsDetailViewController::kInterfaceFile, NewsDetailViewController::loadInterfaceFile);
}

}  // namespace zv
