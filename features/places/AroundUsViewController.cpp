/*
 * Puts the places of an around-us reply on a map as pins in three colour groups, and leads from a
 * pin to its description or its own map, or from the whole reply to the list. populateFromDetail
 * turns the reply into places_, pins and toolbar buttons; a pin's tag is its place's index in
 * places_, which is how a tap finds its way back to the full place. The map's own selection is not
 * used: selectedPin_ holds the chosen pin and the one callout_ annotation is put on the map, with
 * viewForAnnotation building its bar. A new load and a group button both close the callout before
 * they touch the pins.
 */
#include "features/places/AroundUsViewController.h"

#include <algorithm>

#include "features/places/AroundUsDetailView.h"
#include "features/places/AroundUsListViewController.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/helpers/DeviceLinks.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/location/LocationManagerController.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::Value;

namespace aroundus {

// The match is on exact text, so a place with "27ae60" is not green when the reply says "27AE60".
// Green is tested before purple and so wins if both groups have the same colour. red_color is not
// read here, as red takes whatever is left.
Group groupOf(const Value& reply, const Value& place) {
  std::string colour = stringValue(place, "color");
  if (colour == stringValue(reply, "green_color")) return kGreen;
  if (colour == stringValue(reply, "purple_color")) return kPurple;
  return kRed;
}

// A group's name is put together with a suffix to form the reply's keys. Red is the default here
// as it is in groupOf, groupPins and groupShown, so an odd number means red in all four.
const char* groupKey(Group group) {
  switch (group) {
    case kGreen: return "green";
    case kPurple: return "purple";
    default: return "red";
  }
}

// For kGreen this reads green_color, green_title and green_color_text. The tag carries the group
// number, by which swapPins finds the button to dim.
std::shared_ptr<platform::Button> groupButton(const Value& reply, Group group, std::function<void()> action) {
  std::string key = groupKey(group);
  double width = platform::Device::isPad() ? 120 : 90;
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, width, 34));
  button->backgroundColor = Commons::colorWithHexString(stringValue(reply, key + "_color"));
  button->setTitle(stringValue(reply, key + "_title"));
  button->setTitleColor(Commons::colorWithHexString(stringValue(reply, key + "_color_text")));
  button->titleLabel()->font = platform::Font::boldSystemFont(13);
  button->tag = group;
  button->addTarget(platform::ControlEvent::TouchUpInside, std::move(action));
  return button;
}

}  // namespace aroundus

namespace {

// The callout of a selected pin: a bar of the map's width above the pin,
// with the place's name and the "Info!" and "Directions" buttons. Its
// lower part, where the pin stands, lets taps through to the pin.
class AroundUsCalloutView : public platform::AnnotationView {
 public:
  ZV_CLASS_NAME(AroundUsCalloutView, AnnotationView)
  AroundUsCalloutView(std::shared_ptr<platform::MapAnnotation> pin, double width)
      : AnnotationView(std::move(pin), "CalloutAnnotation") {
    // 78 + 39 = 117 points tall: the bar fills the top 78 and the rest lies over the pin.
    setFrame(Rect(0, 0, width, AroundUsViewController::kCalloutHeight + AroundUsViewController::kPinHeight));
  }
  // A point at y 77 is on the bar and one at y 78 is not. didSelectAnnotationView depends on this,
  // because a second tap on the same pin is what closes the callout.
  bool pointInside(platform::Point point) const override {
    return point.x >= 0 && point.x < bounds().width() && point.y >= 0 &&
           point.y < AroundUsViewController::kCalloutHeight;
  }
  // The name shows in its label; the bar itself selects nothing.
  std::string visibleText() const override { return ""; }
  std::string dumpDetails() const override { return "callout"; }
  void handleTap(platform::Point) override {}
};

}  // namespace

AroundUsViewController::AroundUsViewController() : AMDetailViewController(kInterfaceFile) {}

