/*
 * Wires the places screens into two shared registries. TabScreenRegistry pairs a screen class with
 * a lambda that copies ids from the tab descriptor into the built screen, and LayoutRegistry pairs
 * an interface-file name with the function that builds its views. A single static call fills both
 * and keeps no state of its own, so it has to run before a tab screen is created by name. Cells
 * and detail views have no tab entry, just a layout.
 */
#include "features/places/PlacesScreens.h"

#include <string>

#include "features/places/AroundUsDetailView.h"
#include "features/places/AroundUsListViewController.h"
#include "features/places/AroundUsViewController.h"
#include "features/places/InfoDetailViewController.h"
#include "features/places/InfoItemsViewController.h"
#include "features/places/InfoSectionViewController.h"
#include "features/places/LocationListViewController.h"
#include "features/places/LocationTableCell.h"
#include "features/places/LocationViewController.h"
#include "features/places/MapViewController.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void PlacesScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<InfoSectionViewController>([](InfoSectionViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.cat_id = static_cast<int>(tab.cat_id());
    screen.item_id = static_cast<int>(tab.item_id());
  });
  TabScreenRegistry::add<InfoItemsViewController>([](InfoItemsViewController& screen, const Tab& tab) {
    // The section goes into sectionID here, and the item into item_id. InfoDetailViewController
    // below takes the item in itemID instead, so these assignments can't be copied from one block
    // to the next unchanged.
    screen.sectionID = static_cast<int>(tab.section_id());
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.item_id = static_cast<int>(tab.item_id());
  });
  TabScreenRegistry::add<InfoDetailViewController>([](InfoDetailViewController& screen, const Tab& tab) {
    screen.itemID = static_cast<int>(tab.item_id());
    screen.tab_id = static_cast<int>(tab.tab_id());
  });
  TabScreenRegistry::add<LocationListViewController>([](LocationListViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.item_id = static_cast<int>(tab.item_id());
  });
  TabScreenRegistry::add<LocationViewController>(
      [](LocationViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });

  TabScreenRegistry::add<AroundUsViewController>(
      [](AroundUsViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });

  auto& layouts = platform::LayoutRegistry::shared();
  // The builders size themselves by the device; the factory asks for the tablet's by its own name.
  layouts.add(AroundUsViewController::kInterfaceFile, AroundUsViewController::loadInterfaceFile);
  // The name becomes a std::string first because two plain C strings can't be joined with +. Both
  // names lead to the same builder, so a change to it shows on phone and tablet alike.
  layouts.add(std::string(AroundUsViewController::kInterfaceFile) + "-iPad", AroundUsViewController::loadInterfaceFile);
  layouts.add(AroundUsListViewController::kInterfaceFile, AroundUsListViewController::loadInterfaceFile);
  layouts.add(AroundUsCellView::kInterfaceFile, AroundUsCellView::loadInterfaceFile);
  layouts.add(AroundUsDetailView::kInterfaceFile, AroundUsDetailView::loadInterfaceFile);
  layouts.add(LocationTableCell::kInterfaceFile, LocationTableCell::loadInterfaceFile);
  layouts.add(InfoDetailViewController::kInterfaceFile, InfoDetailViewController::loadInterfaceFile);
  layouts.add(std::string(InfoDetailViewController::kInterfaceFile) + "-iPad", InfoDetailViewController::loadInterfaceFile);
  layouts.add(MapViewController::kInterfaceFile, MapViewController::loadInterfaceFile);
  // These two add their own entries to the registry, so a new interface file for either belongs in
  // its own class and not in the list above.
  LocationViewController::registerInterfaceFiles();
  StandardTableCell::registerInterfaceFile();
}

}  // namespace zv
