/*
 * Runs a business's home page: a background picture, up to three action buttons and a grid of
 * tiles that open other tabs. Loading the view places the buttons and sets up the feed request;
 * populateFromDetail then reads the reply from detailData and adds pictures, location updates,
 * music bar and tiles. Taps on buttons and tiles go back to the same detailData for addresses and
 * tabs. Picture loaders report through delegate calls, where tag and pointer tell which loader is
 * meant. Callbacks that may come late hold the screen weakly, so they do nothing once it is gone.
 */
#include "features/home/HomeViewController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/helpers/DeviceLinks.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/PhotoPicker.h"
#include "framework/shell/AppShell.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/screens/ListRows.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/TellAFriend.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::UserDefaults;
using platform::Value;

namespace {

Value settingsRecord() { return UserDefaults::standard().objectForKey("settings"); }

// One text of the settings record, read in place.
std::string settingsText(const char* key) {
  return UserDefaults::standard().read("settings", [key](const Value& settings) { return stringValue(settings, key); });
}

// A descriptor value as text, whether the server sent "12" or 12.
std::string text(const Value& dict, const char* key) {
  // A missing key and a null both give "", so two entries that lack the same key compare as equal.
  const Value* v = platform::find(dict, key);
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer() || v->is_number_unsigned()) return std::to_string(v->get<long long>());
  return v->dump();
}

// Ease-out with an overshoot: passes its end a little, then settles.
double backOut(double p) {
  // At p = 0 the terms cancel to 0 and at p = 1 the result is exactly 1. Halfway, at p = 0.5, it
  // is already about 1.09, some 9 percent past the end.
  constexpr double c1 = 1.70158, c3 = c1 + 1;
  double q = p - 1;
  return 1 + c3 * q * q * q + c1 * q * q;
}

// Makes a button that calls the given member function on the home screen. The size is only a
// start; layOutButtons sets the real frame.
std::shared_ptr<platform::Button> actionButton(int tag, void (HomeViewController::*action)(),
                                               HomeViewController& home) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(0, 0, 85, 37));
  button->tag = tag;
  // Three titles fit the 85-point row.
  button->titleLabel()->font = platform::Font::boldSystemFont(13);
  // The screen holds the button and the button holds this closure, so a strong pointer here would
  // keep both alive for good.
  std::weak_ptr<HomeViewController> weak = home.sharedAs<HomeViewController>();
  button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
    if (auto self = weak.lock()) ((*self).*action)();
  });
  return button;
}

// Builds the view and fills the screen's own members with its parts, so the screen can reach them
// without searching.
std::shared_ptr<platform::View> buildHome(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* home = dynamic_cast<HomeViewController*>(&owner);
  // An owner of another class gets just the white view.
  if (!home) return view;
  Rect whole(0, 0, frame.width(), frame.height());
  home->imgBackground = std::make_shared<platform::ImageView>(whole);
  home->imgBackground->contentMode = platform::ContentMode::ScaleToFill;
  home->imgBackground->autoresizingMask = platform::ViewAutoresizingFlexibleWidth |
                                          platform::ViewAutoresizingFlexibleHeight;
  // The order of adding is the stacking order: the single picture at the back, the sliding
  // pictures over it, the buttons on top where they can be tapped.
  view->addSubview(home->imgBackground);
  home->imageBackgroundScrollView = std::make_shared<SlidingImageView>(whole);
  home->imageBackgroundScrollView->pagingEnabled = true;
  home->imageBackgroundScrollView->showsHorizontalScrollIndicator = false;
  home->imageBackgroundScrollView->autoresizingMask = home->imgBackground->autoresizingMask;
  view->addSubview(home->imageBackgroundScrollView);
  home->btn_HomeView_CallUS = actionButton(HomeViewController::kCallTag, &HomeViewController::btnCall, *home);
  home->btn_HomeView_Directions =
      actionButton(HomeViewController::kDirectionsTag, &HomeViewController::btnDirections, *home);
  home->btn_HomeView_TellFriend =
      actionButton(HomeViewController::kTellFriendTag, &HomeViewController::btnTellFriend, *home);
  view->addSubview(home->btn_HomeView_CallUS);
  view->addSubview(home->btn_HomeView_Directions);
  view->addSubview(home->btn_HomeView_TellFriend);
  return view;
}

}  // namespace

void HomeViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  // One builder serves both devices and only the frame differs; what else depends on the device is
  // decided in viewDidLoad.
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildHome(o, Rect(0, 0, 320, 411)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildHome(o, Rect(0, 0, 768, 955)); });
}

