/*
 * Shows one location with its address, hours, pin and background, and lets the user call, write,
 * open the website, see the map or get directions. A layout function registered for phone and
 * tablet builds the views and hands them to the screen; viewDidLoad then styles them and sets up
 * the request before the base class takes over. populateFromDetail fills the views from
 * detailData, and the button actions read the same record later. Positions come in separately
 * through locationUpdate and are held in position, which directions need as their start. The views
 * can be released by viewDidUnload, so the code that fills them checks each one first.
 */
#include "features/places/LocationViewController.h"

#include <algorithm>

#include <cctype>
#include <cstdio>

#include "features/places/MapViewController.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/DeviceLinks.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/helpers/ZembraKitView.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/WebViewController.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/social/AMSharing.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::Value;

namespace {

std::shared_ptr<platform::Button> locationButton(Rect frame) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->titleLabel()->font = platform::Font::boldSystemFont(13);
  return button;
}

std::shared_ptr<platform::ImageView> locationIcon(Rect frame) {
  auto icon = std::make_shared<platform::ImageView>(frame);
  icon->contentMode = platform::ContentMode::ScaleAspectFit;
  return icon;
}

// Ties a button to a method of the screen. The screen holds its buttons, so a strong pointer to
// the screen in the handler would be a cycle that keeps both alive; with a weak one a tap after
// the screen is gone does nothing.
template <class Screen>
void onTap(const std::shared_ptr<platform::Button>& button, Screen& screen, void (Screen::*action)()) {
  std::weak_ptr<Screen> weak = screen.template sharedAs<Screen>();
  button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
    if (auto self = weak.lock()) ((*self).*action)();
  });
}

// The height of the hours view. It starts at 262 and ends at 446; the panel behind it starts at
// 260 and is 4 taller, so it ends at 448 and shows 2 points above and below.
constexpr double kHoursHeight = 184;

