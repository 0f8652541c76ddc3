/*
 * Shows one menu item from two sources: the row handed over by the list fills the name and price,
 * and a second request, made with the row's id, fills the web view with the description. The
 * opener must set masterData before the view loads, because viewDidLoad builds the request from
 * it. The views come from loadInterfaceFile, which also stores them in the screen's outlets.
 */
#include "features/listings/MenuItemDetailViewController.h"

#include "features/listings/MenuItemsViewController.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

MenuItemDetailViewController::MenuItemDetailViewController() : AMDetailViewController(kInterfaceFile) {}

std::shared_ptr<platform::View> MenuItemDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 416));
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  auto name = std::make_shared<platform::Label>(platform::Rect(12, 8, 200, 44));
  name->font = platform::Font::boldSystemFont(18);
  name->numberOfLines = 2;
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(name);

  // The name ends at 12 + 200 = 212 and the price starts at 216. On a wider view the name
  // stretches, while the price keeps its width and its distance from the right edge.
  auto price = std::make_shared<platform::Label>(platform::Rect(216, 8, 92, 44));
  price->font = platform::Font::boldSystemFont(18);
  price->textAlignment = platform::TextAlignment::Right;
  price->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  view->addSubview(price);

  auto web = std::make_shared<platform::WebView>(platform::Rect(0, 60, 320, 356));
  web->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(web);

  // Outlets are set only when the owner is this screen; for another owner the views are still
  // built and returned.
  if (auto* screen = dynamic_cast<MenuItemDetailViewController*>(&owner)) {
    screen->lblName = name;
    screen->lblPrice = price;
    screen->webView = web;
  }
  return view;
}

void MenuItemDetailViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  // The arguments and address are set before the base class's viewDidLoad runs, so that it finds
  // them ready.
  feedArgs =
      ContentRequest::standardArgs(0, ContentRequest::kAppCodeArg, {{"id", platform::stringValue(masterData, "id")}});
  feedURL = ContentRequest::address("menu_item_detail");
  AMDetailViewController::viewDidLoad();
}

void MenuItemDetailViewController::populateFromMaster() {
  if (lblName) lblName->text = platform::stringValue(masterData, "title");
  // Uses the list's own rule, so an item whose price is hidden in its row has none here either.
  if (lblPrice && MenuItemsViewController::showsPrice(masterData))
    lblPrice->text = platform::stringValue(masterData, "price");
}

void MenuItemDetailViewController::populateFromDetail() {
  // An answer carrying an error key leaves the web view as it was.
  if (webView && !platform::has(detailData, "error"))
    webView->loadHTMLString(platform::stringValue(detailData, "description"));
}

}  // namespace zv