// Loaders, location manager and fly-in timers may still have work under way, so each is cut off
// before the members go.
HomeViewController::~HomeViewController() {
  listings::dropLoader(backgroundImageView);
  listings::dropLoader(homeBtnImageView);
  if (locationManager) locationManager->setDelegate({});
  for (auto& timer : flyIns_) timer->invalidate();
}

// Entries are null once viewDidUnload has reset them, so callers check each one.
std::vector<std::shared_ptr<platform::Button>> HomeViewController::buttons() const {
  return {btn_HomeView_CallUS, btn_HomeView_Directions, btn_HomeView_TellFriend};
}

// --- set-up

void HomeViewController::viewDidLoad() {
  bool pad = platform::Device::isPad();
  // Calling is switched off on tablets whatever the descriptor says.
  if (pad) btn_CallEnabled = false;
  // These frames are the base from which the banner shift below and the music bar later move the
  // buttons.
  layOutButtons();

  auto home = view();
  auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  spinner->setFrame(Rect(0, 0, 40, 40));
  spinner->setCenter({home->bounds().midX(), home->bounds().midY()});
  activityIndicator = spinner;
  home->addSubview(spinner);
  spinner->startAnimating();
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);

  // The request's fields are filled in before the base class's viewDidLoad runs, so that it finds
  // them ready.
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedArgs = ContentRequest::standardArgs(tab_id);
  feedURL = ContentRequest::address("home");
  // Without its reply the home has no picture and no buttons: a blank page.
  showsLoadFailure = true;

  // The build's own keys until the reply brings the business's.
  const auto& social = SocialSettings::shared();
  twitterOAuthConsumerKey = social.twitterConsumerKey;
  twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);

  ParentDetailSharingViewController::viewDidLoad();

  // With an AdWhirlID in the settings the buttons make room for a banner: in a phone's row they go
  // up from y 360 to 310.
  if (!settingsText("AdWhirlID").empty()) {
    double shift = pad ? 70 : 50;
    for (int tag : {kCallTag, kDirectionsTag, kTellFriendTag})
      if (auto button = home->viewWithTag(tag)) {
        Rect f = button->frame();
        button->setFrame(Rect(f.x(), f.y() - shift, f.width(), f.height()));
      }
  }

  // Under a tab bar the page shows no navigation bar. In the other layout it keeps the bar and
  // gets its own Back item, which plays the shrinking exit before leaving.
  if (tabBarLayout()) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  } else {
    std::weak_ptr<HomeViewController> weak = sharedAs<HomeViewController>();
    navigationItem()->leftBarButtonItem = std::make_shared<platform::BarButtonItem>(
        localizedString("Back"), platform::BarButtonItemStyle::Bordered, [weak] {
          if (auto self = weak.lock()) self->viewWilHide();
        });
  }

  // A button picture that the root controller already holds is put on at once, without waiting for
  // the reply.
  if (auto root = rootController(); root && root->customButtonImage) applyCustomButtonImage(root->customButtonImage, false);
}

// Shows the enabled buttons and spreads them by how many there are: side by side in the tab bar
// layout, stacked otherwise.
void HomeViewController::layOutButtons() {
  bool pad = platform::Device::isPad();
  struct Slot {
    std::shared_ptr<platform::Button> button;
    bool enabled;
    const char* title;
  };
  // Left to right in a row; bottom to top in a column.
  std::vector<Slot> slots = {{btn_HomeView_CallUS, btn_CallEnabled && !pad, "Call Us"},
                             {btn_HomeView_Directions, btn_DirectionsEnabled, "Directions"},
                             {btn_HomeView_TellFriend, btn_TellFriendEnabled, "Tell Friend"}};
  // Holds only the enabled buttons, so a disabled one leaves no gap in the row or column.
  std::vector<std::shared_ptr<platform::Button>> shown;
  for (const auto& slot : slots) {
    if (!slot.button) continue;
    slot.button->hidden = !slot.enabled;
    if (!slot.enabled) continue;
    slot.button->setTitle(localizedString(slot.title));
    slot.button->setTitleColor(ObjectStore::objectStore().get<platform::Color>("ButtonTextColor"));
    shown.push_back(slot.button);
  }
  if (tabBarLayout()) {
    std::vector<double> xs;
    if (pad) {
      // Calling is off on tablets, so at most two buttons appear here. A single one at 342, 85
      // wide, sits in the middle of the 768-point page.
      xs = shown.size() >= 2 ? std::vector<double>{273, 411} : std::vector<double>{342};
    } else {
      switch (shown.size()) {
        case 3: xs = {20, 117, 215}; break;
        case 2: xs = {70, 172}; break;
        default: xs = {118}; break;
      }
    }
    double y = pad ? 898 : 360;
    // With no button enabled xs still has one entry; the check on shown keeps the loop from
    // running.
    for (std::size_t i = 0; i < shown.size() && i < xs.size(); ++i) shown[i]->setFrame(Rect(xs[i], y, 85, 37));
  } else {
    Rect first = pad ? Rect(219, 868, 330, 68) : Rect(20, 360, 290, 37);
    double step = pad ? 115 : 45;
    double y = first.y();
    // Works upwards from the last button. With all three on a phone, Tell Friend lands at 360,
    // Directions at 315 and Call Us at 270.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it, y -= step)
      (*it)->setFrame(Rect(first.x(), y, first.width(), first.height()));
  }
}