// One layout for both devices: the page is a column as wide as the view.
std::shared_ptr<platform::View> buildLocation(platform::Responder& owner, Rect frame) {
  // The column leaves 10 points at each side: 300 wide on a view of 320, 748 on one of 768.
  const double w = frame.width(), inner = w - 20;
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  // Views are drawn in the order they are added, so the background comes first and the scroller
  // with all its content lies over it.
  auto background = std::make_shared<platform::ImageView>(Rect(0, 0, w, frame.height()));
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  background->clipsToBounds = true;
  view->addSubview(background);

  auto scroller = std::make_shared<platform::ScrollView>(Rect(0, 0, w, frame.height()));
  scroller->backgroundColor = platform::Color::clear();
  scroller->autoresizingMask = view->autoresizingMask;
  view->addSubview(scroller);

  auto name = std::make_shared<platform::Label>(Rect(10, 8, inner, 26));
  name->font = platform::Font::boldSystemFont(20);
  name->backgroundColor = platform::Color::clear();
  scroller->addSubview(name);
  auto address = std::make_shared<platform::Label>(Rect(10, 36, inner, 38));
  address->font = platform::Font::systemFont(14);
  address->numberOfLines = 2;
  address->backgroundColor = platform::Color::clear();
  scroller->addSubview(address);

  auto map = std::make_shared<platform::MapView>(Rect(10, 80, inner, 100));
  scroller->addSubview(map);
  auto bigButton = std::make_shared<platform::ImageView>(Rect(10, 184, inner, 32));
  scroller->addSubview(bigButton);
  // The button has the same frame as the picture and is added after it, so its title is drawn over
  // the picture and it takes the tap.
  auto mapButton = locationButton(Rect(10, 184, inner, 32));
  scroller->addSubview(mapButton);

  // Three actions side by side, each an icon and a title.
  const double third = (inner - 8) / 3;
  // With a column of 300 each button is (300 - 8) / 3 = 97.33 wide. They start at 10, 111.33 and
  // 212.67 with gaps of 4, and the last one ends at 310, the column's right edge.
  auto callIcon = locationIcon(Rect(14, 229, 18, 18));
  auto call = locationButton(Rect(10, 222, third, 32));
  auto webIcon = locationIcon(Rect(14 + third + 4, 229, 18, 18));
  auto web = locationButton(Rect(10 + third + 4, 222, third, 32));
  auto mailIcon = locationIcon(Rect(14 + 2 * (third + 4), 229, 18, 18));
  auto mail = locationButton(Rect(10 + 2 * (third + 4), 222, third, 32));
  for (const auto& button : {call, web, mail}) {
    button->backgroundColor = platform::Color::rgba(0, 0, 0, 0.35);
    // The title keeps clear of the icon at the button's left.
    button->titleEdgeInsets = platform::EdgeInsets{0, 20, 0, 0};
    button->titleLabel()->font = platform::Font::boldSystemFont(11);
    // A longer title (or a translation) shrinks to fit rather than lose its middle.
    button->titleLabel()->adjustsFontSizeToFitWidth = true;
    button->titleLabel()->minimumFontSize = 8;
    scroller->addSubview(button);
  }
  // The icons go in after all three buttons, or the buttons' dark backgrounds would be drawn over
  // them.
  for (const auto& icon : {callIcon, webIcon, mailIcon}) scroller->addSubview(icon);

  // The hours lie on a light panel of their own: the business's text colour
  // is chosen for its pages, and over a dark picture it could not be read.
  auto hoursPanel = std::make_shared<platform::View>(Rect(6, 260, inner + 8, kHoursHeight + 4));
  // Nearly opaque: at 0.8 a striped picture behind (the lighthouse) showed
  // through the text.
  hoursPanel->backgroundColor = platform::Color::whiteColor().withAlpha(0.95);
  hoursPanel->layer.cornerRadius = 5;
  // The panel is only a backing, so touches on it are left to the views around it.
  hoursPanel->userInteractionEnabled = false;
  scroller->addSubview(hoursPanel);
  // A week's seven rows and the heading, whole.
  auto hours = std::make_shared<platform::WebView>(Rect(10, 262, inner, kHoursHeight));
  // Added after the panel, which would otherwise cover the hours. The web view is made clear in
  // populateFromDetail, so the panel shows behind the text.
  scroller->addSubview(hours);

  // The layout can be built for any responder, but only a location screen receives the views and
  // the button actions. For another owner the tree is the same and the taps do nothing.
  if (auto* screen = dynamic_cast<LocationViewController*>(&owner)) {
    screen->imgBackground = background;
    screen->scrollerContent = scroller;
    screen->lblName = name;
    screen->lblAddress = address;
    screen->mapView = map;
    screen->imgBigButtonBackground = bigButton;
    screen->btnMap = mapButton;
    screen->btnCallUs = call;
    screen->btnWebsite = web;
    screen->btnEmailUs = mail;
    screen->imgCallView = callIcon;
    screen->imgWebsiteView = webIcon;
    screen->imgEmailView = mailIcon;
    screen->commentWebView = hours;
    onTap(call, *screen, &LocationViewController::call);
    onTap(web, *screen, &LocationViewController::website);
    onTap(mail, *screen, &LocationViewController::email);
    onTap(mapButton, *screen, &LocationViewController::map);
  }
  return view;
}

// Takes exactly 3 or 6 hexadecimal digits and no "#": "abc" and "222222" pass, an empty text and
// "#222222" do not. The cast is needed because isxdigit is undefined for negative values, which a
// char of a non-ASCII text can have.
bool isHexColour(const std::string& text) {
  if (text.size() != 3 && text.size() != 6) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Both names lead to the same layout function; the device only decides the frame it is built with.
LocationViewController::LocationViewController()
    : LocationViewController(platform::Device::isPad() ? kPadInterfaceFile : kInterfaceFile) {}

LocationViewController::LocationViewController(std::string interfaceFile)
    : AMDetailViewController(std::move(interfaceFile)) {}

// Ends what viewDidLoad and the background picture began. viewDidUnload drops the picture loader
// too, but position finding goes on there and is stopped here.
LocationViewController::~LocationViewController() {
  places::stopFinding(this);
  listings::dropLoader(feedPictureLoader);
}

// Makes both layout names known, and has to run before a screen is loaded by one of them. The
// frames matter, as every width in the layout is worked out from them.
void LocationViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildLocation(o, Rect(0, 0, 320, 416)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildLocation(o, Rect(0, 0, 768, 955)); });
}

