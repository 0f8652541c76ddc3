/*
 * Hands the tab registry a callback that fills a composer screen with its tab's id and the root's
 * row colours, which the screen later passes on to the lists it opens, then registers the layouts.
 */
#include "features/tweet/TweetScreens.h"

#include "features/tweet/TwitterShareViewController.h"
#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void TweetScreens::registerScreens() {
  TabScreenRegistry::add<TwitterShareViewController>([](TwitterShareViewController& screen,
                                                        const TabScreenRegistry::Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.oddRowColour = tab.root.oddRowColour;
    screen.evenRowColour = tab.root.evenRowColour;
    screen.oddRowTextColour = tab.root.oddRowTextColour;
    screen.evenRowTextColour = tab.root.evenRowTextColour;
  });
  TwitterShareViewController::registerInterfaceFiles();
}

}  // namespace zv