// The view tree shares the map, so it can outlive the screen and must not keep it as its delegate.
// m_mapView is null when the view was never loaded.
AroundUsViewController::~AroundUsViewController() {
  if (m_mapView) m_mapView->setDelegate({});
}

// Builds the views in code and fills the outlets and the map's delegate only when the owner is
// this class. With another owner the views come back unconnected.
std::shared_ptr<platform::View> AroundUsViewController::loadInterfaceFile(platform::Responder& owner) {
  bool pad = platform::Device::isPad();
  double w = pad ? 768 : 320, h = pad ? 955 : 416;
  auto view = std::make_shared<platform::View>(Rect(0, 0, w, h));
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto map = std::make_shared<platform::MapView>(Rect(0, 0, w, h - platform::Toolbar::kHeight));
  map->autoresizingMask = view->autoresizingMask;
  view->addSubview(map);
  auto bar = std::make_shared<platform::Toolbar>(Rect(0, h - platform::Toolbar::kHeight, w, platform::Toolbar::kHeight));
  // The flexible top margin holds the bar at its own height against the bottom edge, while the map
  // above takes up a change in height.
  bar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  view->addSubview(bar);
  if (auto* screen = dynamic_cast<AroundUsViewController*>(&owner)) {
    screen->m_mapView = map;
    screen->toolbar = bar;
    map->setDelegate(screen->weakAs<platform::MapViewDelegate>());
  }
  return view;
}

// tab_id must be set before the view loads, since it goes into the request's arguments here. The
// base method is called only after the address, arguments and flags are complete.
void AroundUsViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedArgs = ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg);
  feedURL = ContentRequest::address("around_us");
  // Without its feed the screen is half built: a failed load says so, with a retry.
  showsLoadFailure = true;
  AMDetailViewController::viewDidLoad();
  LocationManagerController::sharedInstance()->startLocationFinding();
  // With this id in the saved settings the map is shorter and the bar sits right under it: on a
  // phone the bar runs from 273 to 317 and on a pad from 800 to 844.
  if (!stringValue(platform::UserDefaults::standard().objectForKey("settings"), "AdWhirlID").empty() && m_mapView &&
      toolbar) {
    bool pad = platform::Device::isPad();
    m_mapView->setFrame(pad ? Rect(0, 0, 768, 800) : Rect(0, 0, 320, 273));
    toolbar->setFrame(pad ? Rect(0, 800, 768, 44) : Rect(0, 273, 320, 44));
  }
}

void AroundUsViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  // The bar button can hold this closure longer than the screen lives, so it captures a weak
  // pointer and does nothing once the screen is gone.
  std::weak_ptr<AroundUsViewController> weak = sharedAs<AroundUsViewController>();
  auto list = [weak] {
    if (auto self = weak.lock()) self->openListView();
  };
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp()) {
    navigationItem()->rightBarButtonItem =
        std::make_shared<platform::BarButtonItem>(localizedString("List"), platform::BarButtonItemStyle::Bordered, list);
    return;
  }
  shell->addNavigationBarButtonLeftWithType(-1, localizedString("List"), list);
}

bool AroundUsViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  if (!platform::Device::isPad()) return orientation == platform::InterfaceOrientation::Portrait;
  return orientation == platform::InterfaceOrientation::Portrait ||
         orientation == platform::InterfaceOrientation::PortraitUpsideDown;
}

// Returned by reference, so that populateFromDetail adds pins to the member itself and not to a
// copy.
std::vector<std::shared_ptr<Annotation>>& AroundUsViewController::groupPins(int group) {
  return group == aroundus::kGreen ? m_arrGreen : group == aroundus::kPurple ? m_arrPurple : m_arrRed;
}

bool& AroundUsViewController::groupShown(int group) {
  return group == aroundus::kGreen ? m_showGreen : group == aroundus::kPurple ? m_showPurple : m_showRed;
}