// Leaving the page brings the navigation bar back for the next screen, so it has to be hidden
// again on each return.
void HomeViewController::viewDidAppear(bool animated) {
  ParentDetailSharingViewController::viewDidAppear(animated);
  if (tabBarLayout())
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
}

void HomeViewController::viewWillDisappear(bool animated) {
  if (tabBarLayout())
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
  ParentDetailSharingViewController::viewWillDisappear(animated);
}

bool HomeViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) {
  if (platform::Device::isPad())
    return o == platform::InterfaceOrientation::Portrait || o == platform::InterfaceOrientation::PortraitUpsideDown;
  return o == platform::InterfaceOrientation::Portrait;
}

// Lets go of what belongs to the unloaded view. The timers are stopped first, and the background
// loader is dropped so that it does not report to a page without a view.
void HomeViewController::viewDidUnload() {
  for (auto& timer : flyIns_) timer->invalidate();
  flyIns_.clear();
  tiles.clear();
  btn_HomeView_CallUS.reset();
  btn_HomeView_Directions.reset();
  btn_HomeView_TellFriend.reset();
  imageBackgroundScrollView.reset();
  imgBackground.reset();
  listings::dropLoader(backgroundImageView);
  ParentDetailSharingViewController::viewDidUnload();
}

// --- the reply

