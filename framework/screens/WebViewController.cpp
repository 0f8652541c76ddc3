/*
 * Shows a web address in a tab or pushed screen, and decides for each link whether it loads in the
 * page or goes to the system. The address and display flags must be set first; loadView then
 * builds the web view and toolbar, and viewDidLoad sizes them around the ad banner. Loading starts
 * in viewDidAppear, once the screen is the web view's delegate, so even the first request passes
 * through the link routing. Leaving the screen drops the delegate, stops the load and puts the
 * banner back.
 */
#include "framework/screens/WebViewController.h"

#include <algorithm>
#include <cctype>

#include "framework/shell/AppShell.h"
#include "framework/helpers/Commons.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/social/SocialSettings.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/social/TellAFriend.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ImageView.h"

namespace zv {
namespace {

// Read from the user defaults on each call, so a settings change takes effect at the next use
// without rebuilding the screen.
platform::Value settings() { return platform::UserDefaults::standard().objectForKey("settings"); }

// The ad switch is simply a non-empty AdWhirlID string in the settings; "" turns off the banner's
// layout and moves.
bool adsAreOn() { return platform::isNonEmptyString(settings(), "AdWhirlID"); }

// The scheme of a link, lower case; empty when it has none.
std::string schemeOf(const std::string& url) {
  // Any character outside letters, digits, "+", "-" and "." before the first colon means there is
  // no scheme: "/a:b" gives "", while "TEL:123" gives "tel".
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return "";
  }
  return platform::asciiLowercase(url.substr(0, colon));
}

// The leading dot in the suffix keeps lookalike hosts out. "itunes.apple.com" ends in ".apple.com"
// and matches; "notapple.com" does not, and "apple.com" is shorter than the suffix, so it stays an
// ordinary page.
bool isStoreLink(const std::string& url) {
  auto parsed = platform::Url::parse(url);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return false;
  std::string host = platform::asciiLowercase(parsed->host);
  std::string suffix = std::string(".") + WebViewController::kStoreDomain;
  return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

WebViewController::WebViewController() = default;

void WebViewController::registerClass() {
  TabScreenRegistry::add<WebViewController>([](WebViewController& screen, const TabScreenRegistry::Tab& tab) {
    screen.setPropertiesFromTab(tab.descriptor);
  });
  TabScreenRegistry::markAdFree("WebViewController");
}

// Must run before the view loads, since viewDidLoad and viewDidAppear read these fields. Only the
// exact text "YES" turns openInSafari on; a missing or differently written value leaves it off.
void WebViewController::setPropertiesFromTab(const platform::Value& tab) {
  strURL = platform::stringValue(tab, "URL");
  tab_id = static_cast<int>(platform::intValue(tab, "tab_id"));
  showNavigationBar = static_cast<int>(platform::intValue(tab, "showNavigationBar"));
  openInSafari = platform::stringValue(tab, "openInSafari") == "YES";
}

// --- screen

void WebViewController::loadView() {
  AMDetailSharingViewController::loadView();
  // Both views present means they were built by an earlier call; building again would stack a
  // second pair on the root view.
  if (webview && toolBarView) return;
  auto root = view();
  platform::Rect bounds = root->bounds();
  double barHeight = platform::Toolbar::kHeight;
  webview = std::make_shared<platform::WebView>(platform::Rect(0, 0, bounds.width(), bounds.height() - barHeight));
  webview->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  webview->scalesPageToFit = true;
  root->addSubview(webview);

  // The screen owns the buttons and the buttons own their actions, so a strong pointer in an
  // action would form a cycle and the screen would never be freed. An action that outlives the
  // screen finds the lock empty and does nothing.
  std::weak_ptr<WebViewController> weak = sharedAs<WebViewController>();
  auto act = [weak](void (WebViewController::*action)()) {
    return [weak, action] {
      if (auto self = weak.lock()) (self.get()->*action)();
    };
  };
  btnBack = std::make_shared<platform::BarButtonItem>("◀", platform::BarButtonItemStyle::Plain,
                                                      act(&WebViewController::goBack));
  btnForward = std::make_shared<platform::BarButtonItem>("▶", platform::BarButtonItemStyle::Plain,
                                                         act(&WebViewController::goForward));
  btnRefresh = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Refresh,
                                                         act(&WebViewController::refreshLink));
  // This action needs an argument, which act cannot pass: the button hands itself over so the
  // sheet can be anchored to it on a tablet.
  btnShare = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Action, [weak] {
    if (auto self = weak.lock()) self->openLinkInSafari(self->btnShare);
  });
  auto space = [] { return std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr); };
  toolBarView = std::make_shared<platform::Toolbar>(platform::Rect(0, bounds.height() - barHeight, bounds.width(), barHeight));
  // The flexible top margin keeps the bar at the bottom when the root view changes height, while
  // the web view takes up the difference.
  toolBarView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  toolBarView->setItems({btnBack, space(), btnForward, space(), btnRefresh, space(), btnShare});
  root->addSubview(toolBarView);
}

