/*
 * Connects the media tabs to two registries: one turns a tab into a screen, the other turns an
 * interface-file name into a view. A screen class and its layout are entered separately, so a new
 * screen that loads its layout by name needs an entry in both.
 */
#include "features/media/MediaScreens.h"

#include "features/media/FlickrTableCell.h"
#include "features/media/FlickrViewController.h"
#include "features/media/GalleryCoverFlowViewController.h"
#include "features/media/GalleryViewController.h"
#include "features/media/PicasaViewController.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

void MediaScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  // The callback copies the tab's id, cut to int, into the new screen; the gallery builds its feed
  // arguments from it in viewDidLoad.
  TabScreenRegistry::add<GalleryViewController>(
      [](GalleryViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });

  TabScreenRegistry::add<GalleryCoverFlowViewController>(
      [](GalleryCoverFlowViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });

  // The album tabs are list screens: the factory gives them the row colours too.
  TabScreenRegistry::add<FlickrViewController>(
      [](FlickrViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<PicasaViewController>(
      [](PicasaViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });

  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(FlickrTableCell::kInterfaceFile, FlickrTableCell::loadInterfaceFile);
  layouts.add(PicasaTableCell::kInterfaceFile, PicasaTableCell::loadInterfaceFile);
  layouts.add(GalleryViewController::kInterfaceFile, GalleryViewController::loadInterfaceFile);
  // Phone and tablet names share one builder, which picks its starting size from the device and
  // not from the name.
  layouts.add(GalleryViewController::kTabletInterfaceFile, GalleryViewController::loadInterfaceFile);
  layouts.add(GalleryCoverFlowViewController::kInterfaceFile, GalleryCoverFlowViewController::loadInterfaceFile);
  layouts.add(GalleryCoverFlowViewController::kTabletInterfaceFile, GalleryCoverFlowViewController::loadInterfaceFile);
}

}  // namespace zv