// Can run again on a filled screen: the old pins leave the map while the vectors still hold them,
// and only then are the vectors emptied. When poi is absent, empty or not an array, it stops after
// the clearing.
void AroundUsViewController::populateFromDetail() {
  if (!m_mapView) return;
  for (const auto& selected : m_mapView->selectedAnnotations()) m_mapView->deselectAnnotation(selected, false);
  removeCallout();
  // The list in braces copies the vectors but not the pins: the shared pointers still name the
  // very objects the map was given.
  for (const auto& pins : {m_arrRed, m_arrGreen, m_arrPurple})
    for (const auto& pin : pins) m_mapView->removeAnnotation(pin);
  m_arrRed.clear();
  m_arrGreen.clear();
  m_arrPurple.clear();
  places_.clear();
  // Every accepted pin goes on the map below, so the flags must start as shown. One left false
  // would make the next tap add pins that are already there.
  m_showRed = m_showGreen = m_showPurple = true;
  hasBounds = false;
  customButtonPicture_.reset();
  std::string custom = stringValue(detailData, "CustomButton");
  // A string of 100 characters or fewer is not taken for a picture.
  if (custom.size() > 100)
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(custom)) {
      std::weak_ptr<AroundUsViewController> weakSelf = sharedAs<AroundUsViewController>();
      // The picture arrives later. A callout built before then does without it, and the next one
      // built picks it up.
      decodeImageData(std::move(*bytes), [weakSelf](std::shared_ptr<platform::Image> decoded) {
        if (auto self = weakSelf.lock()) self->customButtonPicture_ = decoded;
      });
    }
  const Value* poi = platform::find(detailData, "poi");
  if (!poi || !poi->is_array() || poi->empty()) return;

  double minLat = 0, maxLat = 0, minLong = 0, maxLong = 0;
  for (const Value& place : *poi) {
    // A place near the equator is a place; one without a numeric position is not.
    auto lat = latitudeValue(place.value("latitude", Value()));
    auto lon = longitudeValue(place.value("longitude", Value()));
    // A place left out takes no index and has no part in the bounds, so tags have no gaps: if the
    // third of four is skipped, the fourth gets tag 2.
    if (!lat || !lon) continue;
    // The first accepted place sets all four limits. Starting from the zeros instead would stretch
    // a box around latitude 50 down to the equator.
    if (!hasBounds) {
      minLat = maxLat = *lat;
      minLong = maxLong = *lon;
      hasBounds = true;
    } else {
      minLat = std::min(minLat, *lat);
      maxLat = std::max(maxLat, *lat);
      minLong = std::min(minLong, *lon);
      maxLong = std::max(maxLong, *lon);
    }
    auto pin = std::make_shared<Annotation>(platform::Coordinate{*lat, *lon}, stringValue(place, "name"), "");
    // Read before the place is pushed, so the size is the index the place is about to get.
    pin->tag = static_cast<int>(places_.size());
    auto group = aroundus::groupOf(detailData, place);
    pin->color = static_cast<unsigned>(group);
    places_.push_back(place);
    groupPins(group).push_back(pin);
    m_mapView->addAnnotation(pin);
  }
  if (!hasBounds) return;
  // The margin keeps the span above zero for a single place. Latitudes from 0.5 to 50.37 give a
  // centre of 25.435 and a span of 49.8705.
  region = {{(minLat + maxLat) / 2, (minLong + maxLong) / 2},
            {maxLat - minLat + kPointsMargin, maxLong - minLong + kPointsMargin}};
  m_mapView->setRegion(region, true);

  if (!toolbar) return;
  groupButtons_.clear();
  // A flexible space at each end centres the buttons. Only groups with pins get one, so red and
  // green alone make four items.
  std::vector<std::shared_ptr<platform::BarButtonItem>> items{
      std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr)};
  // The screen owns its buttons and they own their actions, so a strong capture would form a cycle
  // and keep the screen alive.
  std::weak_ptr<AroundUsViewController> weak = sharedAs<AroundUsViewController>();
  for (auto group : {aroundus::kRed, aroundus::kGreen, aroundus::kPurple}) {
    if (groupPins(group).empty()) continue;
    auto button = aroundus::groupButton(detailData, group, [weak, group] {
      if (auto self = weak.lock()) self->swapPins(group);
    });
    groupButtons_.push_back(button);
    items.push_back(std::make_shared<platform::BarButtonItem>(button));
  }
  items.push_back(std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr));
  toolbar->setItems(items);
}