// Builds the whole page from its arguments alone, so it can be used without a screen. Texts of the
// record are escaped before they enter the markup, and the colour is added only if it passes
// isHexColour.
std::string LocationViewController::openingHoursPage(const Value& record, double width, const std::string& textColour) {
  // The cells keep a gap between a day and its times ("Wednesday" ran into them).
  char head[640];
  // The body's style attribute is left open after its last semicolon, so that the colour can still
  // be added; the quote that closes it is appended below.
  std::snprintf(head, sizeof head,
                "<html><head><meta name='viewport' content='width=%f'><style type='text/css'>* "
                "{-webkit-touch-callout: none;-webkit-user-select: none;} td {padding: 1px 10px 1px 0;}</style></head><body style='padding:0px; "
                "margin:0px; font-family:sans-serif; font-size:14px; background-color:transparent;",
                width);
  std::string page = head;
  // The page's text colour comes with the page: no script is run, and only
  // a colour can reach the style.
  if (isHexColour(textColour)) page += " color:#" + textColour + ";";
  page += "'>";
  const Value* times = platform::find(record, "opening_times");
  // Hours that are absent or not a list give a page with an empty body, without heading or table.
  if (!times || !times->is_array()) return page + "</body></html>";
  page += "<b>" + htmlEscaped(localizedString("Opening Hours")) + "</b><table width=\"100%\">";
  for (const Value& time : *times) {
    std::string day = htmlEscaped(stringValue(time, "day"));
    std::string from = htmlEscaped(stringValue(time, "open_from"));
    std::string to = stringValue(time, "open_to");
    // A row has four cells: day, opening time, the word "to" and closing time. An entry without a
    // closing time, such as "By appointment", lets its opening text span the last three, so the
    // day column still lines up. The closing time is escaped only when it is written.
    if (!to.empty()) {
      page += "<tr><td style='font-size:14px;'>" + day + "</td><td style='text-align:left;font-size:14px;'>" + from +
              "</td><td style='text-align:center;font-size:14px;'>" + htmlEscaped(localizedString("to")) +
              "</td><td style='font-size:14px;'>" + htmlEscaped(to) + "</td></tr>";
    } else {
      page += "<tr><td style='font-size:14px;'>" + day + "</td><td style='text-align:left;font-size:14px;' colspan='3'>" +
              from + "</td></tr>";
    }
  }
  return page + "</table></body></html>";
}

std::string LocationViewController::websiteAddress(const std::string& website) {
  // A scheme is a name followed by "://"; "example.org:8080/" has none.
  bool hasScheme = !platform::urlScheme(website).empty() &&
                   website.compare(platform::urlScheme(website).size(), 3, "://") == 0;
  return hasScheme ? website : "http://" + website;
}

