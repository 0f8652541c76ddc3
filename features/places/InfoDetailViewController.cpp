/*
 * Shows one item's HTML in a web view and counts how far links have led away from it. viewDidLoad
 * names the feed and attaches the delegate, and populateFromDetail renders the description with
 * the count back at -1. A finished load raises the count unless it was a step back, so 0 is the
 * item's page and from 1 on a Back button is offered. backButton lowers the count, then steps the
 * web view back or, at 0, renders the item again. The delegate is off while the screen is away.
 */
#include "features/places/InfoDetailViewController.h"

#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

InfoDetailViewController::InfoDetailViewController() : AMDetailViewController(kInterfaceFile) {}

// The web view is shared and may outlive this screen, so it is detached first and stopped after.
InfoDetailViewController::~InfoDetailViewController() {
  if (webview) {
    webview->setDelegate({});
    webview->stopLoading();
  }
}

std::shared_ptr<platform::View> InfoDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  bool pad = platform::Device::isPad();
  platform::Rect whole = pad ? platform::Rect(0, 0, 768, 955) : platform::Rect(0, 0, 320, 416);
  auto view = std::make_shared<platform::View>(whole);
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto web = std::make_shared<platform::WebView>(whole);
  web->autoresizingMask = view->autoresizingMask;
  view->addSubview(web);
  // An owner of another class gets the view but no webview, which is why the methods below test it
  // for null.
  if (auto* screen = dynamic_cast<InfoDetailViewController*>(&owner)) screen->webview = web;
  return view;
}

std::string InfoDetailViewController::pageHTML(const std::string& description) {
  return description +
         " <meta name=\"viewport\" content=\"width=device-width\" /><meta name='viewport' "
         "content='initial-scale=1.0,maximum-scale=5.0'/>";
}

void InfoDetailViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  // The flags leave the tab out, so 0 is passed for it: item 201 asks with app_code, device and
  // id=201.
  feedArgs = ContentRequest::standardArgs(0, ContentRequest::kAppCodeArg | ContentRequest::kDeviceArg,
                                          {{"id", std::to_string(itemID)}});
  feedURL = ContentRequest::address("info_item_detail");
  AMDetailViewController::viewDidLoad();
  if (webview) {
    webview->opaque = false;
    webview->backgroundColor = platform::Color::clear();
    webview->setDelegate(weakAs<platform::WebViewDelegate>());
    // Room for the advertisement banner below.
    if (!platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), "AdWhirlID").empty())
      webview->setFrame(platform::Device::isPad() ? platform::Rect(0, 0, 768, 845) : platform::Rect(0, 0, 320, 317));
  }
  counter = -1;
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

void InfoDetailViewController::viewWillAppear(bool animated) {
  AMDetailViewController::viewWillAppear(animated);
  // The web view stayed with the screen while it was away: it listens
  // again and shows the item's page from the start.
  if (webview) webview->setDelegate(weakAs<platform::WebViewDelegate>());
  // Without a description yet this returns at once and leaves the page to a later call.
  populateFromDetail();
}

void InfoDetailViewController::viewWillDisappear(bool animated) {
  AMDetailViewController::viewWillDisappear(animated);
  if (!webview) return;
  // Detached before stopping, so a load that ends while the screen is away cannot raise counter.
  webview->setDelegate({});
  webview->stopLoading();
}

void InfoDetailViewController::populateFromDetail() {
  if (!webview || !platform::isNonEmptyString(detailData, "description")) return;
  // Pages are counted from the item's own: it may load more than once
  // (from the cache, on appearing), and each time is the start again.
  counter = -1;
  // A step back cut short by this load would otherwise swallow the item page's own finish and
  // leave counter at -1.
  steppingBack_ = false;
  // Removes the button only if it is this screen's own. Before backItem_ exists, an empty slot
  // compares equal too, and the reset changes nothing.
  if (navigationItem()->rightBarButtonItem == backItem_) navigationItem()->rightBarButtonItem.reset();
  webview->loadHTMLString(pageHTML(platform::stringValue(detailData, "description")));
}

void InfoDetailViewController::webViewDidFinishLoad(platform::WebView&) {
  // A step back shows a page already counted.
  if (steppingBack_) {
    steppingBack_ = false;
    return;
  }
  // The item's page takes -1 to 0 and needs no Back; the first link followed gives 1.
  ++counter;
  if (counter < 1) return;
  // This screen holds backItem_, which holds the action, so a strong pointer here would keep the
  // screen alive for good.
  std::weak_ptr<InfoDetailViewController> weak = sharedAs<InfoDetailViewController>();
  auto back = [weak] {
    if (auto self = weak.lock()) self->backButton();
  };
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp()) {
    // Made once and reused, so that populateFromDetail can recognise it by comparing pointers.
    if (!backItem_)
      backItem_ = std::make_shared<platform::BarButtonItem>(localizedString("Back"), platform::BarButtonItemStyle::Plain,
                                                            back);
    navigationItem()->rightBarButtonItem = backItem_;
    return;
  }
  shell->addNavigationBarButtonLeftWithType(-1, localizedString("Back"), back);
}

void InfoDetailViewController::backButton() {
  if (!webview || counter < 1) return;
  --counter;
  // Back at the item's page: loaded afresh, and no way further back.
  if (counter == 0) {
    // From 1 the count falls to 0 here, goes to -1 in populateFromDetail, and returns to 0 when
    // the page has loaded.
    populateFromDetail();
    return;
  }
  // Set only when there is a page to go back to: with no load to clear the flag, the next link
  // followed would go uncounted.
  steppingBack_ = webview->canGoBack();
  webview->goBack();
}

}  // namespace zv