// Hidden pins stay in their vector, so showing the group again puts back the same objects with the
// same tags. The callout closes whichever group was tapped, so it is never left above a pin that
// has gone.
void AroundUsViewController::swapPins(int group) {
  removeCallout();
  bool& shown = groupShown(group);
  shown = !shown;
  for (const auto& button : groupButtons_)
    if (button->tag == group) button->alpha = shown ? 1.0 : 0.5;
  if (!m_mapView) return;
  for (const auto& pin : groupPins(group)) {
    if (shown)
      m_mapView->addAnnotation(pin);
    else
      m_mapView->removeAnnotation(pin);
  }
  // Hiding a group leaves the map where the user moved it. The region still covers all accepted
  // places, including those of groups that are hidden.
  if (shown && hasBounds) m_mapView->setRegion(region, true);
}

// callout_ is checked first because it is an Annotation too, and the cast further down would take
// it for a pin. Its bar is built anew each time, while pin views are reused; an annotation of
// another kind gets null.
std::shared_ptr<platform::AnnotationView> AroundUsViewController::viewForAnnotation(
    platform::MapView& map, const std::shared_ptr<platform::MapAnnotation>& annotation) {
  if (annotation == callout_) {
    auto view = std::make_shared<AroundUsCalloutView>(annotation, map.frame().width());
    double width = map.frame().width();
    auto content = std::make_shared<platform::View>(Rect(0, 0, width, kCalloutHeight));
    content->backgroundColor = platform::Color::white(0.1, 0.85);
    view->addSubview(content);
    auto title = std::make_shared<platform::Label>(Rect(0, 1, width, 32));
    title->backgroundColor = platform::Color::clear();
    title->textColor = platform::Color::whiteColor();
    title->textAlignment = platform::TextAlignment::Center;
    title->text = annotation->title();
    lblCustomAnnotationTitle = title->text;
    content->addSubview(title);
    // The root controller's button picture, else the reply's own.
    std::shared_ptr<platform::Image> picture;
    if (auto root = rootController(); root && root->customButtonImage) picture = root->customButtonImage;
    if (!picture) picture = customButtonPicture_;
    if (picture) picture = picture->stretchable(12, 0);
    // Moves the pair of buttons to the middle of a pad: at width 768 the offset is 384 - 143 =
    // 241, so they start at 308 and 404. On a phone they start at 67 and 163.
    double x0 = platform::Device::isPad() ? static_cast<int>(width / 2 - 143) : 0;
    std::weak_ptr<AroundUsViewController> weak = sharedAs<AroundUsViewController>();
    // This lambda is used only before the method returns, so it may capture by reference. The
    // button's action lives on and therefore copies the weak pointer and the method pointer.
    auto makeButton = [&](const std::string& text, Rect frame, void (AroundUsViewController::*action)()) {
      auto button = std::make_shared<platform::Button>(
          picture ? platform::ButtonType::Custom : platform::ButtonType::RoundedRect, frame);
      if (picture) button->setBackgroundImage(picture);
      button->setTitle(localizedString(text));
      button->setTitleColor(platform::Color::black());
      button->addTarget(platform::ControlEvent::TouchDown, [weak, action] {
        if (auto self = weak.lock()) ((*self).*action)();
      });
      content->addSubview(button);
    };
    makeButton("Info!", Rect(x0 + 67, 41, 72, 37), &AroundUsViewController::showDetails);
    makeButton("Directions", Rect(x0 + 163, 41, 90, 37), &AroundUsViewController::showDirection);
    return view;
  }
  auto pin = std::dynamic_pointer_cast<Annotation>(annotation);
  if (!pin) return nullptr;
  auto view = map.dequeueReusableAnnotationView("CustomAnnotation");
  if (!view) view = std::make_shared<platform::AnnotationView>(annotation, "CustomAnnotation");
  // A reused view may have served another pin, so the annotation, callout flag and colour are all
  // set again.
  view->annotation = annotation;
  view->canShowCallout = false;
  // Group numbers 0 to 2 serve directly as pin colours; a larger number becomes 0.
  view->pinColor = static_cast<platform::PinColor>(pin->color <= 2 ? pin->color : 0);
  return view;
}