void LocationViewController::viewDidLoad() {
  auto& store = ObjectStore::objectStore();
  // Only colours the settings gave: an absent one reads as black, which
  // put black titles on the dark buttons of a start without its server.
  auto held = [&store](const char* key) {
    std::any value = store.objectForKey(key);
    // The pointer form of any_cast gives null for an empty value or one of another type, where the
    // other form would throw. Clear then stands for a colour that was not given.
    const auto* colour = std::any_cast<platform::Color>(&value);
    return colour ? *colour : platform::Color::clear();
  };
  auto buttonText = held("ButtonTextColor");
  auto featureText = held("FeatureTextColor");
  // Full transparency is the mark of an absent colour, so a setting that is itself fully
  // transparent counts as absent too.
  auto given = [](platform::Color c) { return c.a > 0; };
  // White can be read on the dark button backgrounds, so it is the fallback.
  platform::Color titleColour = given(buttonText) ? buttonText : platform::Color::whiteColor();
  const std::pair<std::shared_ptr<platform::Button>, const char*> titles[] = {
      {btnCallUs, "Call Us"}, {btnWebsite, "View Website"}, {btnEmailUs, "Email Us"}, {btnMap, "Map"}};
  for (const auto& [button, text] : titles) {
    if (!button) continue;
    button->setTitle(localizedString(text));
    button->setTitleColor(titleColour);
  }
  // The icons are tinted by the same key that colours the titles, so the two match.
  if (imgCallView) imgCallView->image = listings::buttonTinted("CallUsButton.png", "ButtonTextColor");
  if (imgWebsiteView) imgWebsiteView->image = listings::buttonTinted("WebsiteButton.png", "ButtonTextColor");
  if (imgEmailView) imgEmailView->image = listings::buttonTinted("EmailUsButton.png", "ButtonTextColor");
  if (imgBigButtonBackground) imgBigButtonBackground->image = listings::buttonTinted("MapButton.png");
  // Untinted the Map picture is white on the white page: without the
  // business's button colour it takes the other buttons' grey.
  if (btnMap && !given(held("ButtonBgColor"))) btnMap->backgroundColor = platform::Color::rgba(0, 0, 0, 0.35);
  // On a tablet the call button and its icon are hidden together; the website and e-mail buttons
  // keep their places.
  if (platform::Device::isPad()) {
    if (btnCallUs) btnCallUs->hidden = true;
    if (imgCallView) imgCallView->hidden = true;
  }

  std::weak_ptr<LocationViewController> weak = sharedAs<LocationViewController>();
  // The finder gets the screen only as a weak delegate, and its callback holds it weakly as well,
  // so finding does not keep a closed screen alive. The callback sets the count of positions back
  // to zero.
  places::startFinding(weakAs<MyCLControllerDelegate>(), [weak] {
    if (auto self = weak.lock()) self->position.counter = 0;
  });

  // Without a text colour from the settings the two labels keep their own default.
  if (given(featureText)) {
    if (lblName) lblName->textColor = featureText;
    if (lblAddress) lblAddress->textColor = featureText;
  }

  auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  Rect b = view()->bounds();
  // Centred by half its size: in a view of 320 by 416 the spinner's corner is at 140, 188.
  // populateFromDetail stops it.
  spinner->setFrame(Rect(b.width() / 2 - 20, b.height() / 2 - 20, 40, 40));
  view()->addSubview(spinner);
  spinner->startAnimating();
  activityIndicator = spinner;

  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  // The tab's id goes into every request; a screen opened as a tab of its own sends no
  // location_id, and the tab alone decides the record.
  ContentRequest::Args args = ContentRequest::standardArgs(tab_id);
  // Only a screen opened from a list row names its location.
  if (platform::has(masterData, "id")) args["location_id"] = stringValue(masterData, "id");
  feedArgs = args;
  feedURL = ContentRequest::address("location");
  // Without its reply the page is an empty map under empty buttons.
  showsLoadFailure = true;
  placemark = std::make_shared<Annotation>();
  // The base class runs last, after the feed's address, arguments and flags are set and the
  // placemark exists that setLocation needs for the pin.
  AMDetailViewController::viewDidLoad();
}

// Get Here is installed on each appearance rather than once at loading. Its handler holds the
// screen weakly, so the button does not keep the screen alive.
void LocationViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  std::weak_ptr<LocationViewController> weak = sharedAs<LocationViewController>();
  places::installGetHere(*this, [weak] {
    if (auto self = weak.lock()) self->openGoogleMap();
  });
}

// Lets go of the views, while the record, the found position and the placemark stay. From here on
// these pointers are null, which is why populateFromDetail and setLocation test them.
void LocationViewController::viewDidUnload() {
  AMDetailViewController::viewDidUnload();
  listings::dropLoader(feedPictureLoader);
  lblName.reset();
  lblAddress.reset();
  imgBackground.reset();
  imgBigButtonBackground.reset();
  imgCallView.reset();
  imgWebsiteView.reset();
  imgEmailView.reset();
  btnCallUs.reset();
  btnWebsite.reset();
  btnEmailUs.reset();
  btnMap.reset();
  scrollerContent.reset();
  commentWebView.reset();
  mapView.reset();
}