void HomeViewController::populateFromDetail() {
  const Value& home = detailData;
  // A reply without its own keys keeps the build's.
  if (platform::isNonEmptyString(home, "twitter_key")) twitterOAuthConsumerKey = stringValue(home, "twitter_key");
  if (platform::isNonEmptyString(home, "twitter_secret"))
    twitterOAuthConsumerSecret = stringValue(home, "twitter_secret");
  // Unlike the Twitter keys, this one is written on every reply: without an id in the reply the
  // build's own replaces whatever an earlier reply stored.
  UserDefaults::standard().setString("FacebookAPPID", platform::isNonEmptyString(home, "facebook_api_key")
                                                          ? stringValue(home, "facebook_api_key")
                                                          : SocialSettings::shared().facebookAppID);

  if (btn_DirectionsEnabled) {
    // A manager from an earlier reply is detached first, so a late fix from it cannot set the flag
    // that is cleared below.
    if (locationManager) locationManager->setDelegate({});
    locationManager = platform::LocationManager::create();
    locationManager->setDelegate(weakAs<platform::LocationManagerDelegate>());
    locationManager->desiredAccuracy = platform::kLocationAccuracyKilometer;
    // In metres: smaller moves are not reported.
    locationManager->distanceFilter = 500;
    // Cleared before the updates start, so that btnDirections waits for a fix from the new
    // manager.
    m_foundLocation = false;
    locationManager->startUpdatingLocation();
  }

  auto homeView = view();
  Rect bounds = homeView->bounds();
  const Value* image = platform::find(home, "image");
  std::string picture = image ? stringValue(*image) : "";
  // The picture comes in one of two forms: image data inside the reply, decoded here, or an
  // address, fetched by a loader. Any other value leaves the background as it is.
  if (ContentRequest::holdsInlineImage(picture)) {
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(picture)) {
      std::weak_ptr<HomeViewController> weak = sharedAs<HomeViewController>();
      decodeImageData(std::move(*bytes), [weak](std::shared_ptr<platform::Image> decoded) {
        // Decoding may finish after the screen is gone or its view unloaded, so both are checked.
        if (auto self = weak.lock(); self && self->imgBackground) self->imgBackground->image = decoded;
      });
    }
  } else if (image && image->is_string()) {
    mySpinny = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    mySpinny->setFrame(Rect(0, 0, 40, 40));
    mySpinny->setCenter({bounds.midX(), bounds.midY()});
    homeView->addSubview(mySpinny);
    mySpinny->startAnimating();
    // A loader still busy from an earlier reply is cut off and taken out before the new one
    // replaces it.
    if (backgroundImageView) {
      backgroundImageView->delegate.reset();
      backgroundImageView->removeFromSuperview();
    }
    backgroundImageView = std::make_shared<AsyncImageView>(Rect(0, 0, bounds.width(), bounds.height()), false);
    backgroundImageView->tag = kBackgroundImageTag;
    backgroundImageView->highPirorityQueue = true;
    // Set before loading starts, so a picture that is ready at once is reported too.
    backgroundImageView->delegate = weakAs<AsyncImageViewDelegate>();
    // Placed just over the empty background and so still under the sliding pictures and the
    // buttons.
    homeView->insertSubviewAbove(backgroundImageView, imgBackground.get());
    backgroundImageView->loadImageFromURL(picture);
  }

  if (tabBarLayout()) {
    // The sliding pictures belong to the tab bar layout alone; in the other one their view is
    // hidden, or it would lie over the background.
    if (stringValue(home, "manyImages") == "YES" && imageBackgroundScrollView)
      imageBackgroundScrollView->initializeSlidingView(home, weakAs<SlidingImageViewDelegate>());
    startMusicBar();
  } else if (imageBackgroundScrollView) {
    imageBackgroundScrollView->hidden = true;
  }

  auto root = rootController();
  std::string customButton = stringValue(home, "CustomButton");
  // A picture held by the root controller wins over the reply. With neither that nor a
  // "CustomButton" key, a null picture is applied, which takes any custom background off the
  // buttons.
  if ((root && root->customButtonImage) || !platform::has(home, "CustomButton")) {
    applyCustomButtonImage(root ? root->customButtonImage : nullptr, true);
  } else if (ContentRequest::holdsInlineImage(customButton)) {
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(customButton)) {
      std::weak_ptr<HomeViewController> weak = sharedAs<HomeViewController>();
      decodeImageData(std::move(*bytes), [weak](std::shared_ptr<platform::Image> decoded) {
        // Applying by tag goes through view(), so this is skipped when the view is not loaded.
        if (auto self = weak.lock(); self && self->isViewLoaded()) self->applyCustomButtonImage(decoded, true);
      });
    }
  } else if (!customButton.empty()) {
    if (root) root->customButtonURL = customButton;
    listings::dropLoader(homeBtnImageView);
    // This loader only fetches: it has no size and is not added to the view. Its tag leads the
    // finished picture to the buttons.
    homeBtnImageView = std::make_shared<AsyncImageView>(Rect(), false);
    homeBtnImageView->tag = kCustomButtonTag;
    homeBtnImageView->delegate = weakAs<AsyncImageViewDelegate>();
    homeBtnImageView->loadImageFromURL(customButton);
  }

  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  if (mySpinny) homeView->bringSubviewToFront(mySpinny.get());
  placeTiles();
  // The tiles have just been added on top of everything, so the spinner is raised once more.
  if (mySpinny) homeView->bringSubviewToFront(mySpinny.get());
}

// Starts the small player if the root controller names a music tab and the settings ask for music
// on the front page; otherwise the buttons stay where they are.
void HomeViewController::startMusicBar() {
  auto root = rootController();
  if (!root || root->musicControllerTabId <= 0) return;
  if (settingsText("MusicOnFront") != "1") return;
  Rect f = view()->frame();
  // The frame begins at the page's full height, so the bar starts out just below the lower edge.
  auto player = LittleMediaPlayer::sharedInstanceWithURL(
      LittleMediaPlayer::musicListAddress(root->musicControllerTabId),
      Rect(f.x(), f.height(), f.width(), LittleMediaPlayer::kBarHeight), false);
  if (player) player->yPositionOfMusicBar = 50;
  auto shown = buttons();
  platform::View::beginAnimations("AdResize");
  platform::View::setAnimationDuration(0.7);
  for (const auto& button : shown)
    if (button) {
      // The move counts from the present frame: on a phone with a banner, 310 becomes 270.
      Rect b = button->frame();
      button->setFrame(Rect(b.x(), b.y() - 40, b.width(), b.height()));
    }
  platform::View::commitAnimations();
}