// A tap on a pin opens its callout, a second tap closes it, and a tap on another pin moves the
// same callout_ there.
void AroundUsViewController::didSelectAnnotationView(platform::MapView& map, platform::AnnotationView& view) {
  auto pin = std::dynamic_pointer_cast<Annotation>(view.annotation);
  if (!pin || pin == callout_) return;
  // The map keeps no selection of its own: every tap on a pin comes here.
  auto keep = view.annotation;
  map.deselectAnnotation(keep, false);
  if (pin == selectedPin_) {
    removeCallout();
    return;
  }
  // This also clears selectedPin_, so the new pin can be stored only afterwards.
  removeCallout();
  if (!callout_) callout_ = std::make_shared<Annotation>();
  // Above the pin, in the middle of the map: the bar spans the map's width
  // whichever side the pin stands on, and stays on the map for a pin at its top.
  platform::Point foot = map.convertCoordinate(pin->coordinate());
  foot.x = map.frame().width() / 2;
  // The least value is 117, the callout view's full height: a pin whose foot is at y 60 is treated
  // as if at 117, which puts the bar's top at 0.
  foot.y = std::max(foot.y, kCalloutHeight + kPinHeight);
  callout_->setCoordinate({map.convertPoint(foot).latitude, map.centerCoordinate().longitude});
  callout_->setTitle(pin->title());
  selectedPin_ = pin;
  // Comes after the coordinate and title are set, because the bar copies the title into its label
  // when it is built.
  map.addAnnotation(callout_);
  // The callout's lower part overlaps the pin, so the pin is brought forward again.
  if (auto pinView = map.viewForAnnotation(pin)) map.bringSubviewToFront(pinView.get());
}

// Takes callout_ off the map but keeps the object for the next pin. Callers need not check whether
// it is showing.
void AroundUsViewController::removeCallout() {
  if (callout_ && m_mapView) m_mapView->removeAnnotation(callout_);
  selectedPin_.reset();
}

// The pointer leads into places_, so it is good only until populateFromDetail next clears that
// vector.
const Value* AroundUsViewController::selectedPlace() const {
  if (!selectedPin_ || selectedPin_->tag < 0 || selectedPin_->tag >= static_cast<int>(places_.size())) return nullptr;
  return &places_[static_cast<std::size_t>(selectedPin_->tag)];
}

void AroundUsViewController::showDetails() {
  const Value* place = selectedPlace();
  auto page = std::make_shared<WebViewController>();
  listings::openScreen(*this, page);
  if (!place) return;
  // Called for its effect: asking for the view gets it loaded before webview is read.
  page->view();
  if (page->webview)
    page->webview->loadHTMLString("<meta name='viewport' content='width=320' /> " + stringValue(*place, "description") +
                                  " ");
}

// The place and its colour are handed over before the screen opens, so they are there when it
// builds its map.
void AroundUsViewController::showDirection() {
  const Value* place = selectedPlace();
  if (!place) return;
  auto detail = std::make_shared<AroundUsDetailView>();
  detail->setDict(*place);
  detail->pinColour = static_cast<unsigned>(aroundus::groupOf(detailData, *place));
  listings::openScreen(*this, detail);
}

// The list's shown flags are its own and start true, whatever is hidden on the map.
void AroundUsViewController::openListView() {
  auto list = std::make_shared<AroundUsListViewController>();
  list->setMasterData(detailData);
  list->setTitle(title());
  // Shown at once, as the flip turns the screen over.
  listings::openScreen(*this, list, false);
}

}  // namespace zv