// A phone shows the screen upright only, a tablet also upside down; landscape is refused on both.
bool LocationViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  if (!platform::Device::isPad()) return orientation == platform::InterfaceOrientation::Portrait;
  return orientation == platform::InterfaceOrientation::Portrait ||
         orientation == platform::InterfaceOrientation::PortraitUpsideDown;
}

void LocationViewController::populateFromDetail() {
  // The city is the heading because locations of one business are told apart by it; the name is
  // used when the city is absent or empty.
  if (lblName) lblName->text = platform::isNonEmptyString(detailData, "city") ? stringValue(detailData, "city")
                                                                              : stringValue(detailData, "name");
  // Without a scroller the width falls back to 300, the column of a 320 wide phone.
  double width = scrollerContent ? scrollerContent->frame().width() - 20 : 300;
  // The page needs the colour as text, so it comes from the saved settings; ObjectStore, read in
  // viewDidLoad, is asked for Color objects.
  std::string colour = stringValue(platform::UserDefaults::standard().objectForKey("settings"), "FeatureTextColor");
  if (commentWebView) {
    // The web view must be both clear and not opaque for the light panel behind it to show.
    commentWebView->backgroundColor = platform::Color::clear();
    commentWebView->opaque = false;
    commentWebView->loadHTMLString(openingHoursPage(detailData, width, colour));
  }
  if (scrollerContent) {
    // At least the page's own height, and always down past the hours, so
    // the week scrolls into view on a phone.
    double height = platform::Device::isPad() ? 550.0 : 400.0;
    // On a phone the hours end at 446, so the content grows from 400 to 456; on a tablet 456 is
    // less than 550 and the content stays at 550.
    if (commentWebView) height = std::max(height, commentWebView->frame().maxY() + 10);
    scrollerContent->contentSize = {scrollerContent->frame().width(), height};
  }
  // Two lines, as many as the label allows: the street parts first, then city, state and zip, as
  // in "3 Arwenack Street, Custom House Quay" over "Falmouth, Cornwall, TR11 3JQ".
  if (lblAddress)
    lblAddress->text = stringValue(detailData, "address_1") + ", " + stringValue(detailData, "address_2") + "\n" +
                       stringValue(detailData, "city") + ", " + stringValue(detailData, "state") + ", " +
                       stringValue(detailData, "zip");
  if (mapView) ZembraKitView::setRadius(*mapView, 5);

  // The background: inline picture data, or an address to load.
  startFeedPicture(detailData, imgBackground, false);

  if (activityIndicator) activityIndicator->stopAnimating();

  // A record without a position places no pin.
  auto lat = latitudeValue(detailData.value("latitude", Value()));
  auto lon = longitudeValue(detailData.value("longitude", Value()));
  // Both coordinates must be usable. A latitude of 95 gives no value, so the record gets no pin
  // even if its longitude is good.
  if (lat && lon) setLocation(*lat, *lon, stringValue(detailData, "name"), stringValue(detailData, "address_1"));
}

// Places the pin and centres the map on it. The screen's one placemark is reused and gets its new
// values before it is added, so the map receives it complete. Without a map view nothing happens.
void LocationViewController::setLocation(double latitude, double longitude, const std::string& title,
                                         const std::string& subtitle) {
  if (!placemark || !mapView) return;
  placemark->setCoordinate({latitude, longitude});
  placemark->setTitle(title);
  placemark->setSubtitle(subtitle);
  mapView->addAnnotation(placemark);
  mapView->setRegion({{latitude, longitude}, {kPlaceSpan, kPlaceSpan}}, true);
}

// What position makes of the new location is its own decision, and its answer is passed back to
// the caller.
bool LocationViewController::locationUpdate(const platform::Location& location) { return position.take(location); }

void LocationViewController::locationError(const platform::Error&) { places::showLocationError(); }