// Puts one picture behind all three buttons; a null picture removes the background. byTag finds
// the buttons in the view, otherwise the screen's own pointers are used.
void HomeViewController::applyCustomButtonImage(const std::shared_ptr<platform::Image>& image, bool byTag) {
  // The first 12 points keep their width, so wide buttons do not distort the picture's ends.
  auto stretched = image ? image->stretchable(12, 0) : nullptr;
  if (byTag) {
    for (int tag : {kCallTag, kDirectionsTag, kTellFriendTag})
      if (auto button = std::dynamic_pointer_cast<platform::Button>(view()->viewWithTag(tag)))
        button->setBackgroundImage(stretched);
    return;
  }
  for (const auto& button : buttons())
    if (button) button->setBackgroundImage(stretched);
}

// --- tiles

Rect HomeViewController::tileFrame(std::size_t index, bool pad) {
  // Two columns, filled row by row. Index 3 is row 1, column 1: x 175, y 135 on a phone and x 430,
  // y 350 on a tablet.
  std::size_t row = index / 2, column = index % 2;
  if (pad) return Rect(130 + 300.0 * column, 150 + 200.0 * row, 220, 160);
  return Rect(20 + 155.0 * column, 15 + 120.0 * row, 120, 93);
}

int HomeViewController::animationDirectionForIndex(std::size_t index) {
  using T = UICustomTabViewController;
  // The first six tiles come in from the side of their own column, even indexes from the left and
  // odd ones from the right. From the seventh on they come from the top.
  static const int directions[] = {T::TopLeft, T::TopRight, T::Left, T::Right, T::BottomLeft, T::BottomRight};
  return index < std::size(directions) ? directions[index] : T::Top;
}

// Rebuilds the grid from the reply. The old tiles go before any check, so a reply without tiles,
// or one meant for tablets only, leaves none behind.
void HomeViewController::placeTiles() {
  for (auto& tile : tiles)
    if (tile->isViewLoaded()) tile->view()->removeFromSuperview();
  tiles.clear();
  const Value* subTabs = platform::find(detailData, "home_sub_tabs");
  if (!subTabs || !subTabs->is_array()) return;
  bool pad = platform::Device::isPad();
  if (stringValue(detailData, "only4ipad") == "1" && !pad) return;

  std::string base = ContentRequest::baseAddress();
  std::string appId = settingsText("AppID");
  std::size_t index = 0;
  for (const Value& subTab : *subTabs) {
    // Entries that are not objects are skipped without raising index, so they leave no hole in the
    // grid.
    if (!subTab.is_object()) continue;
    Rect frame = tileFrame(index, pad);
    std::string icon = stringValue(subTab, "TabImage");
    // With "Custom_Icon" at "0" the icon comes from the common folder, otherwise from the one
    // named after the AppID. The names are encoded so that a space in one does not break the
    // address.
    std::string iconURL =
        stringValue(subTab, "Custom_Icon") == "0"
            ? base + "/images/subtabicons/" + platform::percentEncodeQueryComponent(icon)
            : base + "/uploads/cutom_icon/" + platform::percentEncodeQueryComponent(appId) + "/" +
                  platform::percentEncodeQueryComponent(icon);
    std::string colour = stringValue(subTab, "TabLableTextColor");
    std::string shadow = stringValue(subTab, "TabLableTextBackgroundColor");
    // Without a shadow colour of its own, the label uses its text colour for both.
    if (shadow.empty()) shadow = colour;

    auto tile = std::make_shared<UICustomTabViewController>();
    tile->delegate = weakAs<UICustomTabViewControllerDelegate>();
    tile->setAnimationDirection(animationDirectionForIndex(index));
    // The list keeps the controller alive; apart from it there is only this local pointer, while
    // the page itself holds just the tile's view.
    tiles.push_back(tile);
    // In the view before its icon can report, so a cached icon flies in too.
    view()->addSubview(tile->view());
    // The id is passed as text, the form in which moveToController compares it later.
    tile->placeElementsInOrder(frame.x(), frame.y(), frame.width(), frame.height(),
                               stringValue(subTab, "TabLabelText"), iconURL, colour, shadow,
                               stringValue(subTab, "TabLabelFont"), text(subTab, "tab_id"));
    ++index;
  }
}