void WebViewController::viewDidLoad() {
  const auto& social = SocialSettings::shared();
  // The social keys are put in place before the base class's viewDidLoad runs, so they are already
  // there for anything it starts.
  twitterOAuthConsumerKey = social.twitterConsumerKey;
  twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  platform::UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);
  AMDetailSharingViewController::viewDidLoad();
  // The remaining steps only lay out and dress a page that this mode never loads.
  if (openInSafari) return;

  bool pad = platform::Device::isPad();
  if (adsAreOn() && webview) {
    // The banner's room is measured from the top of the screen, so the page
    // keeps this size whatever the container makes of the screen.
    webview->autoresizingMask = platform::ViewAutoresizingNone;
    webview->setFrame(pad ? platform::Rect(0, 0, 768, 867) : platform::Rect(0, 0, 320, 317));
  }
  // With the bar hidden the page takes over its strip. This must follow the banner sizing, because
  // it adds to the current height: 317 on a phone with ads becomes 361 with a 44-point bar. In the
  // other order the fixed frame would overwrite the gain.
  if (showNavigationBar == 0) {
    if (toolBarView) toolBarView->hidden = true;
    if (webview) {
      platform::Rect f = webview->frame();
      webview->setFrame(platform::Rect(0, 0, f.width(), f.height() + platform::Toolbar::kHeight));
    }
  }
  if (platform::Device::systemVersionNumber() < 5.0) viewDidAppear(true);
  setWebViewTransparent(true);
  // Only an indicator that exists by now is moved to the middle of the page area;
  // refreshController later makes a new one centred on the whole view.
  if (activityIndicator && webview) activityIndicator->setCenter(webview->center());
}

// Changes only the banner's vertical place; its x and size stay. Without a root controller or a
// banner there is nothing to move.
void WebViewController::moveAdView(double y) {
  auto root = rootController();
  if (!root || !root->adView) return;
  platform::Rect f = root->adView->frame();
  root->adView->setFrame(platform::Rect(f.x(), y, f.width(), f.height()));
}

void WebViewController::viewWillAppear(bool animated) {
  AMDetailSharingViewController::viewWillAppear(animated);
  // The banner moves up only when the toolbar is set to show. With showNavigationBar at 0 it stays
  // where it was, though viewDidDisappear still places it afterwards.
  if (adsAreOn() && showNavigationBar == 1) moveAdView(platform::Device::isPad() ? 862 : 320);
}

void WebViewController::viewDidAppear(bool animated) {
  // Runs at every appearance, so returning to the tab opens the address again. The early return
  // also skips the delegate, the load and the base class's step.
  if (openInSafari) {
    platform::Application::shared().openURL(strURL);
    return;
  }
  std::string barColour = platform::stringValue(settings(), "NavigationBarColor");
  // Values of four characters or fewer, the empty one included, leave the bar's own tint.
  if (barColour.size() > 4 && toolBarView) toolBarView->tintColor = Commons::colorWithHexString(barColour);
  // Must come before refreshController: without the delegate the first request would skip the link
  // routing, and its start and end would not reach the indicators.
  if (webview) webview->setDelegate(weakAs<platform::WebViewDelegate>());
  refreshController();
  AMDetailSharingViewController::viewDidAppear(animated);
  if (tabBarLayout())
    if (auto root = rootController()) root->hideAdView();
}