// Checks in a fixed order: without a found position there is no start, so only an alert is shown;
// with several addresses the user is asked first, and the directions open in
// didDismissWithButtonIndex; otherwise the record's own coordinates are the destination.
void LocationViewController::openGoogleMap() {
  if (!position.m_foundLocation) {
    places::showNoLocation();
    return;
  }
  if (places::hasAddressChooser(detailData)) {
    // The sheet is kept so that its dismissal can be told from that of another sheet.
    chooser_ = places::showAddressChooser(detailData, sharedAs<platform::ActionSheetDelegate>(), view());
    return;
  }
  // Without a position of its own the record has nowhere to go: its
  // coordinates are read as the pin's were, so Get Here goes where the pin is.
  places::openDirections(position, detailData.value("latitude", Value()), detailData.value("longitude", Value()));
}

void LocationViewController::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (&sheet != chooser_.get()) return;
  chooser_.reset();
  // A button that stands for no address gives null, and then no directions open. Otherwise the
  // chosen address supplies the destination in place of the record's own coordinates.
  if (const Value* address = places::chosenAddress(detailData, sheet, buttonIndex))
    places::openDirections(position, address->value("latitude", Value()), address->value("longitude", Value()));
}

void LocationViewController::call() {
  if (auto link = telephoneLink(stringValue(detailData, "telephone"))) platform::Application::shared().openURL(*link);
}

void LocationViewController::email() {
  platform::NotificationCenter::defaultCenter().post(kHideRollerView, this);
  if (!platform::MailComposeViewController::canSendMail()) {
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("Mail is not setup on your device"),
                                          nullptr, localizedString("Dismiss"))
        ->show();
    return;
  }
  auto composer = std::make_shared<platform::MailComposeViewController>();
  composer->setMailComposeDelegate(weakAs<platform::MailComposeViewControllerDelegate>());
  composer->setSubject(localizedString("Contact"));
  // A record without an e-mail address still opens the composer, and the user fills in the
  // recipient.
  if (platform::isNonEmptyString(detailData, "email")) composer->setToRecipients({stringValue(detailData, "email")});
  composer->setMessageBody("", true);
  ContainerModalRouting::present(*this, composer);
}

// Runs when the composer is done, however it ended. Only a failure is told to the user; the other
// results just close the composer. The notice posted here is the counterpart of the one email()
// posts before it opens.
void LocationViewController::mailComposeController(platform::MailComposeViewController& composer,
                                                   platform::MailComposeResult result,
                                                   const std::optional<platform::Error>&) {
  if (result == platform::MailComposeResult::Failed)
    std::make_shared<platform::AlertView>(localizedString("Email"), localizedString("Sending failed"), nullptr,
                                          localizedString("Dismiss"))
        ->show();
  platform::NotificationCenter::defaultCenter().post(kShowRollerView, this);
  ContainerModalRouting::dismiss(composer, true);
}

void LocationViewController::website() {
  // An empty address is no address: there is no page to show.
  if (!platform::isNonEmptyString(detailData, "website")) return;
  auto page = std::make_shared<WebViewController>();
  page->setTitle("Website");
  // The record may hold a bare host, which a browser cannot load as an address, so the scheme is
  // added first.
  page->strURL = websiteAddress(stringValue(detailData, "website"));
  listings::openScreen(*this, page);
}

// Opens the full map only for a position that can be shown. It applies the same reading of the
// coordinates as the pin in populateFromDetail, so the button does nothing exactly when the record
// has no usable position.
void LocationViewController::map() {
  const Value* latitude = platform::find(detailData, "latitude");
  if (!latitude || latitude->is_null()) return;
  auto lat = latitudeValue(*latitude);
  auto lon = longitudeValue(detailData.value("longitude", Value()));
  if (!lat || !lon) return;
  auto screen = std::make_shared<MapViewController>();
  listings::openScreen(*this, screen);
  // Asked for its effect, not its result: it makes the map screen load its views before setDict
  // and setLocation put the record and the pin into them.
  screen->view();
  screen->setDict(detailData);
  screen->setLocation(*lat, *lon, stringValue(detailData, "name"), stringValue(detailData, "address_1"));
}

}  // namespace zv