// Moves a tile's loaded icon beyond the page's edge and lets a timer bring it back to its place.
// The label and the tile itself stay still.
void HomeViewController::doAnimationAfterImageLoaded(UICustomTabViewController& tile, int direction) {
  auto icon = tile.btnTabImage;
  auto tileView = tile.isViewLoaded() ? tile.view() : nullptr;
  auto host = tileView ? tileView->superview() : nullptr;
  // A tile already taken off the page has no host to measure against, so its icon is left alone.
  if (!icon || !host) return;
  Rect place = icon->frame();
  Rect tileFrame = tileView->frame();
  Rect area = host->bounds();
  // Where the icon lies in the host, then just beyond the host's edge on the given side.
  double x = tileFrame.x() + place.x(), y = tileFrame.y() + place.y();
  using T = UICustomTabViewController;
  // A corner direction sets two of these flags, one for each axis, so the icon comes in
  // diagonally; a plain side changes one axis only.
  bool fromLeft = direction == T::Left || direction == T::TopLeft || direction == T::BottomLeft;
  bool fromRight = direction == T::Right || direction == T::TopRight || direction == T::BottomRight;
  bool fromTop = direction == T::Top || direction == T::TopLeft || direction == T::TopRight;
  bool fromBottom = direction == T::Bottom || direction == T::BottomLeft || direction == T::BottomRight;
  if (fromLeft) x = -place.width();
  if (fromRight) x = area.width();
  if (fromTop) y = -place.height();
  if (fromBottom) y = area.height();
  // Back to the tile's own coordinates. For an icon 60 wide coming from the left into a tile at x
  // 20, x is -60 on the page and -80 in the tile.
  Rect start(x - tileFrame.x(), y - tileFrame.y(), place.width(), place.height());
  icon->setFrame(start);

  auto began = platform::RunLoop::main().now();
  // The timer must not keep the icon alive: once the icon is gone, the next tick ends the timer.
  std::weak_ptr<AsyncImageView> weakIcon = icon;
  auto timer = platform::Timer::scheduledTimer(
      platform::Duration(1.0 / 30), true, [weakIcon, start, place, began](platform::Timer& t) {
        auto view = weakIcon.lock();
        if (!view) return t.invalidate();
        // Progress follows the clock, not the number of ticks, so late ticks make the flight
        // coarser but not longer.
        double elapsed = std::chrono::duration<double>(platform::RunLoop::main().now() - began).count();
        // Capped at 1, where backOut gives exactly 1, so the last tick leaves the icon at its
        // place.
        double p = std::min(1.0, elapsed / kFlyInSeconds);
        double e = backOut(p);
        view->setFrame(Rect(start.x() + (place.x() - start.x()) * e, start.y() + (place.y() - start.y()) * e,
                            place.width(), place.height()));
        if (p >= 1) t.invalidate();
      });
  // Flights that have ended are dropped here, so the list holds only timers that may still need
  // stopping.
  std::erase_if(flyIns_, [](const auto& t) { return !t->isValid(); });
  flyIns_.push_back(timer);
}

// Finds the tapped tile's entry in the reply by its id and opens it. The first match wins, and a
// tile whose id is no longer in the list does nothing.
void HomeViewController::moveToController(UICustomTabViewController& tile) {
  const Value* subTabs = platform::find(detailData, "home_sub_tabs");
  if (!subTabs || !subTabs->is_array()) return;
  for (const Value& subTab : *subTabs) {
    if (subTab.is_object() && text(subTab, "tab_id") == tile.tab_id) {
      Value chosen = subTab;  // the list may be replaced while the tab opens
      moveToControllerWithDic(chosen);
      return;
    }
  }
}

// Opens a tab only if the stored "tabs" list has an entry with the same screen class and id. The
// screen is then built from the tile's entry, not from the stored one.
void HomeViewController::moveToControllerWithDic(const Value& tab) {
  auto root = rootController();
  if (!root) return;
  Value stored = UserDefaults::standard().objectForKey("tabs");
  if (!stored.is_array()) return;
  for (const Value& descriptor : stored) {
    // Compared as text, so an id of 12 in one list matches "12" in the other.
    if (text(descriptor, "ViewController") != text(tab, "ViewController") ||
        text(descriptor, "tab_id") != text(tab, "tab_id"))
      continue;
    auto screen = root->viewControllerFromJSON(tab, 0);
    // A screen that comes wrapped in its own navigation controller is taken out, since this page's
    // navigation is to show it.
    if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(screen))
      screen = navigation->visibleViewController();
    if (!screen) return;
    listings::openScreen(*this, screen);
    // One screen per tap, even if the stored list names the tab twice.
    return;
  }
}

