/*
 * Makes the events feature known to the framework: a factory entry that creates the manager screen
 * and hands it the tab's ids, then a loader under each interface file name, from which the
 * screens' views are built.
 */
#include "features/events/EventsScreens.h"

#include "features/events/CommentPostViewController.h"
#include "features/events/EventManagerDetailViewController.h"
#include "features/events/EventManagerTableCell.h"
#include "features/events/EventsManagerViewController.h"
#include "features/events/PhotoUploadViewController.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void EventsScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<EventsManagerViewController>([](EventsManagerViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.item_id = static_cast<int>(tab.item_id());
  });
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(EventManagerTableCell::kInterfaceFile, EventManagerTableCell::loadInterfaceFile);
  layouts.add(EventManagerDetailViewController::kInterfaceFile, EventManagerDetailViewController::loadInterfaceFile);
  // The plain name and the one ending in -iPad share one loader, so a lookup for either device
  // builds the same layout.
  layouts.add(std::string(EventManagerDetailViewController::kInterfaceFile) + "-iPad",
              EventManagerDetailViewController::loadInterfaceFile);
  CommentPostViewController::registerInterfaceFiles();
  PhotoUploadViewController::registerInterfaceFiles();
}

}  // namespace zv