void WebViewController::viewWillDisappear(bool animated) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  if (webview) {
    // The delegate goes first, so the stop below reports nothing to a screen that is leaving. That
    // is why both indicators are switched off by hand here.
    webview->setDelegate({});
    webview->stopLoading();
  }
  if (activityIndicator) activityIndicator->stopAnimating();
  AMDetailSharingViewController::viewWillDisappear(animated);
  if (tabBarLayout())
    if (auto root = rootController()) root->showAdView();
}

void WebViewController::viewDidDisappear(bool animated) {
  if (adsAreOn()) moveAdView(platform::Device::isPad() ? 905 : 361);
  AMDetailSharingViewController::viewDidDisappear(animated);
}

void WebViewController::viewDidUnload() {
  if (webview) {
    webview->setDelegate({});
    webview->stopLoading();
  }
  // Letting go of the web view and toolbar is what makes loadView build new ones the next time the
  // view is needed.
  btnBack.reset();
  btnForward.reset();
  btnRefresh.reset();
  btnShare.reset();
  toolBarView.reset();
  webview.reset();
  AMDetailSharingViewController::viewDidUnload();
}

// --- loading

void WebViewController::refreshController() {
  // Also the retry action of the failure notice, so it can run many times; the previous indicator
  // is taken off the view first or they would pile up.
  if (strURL.empty() || !webview) return;
  if (activityIndicator) activityIndicator->removeFromSuperview();
  activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  activityIndicator->setFrame(platform::Rect(0, 0, 40, 40));
  // The indicator is not started here. webViewDidStartLoad starts it, so an address that is
  // refused or handed to the system shows no spinner.
  activityIndicator->hidesWhenStopped = true;
  auto root = view();
  activityIndicator->setCenter(platform::Point{root->bounds().midX(), root->bounds().midY()});
  root->addSubview(activityIndicator);
  // Every scheme is made legal the same way; escapes already written stay.
  webview->loadRequest(platform::encodeIllegalCharacters(strURL));
}

// Counts on the web view's first subview being its scroll view, whose image views are the shadows.
// If there are no subviews, only the background colour changes.
void WebViewController::setWebViewTransparent(bool transparent) {
  if (!webview) return;
  webview->backgroundColor = transparent ? platform::Color::clear() : platform::Color::whiteColor();
  if (webview->subviews().empty()) return;
  for (const auto& sub : webview->subviews().front()->subviews())
    if (std::dynamic_pointer_cast<platform::ImageView>(sub)) sub->hidden = transparent;
}

void WebViewController::goBack() {
  if (webview) webview->goBack();
}

void WebViewController::goForward() {
  if (webview) webview->goForward();
}

// Reloads the page now showing, whereas refreshController goes back to strURL.
void WebViewController::refreshLink() {
  if (webview) webview->reload();
}

// --- link routing and progress

bool WebViewController::webView(platform::WebView& view, const platform::UrlRequest& request,
                                platform::WebViewNavigationType) {
  const std::string& url = request.url;
  auto& application = platform::Application::shared();
  // Tested before the plain web schemes, because store links are http or https themselves and
  // would otherwise load inside.
  if (isStoreLink(url)) {
    application.openURL(url);
    // Returning false cancels the tapped link, and the short page loaded here takes its place.
    view.loadHTMLString(kStorePage);
    return false;
  }
  std::string scheme = schemeOf(url);
  // schemeOf has already lowered the case, so "MAILTO:" is caught as well.
  if (scheme.rfind("mailto", 0) == 0) {
    application.openURL(url);
    view.loadHTMLString(kMailPage);
    return false;
  }
  if (scheme == "http" || scheme == "https" || scheme == "about") return true;
  // No other scheme reaches the page (local files, scripts); what the
  // system takes leaves for it.
  if (application.classify(url) != platform::UrlKind::Other) application.openURL(url);
  return false;
}