// --- pictures

void HomeViewController::stopBackgroundSpinner() {
  // The pointer is reset at the end, so a second call finds nothing to do.
  if (!mySpinny) return;
  mySpinny->stopAnimating();
  mySpinny->removeFromSuperview();
  mySpinny.reset();
}

// Receives finished loaders of both kinds: the button picture is passed on, the background is
// moved into imgBackground.
void HomeViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag == kCustomButtonTag) {
    auto picture = loaded.myImageView ? loaded.myImageView->image : nullptr;
    finishedLoadingAnImageWithImageSize(loaded, picture ? picture->size() : platform::Size{});
    return;
  }
  // The pointer check ignores a loader that has since been replaced, even though its tag is the
  // same.
  if (loaded.tag != kBackgroundImageTag || &loaded != backgroundImageView.get()) return;
  auto picture = loaded.myImageView ? loaded.myImageView->image : nullptr;
  if (imgBackground) {
    imgBackground->image = picture;
    imgBackground->contentMode = platform::ContentMode::ScaleToFill;
  }
  stopBackgroundSpinner();
  // The loader is the one making this call, so it is held here until the end while the member is
  // already empty.
  auto keep = std::move(backgroundImageView);
  keep->delegate.reset();
  keep->removeFromSuperview();
}

void HomeViewController::finishedLoadingAnImageWithImageSize(AsyncImageView& loaded, platform::Size) {
  if (loaded.tag != kCustomButtonTag || &loaded != homeBtnImageView.get()) return;
  auto picture = loaded.myImageView ? loaded.myImageView->image : nullptr;
  if (!picture) return;
  applyCustomButtonImage(picture, false);
  // Kept on the root controller, so the next home page can use the picture without fetching it
  // again.
  if (auto root = rootController()) root->customButtonImage = picture;
}

// --- the buttons

void HomeViewController::dial(const std::string& number) {
  // A number that yields no link opens nothing.
  if (auto link = telephoneLink(number)) platform::Application::shared().openURL(*link);
}

void HomeViewController::openDirections(const Value& latitude, const Value& longitude) {
  if (auto link = directionsLink(m_curLatitude, m_curLongitude, latitude, longitude))
    platform::Application::shared().openURL(*link);
}

// Lists the addresses in the order of the reply, because the sheet's button index is used later as
// an index into the same list. Callers set m_callChoice first, as it decides what the choice does.
void HomeViewController::showAddressChooser(const std::string& title, int tag) {
  std::vector<std::string> lines;
  for (const Value& address : detailData.value("addresses", Value::array()))
    lines.push_back(utf8DataWithFormat("%@, %@", stringValue(address, "city"), stringValue(address, "state")));
  actionSheet = std::make_shared<platform::ActionSheet>(localizedString(title), sharedAs<platform::ActionSheetDelegate>(),
                                                        localizedString("Cancel"), "", lines);
  actionSheet->tag = tag;
  actionSheet->showInView(view());
}

void HomeViewController::btnCall() {
  const Value* addresses = platform::find(detailData, "addresses");
  // With fewer than two addresses there is nothing to choose, so the number at the top level of
  // the reply is dialled.
  if (!addresses || !addresses->is_array() || addresses->size() < 2) {
    dial(stringValue(detailData, "telephone"));
    return;
  }
  m_callChoice = true;
  showAddressChooser("Which location would you like to call?", kCallChooserTag);
}

void HomeViewController::btnDirections() {
  // The link needs a starting point, so without a fix the user gets a notice instead of a map.
  if (!m_foundLocation) {
    auto alert = std::make_shared<platform::AlertView>(
        localizedString("No Location"),
        localizedString("Sorry, I don't have your current location so I can't show you directions"), nullptr,
        localizedString("Dismiss"));
    alert->show();
    return;
  }
  const Value* addresses = platform::find(detailData, "addresses");
  if (!addresses || !addresses->is_array() || addresses->size() < 2) {
    openDirections(detailData.value("latitude", Value()), detailData.value("longitude", Value()));
    return;
  }
  m_callChoice = false;
  showAddressChooser("Which location would you like directions to?", kDirectionsChooserTag);
}

void HomeViewController::btnTellFriend() {
  auto delegate = sharedAs<platform::ActionSheetDelegate>();
  if (platform::Device::isPad()) {
    // Email stands ahead of the other choices here as well, so Facebook has index 1 on tablets and
    // phones alike.
    actionSheet = std::make_shared<platform::ActionSheet>(
        "", delegate, "", localizedString("Share by Email"),
        std::vector<std::string>{localizedString("Share on Facebook"), localizedString("Share on Twitter")});
    actionSheet->showInView(view());
    return;
  }
  actionSheet = std::make_shared<platform::ActionSheet>(
      "", delegate, localizedString("Cancel"), "",
      std::vector<std::string>{localizedString("Share by Email"), localizedString("Share on Facebook"),
                               localizedString("Share on Twitter"), localizedString("Share by SMS")});
  // Under a tab bar the sheet is shown in the tab bar controller's view, so it can reach over the
  // bar too.
  auto tabBar = tabBarLayout() ? tabBarController() : nullptr;
  actionSheet->showInView(tabBar ? tabBar->view() : view());
}

void HomeViewController::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  // Tags from 1 up mark the address choosers; the sharing sheets have no tag set and fall through
  // to the code below.
  if (sheet.tag >= 1) {
    if (buttonIndex == sheet.cancelButtonIndex || buttonIndex < 0) return;
    const Value* addresses = platform::find(detailData, "addresses");
    // The list is read again now, and the index checked against it, because a new reply may have
    // changed it while the sheet was open.
    if (!addresses || !addresses->is_array() || buttonIndex >= static_cast<int>(addresses->size())) return;
    const Value& address = (*addresses)[static_cast<std::size_t>(buttonIndex)];
    if (m_callChoice)
      dial(stringValue(address, "telephone"));
    else
      openDirections(address.value("latitude", Value()), address.value("longitude", Value()));
    return;
  }
  // Facebook gets the home page's own reply to post; the other sharing choices are left to the
  // base class.
  if (buttonIndex == 1) {
    postToFacebook(detailData);
    return;
  }
  ParentDetailSharingViewController::didDismissWithButtonIndex(sheet, buttonIndex);
}

void HomeViewController::didUpdateToLocation(platform::LocationManager& manager, const platform::Location& fix,
                                             const std::optional<platform::Location>&) {
  // A device may first report an old, stored position. Such a fix is passed over with the updates
  // still running, and the first fresh one ends them.
  double age = std::chrono::duration<double>(platform::RunLoop::main().now() - fix.timestamp).count();
  // Only whole seconds count, so a fix less than one second past the limit is still taken.
  if (std::trunc(age) > kFreshFixSeconds) return;
  manager.stopUpdatingLocation();
  m_curLatitude = static_cast<float>(fix.coordinate.latitude);
  m_curLongitude = static_cast<float>(fix.coordinate.longitude);
  m_foundLocation = true;
}

// --- sharing texts

std::string HomeViewController::formatTwitterUpdate() { return TellAFriend::twitterUpdate(); }

std::string HomeViewController::formatEmailSubject() { return TellAFriend::emailSubject(); }

std::string HomeViewController::formatEmailBody() {
  Value settings = settingsRecord();
  // The body is HTML, so the values are escaped first; an "&" in the name or address would
  // otherwise spoil it. The address appears twice, as the link's target and as its text.
  std::string store = htmlEscaped(stringValue(settings, "AppStoreURL"));
  return utf8DataWithFormat(
      localizedString(
          "Hi,<br />I've been using the %@ iPhone app and I think you should take a look!<br /><a href=\"%@\">%@</a>"),
      htmlEscaped(stringValue(settings, "AppName")), store, store);
}

// --- the grid layout's way back

void HomeViewController::viewWilHide() {
  // Shrinks the page to a hundredth of its size and then leaves it. The closures hold the view
  // itself but the screen only weakly, so the view can be restored even if the screen has gone.
  std::weak_ptr<HomeViewController> weak = sharedAs<HomeViewController>();
  auto homeView = view();
  platform::View::animate(
      0.4, [homeView] { homeView->transform = platform::AffineTransform::scale(0.01, 0.01); },
      [weak, homeView](bool) {
        // Put back to full size before leaving, or the view would stay tiny if it were shown
        // again.
        homeView->transform = platform::AffineTransform();
        if (auto self = weak.lock()) self->moveBack();
      });
}

void HomeViewController::moveBack() {
  // Popped without animation, since the shrinking was the exit already.
  if (auto navigation = navigationController()) navigation->popViewController(false);
}

}  // namespace zv