void WebViewController::webViewDidStartLoad(platform::WebView&) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  if (activityIndicator) activityIndicator->startAnimating();
  if (btnBack) btnBack->enabled = true;
  if (btnForward) btnForward->enabled = true;
}

// Shared by success and failure, so both indicators stop whichever way a load ends.
void WebViewController::loadEnded() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  if (activityIndicator) activityIndicator->stopAnimating();
}

void WebViewController::webViewDidFinishLoad(platform::WebView& page) {
  loadEnded();
  // An earlier failure may have hidden the web view; a page that loads brings it back and clears
  // the notice.
  page.hidden = false;
  if (isViewLoaded()) LoadFailureNotice::hide(*view());
}

void WebViewController::webView(platform::WebView& page, const platform::Error& error) {
  // Comes before the cancelled check, so a load that was given up still stops the indicators.
  loadEnded();
  // A load given up for another says nothing; any other failure is said
  // once, in the app's words with a retry. The browser's own page of the
  // failure (in its words, its address running off the screen) stays out
  // of sight until a page loads.
  if (error.domain == platform::kUrlErrorDomain && error.code == platform::kUrlErrorCancelled) return;
  if (!isViewLoaded()) return;
  page.hidden = true;
  // The retry loads strURL, not the link that failed. The web view's top edge is passed on as the
  // notice's position.
  LoadFailureNotice::showRetrying(
      *this, [](WebViewController& self) { self.refreshController(); }, webview ? webview->frame().y() : 0);
}

// --- sharing

std::string WebViewController::formatTwitterUpdate() { return TellAFriend::twitterUpdate(); }
// Subject and body, like the tweet text, come from TellAFriend and do not depend on the page
// showing.
std::string WebViewController::formatEmailSubject() { return TellAFriend::emailSubject(); }
std::string WebViewController::formatEmailBody() { return TellAFriend::emailBody(); }

void WebViewController::openLinkInSafari(const std::shared_ptr<platform::BarButtonItem>& sender) {
  auto delegate = sharedAs<platform::ActionSheetDelegate>();
  // The two sheets differ in buttons but share their order: on a tablet email fills the slot
  // before the other titles, so Facebook has index 1 on both. didDismissWithButtonIndex relies on
  // that.
  if (platform::Device::isPad()) {
    actionSheet = std::make_shared<platform::ActionSheet>(
        "", delegate, "", localizedString("Share by Email"),
        std::vector<std::string>{localizedString("Share on Facebook"), localizedString("Share on Twitter")});
    actionSheet->showFromBarButtonItem(sender, true);
  } else {
    actionSheet = std::make_shared<platform::ActionSheet>(
        "", delegate, localizedString("Cancel"), "",
        std::vector<std::string>{localizedString("Share by Email"), localizedString("Share on Facebook"),
                                 localizedString("Share on Twitter"), localizedString("Share by SMS")});
    actionSheet->showInView(view());
  }
}

void WebViewController::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (sheet.tag >= 1) return;
  if (buttonIndex == TellAFriend::kFacebook) {
    postToFacebook(detailData);
    return;
  }
  // Email, Twitter, SMS and cancel are left to the base class.
  AMDetailSharingViewController::didDismissWithButtonIndex(sheet, buttonIndex);
}

// --- modal routing

void WebViewController::presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) {
  ContainerModalRouting::present(*this, controller);
}

// The animation flag is ignored, here and in the dismissal below; both overloads take the same
// route.
void WebViewController::presentModalViewController(const std::shared_ptr<platform::ViewController>& controller,
                                                   bool) {
  ContainerModalRouting::present(*this, controller);
}

void WebViewController::dismissModalViewController(bool) { dismissModalViewController(); }

void WebViewController::dismissModalViewController() { ContainerModalRouting::dismiss(*this, true); }

}  // namespace zv
