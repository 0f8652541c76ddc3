/*
 * Fetches a tab's bookable services, lists them in a table and passes the chosen one back to the
 * booking wizard. The registered builder creates the table and spinner, viewDidLoad wires them up
 * and starts the load, and parseJSONForServiceList fills service_list and reloads the table. From
 * then on the section number is the link between parts: it picks the record for a cell, is stored
 * as the button's tag, and comes back to clickBookIt as the index. So service_list must not change
 * without a reload, or a visible button could name a different service.
 */
#include "features/booking/ReservationServiceViewController.h"

#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Amount.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Builds the view and stores the table and spinner in the owning controller. An owner of another
// type gets just the coloured background, which is why the controller tests both pointers before
// using them.
std::shared_ptr<platform::View> buildServiceList(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  if (auto* s = dynamic_cast<ReservationServiceViewController*>(&owner)) {
    s->serviceTableView = std::make_shared<platform::TableView>(Rect(0, 0, frame.width(), frame.height()),
                                                                platform::TableViewStyle::Grouped);
    s->activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    // Half the spinner's 40 points is taken off each centre coordinate. In the 320 by 367 phone
    // frame that puts its origin at 140, 163.5.
    s->activityIndicator->setFrame(Rect(frame.width() / 2 - 20, frame.height() / 2 - 20, 40, 40));
    s->activityIndicator->hidesWhenStopped = true;
    view->addSubview(s->serviceTableView);
    // Added after the table so that the spinner is drawn above it while the list loads.
    view->addSubview(s->activityIndicator);
  }
  return view;
}

}  // namespace

// Lays the cell out by fixed frames: picture on the left, texts and button from x 100. The button
// ends at 88 + 36 = 124, inside the 136 points that kRowHeight gives each row.
ServiceTitleCell::ServiceTitleCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  setFrame(Rect(0, 0, 300, 136));
  thumbnail = std::make_shared<AsyncImageView>(Rect(10, 10, 80, 80), false);
  serviceNameLabel = BookingUi::label(Rect(100, 10, 190, 44), 17);
  serviceNameLabel->font = platform::Font::boldSystemFont(17);
  serviceNameLabel->numberOfLines = 2;
  priceLabel = BookingUi::label(Rect(100, 56, 100, 22), 15);
  timeLabel = BookingUi::label(Rect(200, 56, 90, 22), 15);
  bookitButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(100, 88, 180, 36));
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{thumbnail, serviceNameLabel, priceLabel,
                                                                              timeLabel, bookitButton})
    contentView()->addSubview(v);
}

ReservationServiceViewController::ReservationServiceViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

// Both layouts share one builder and differ only in frame size. The keys, the plain name and the
// name with "-iPad", must match what the constructor obtains from BookingUi::interfaceFile.
void ReservationServiceViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildServiceList(o, Rect(0, 0, 320, 367)); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildServiceList(o, Rect(0, 0, 768, 911)); });
}

// Passes the tab but no token, so the service list is requested without reference to a logged-in
// session.
std::string ReservationServiceViewController::urlForServiceList() const {
  return ReservationRequest::url("reserv_items", tab_id, {}, std::nullopt);
}

std::string ReservationServiceViewController::priceText(const Value& service) {
  std::string currency = platform::stringValue(service, "currency");
  if (currency.empty()) currency = "USD";
  // The same exact reading as every amount; a price that is not one is not guessed at.
  auto cents = Amount::cents(platform::stringValue(service, "price"));
  // An unreadable price gives the localized kNoPrice text instead of a zero or partial amount. A
  // price of 25.00 reads as 2500 cents, is divided back to 25.0 and is then formatted in the
  // chosen currency.
  if (!cents) return localizedString(kNoPrice);
  return platform::NumberFormatter::currency(static_cast<double>(*cents) / 100.0, currency);
}

void ReservationServiceViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  service_list.clear();
  if (serviceTableView) {
    serviceTableView->setDataSource(sharedAs<platform::TableViewDataSource>());
    serviceTableView->setDelegate(sharedAs<platform::TableViewDelegate>());
    serviceTableView->backgroundColor = platform::Color::clear();
    // The picture goes in as the table's background view, behind the rows; the table's own colour
    // is cleared above so that it doesn't cover it.
    auto background = std::make_shared<platform::ImageView>(serviceTableView->bounds());
    background->image = backgroundImage;
    background->contentMode = platform::ContentMode::ScaleAspectFill;
    serviceTableView->setBackgroundView(background);
  }
  if (activityIndicator) activityIndicator->startAnimating();
  // The load's callback holds the controller weakly, so a reply that arrives after the screen has
  // gone is dropped and the pending load doesn't keep the screen alive.
  std::weak_ptr<ReservationServiceViewController> weak = sharedAs<ReservationServiceViewController>();
  serviceLoad.fromNetwork({urlForServiceList(), 0, {}, std::nullopt}, [weak](const FeedResult& result) {
    if (auto self = weak.lock()) self->parseJSONForServiceList(result);
  });
}

// Runs for failed and successful loads alike: the spinner stops and the old list is emptied first,
// so a failure leaves an empty table and not stale services.
void ReservationServiceViewController::parseJSONForServiceList(const FeedResult& result) {
  if (activityIndicator) activityIndicator->stopAnimating();
  service_list.clear();
  if (result.failure == FeedResult::Failure::Transport || result.failure == FeedResult::Failure::Status) {
    ReservationRequest::showLookedUpAlert();
  } else if (result.reply && result.reply->is_array()) {
    // Entries that aren't objects are left out before sections are counted. A reply of an object,
    // a number and another object therefore gives two sections, 0 and 1, with no gap.
    for (const Value& service : *result.reply)
      if (service.is_object()) service_list.push_back(service);
  }
  if (serviceTableView) serviceTableView->reloadData();
}

// In the tab bar layout the ad view is hidden while this screen shows; viewDidDisappear brings it
// back under the same test, so the two must stay paired.
void ReservationServiceViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void ReservationServiceViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

std::shared_ptr<platform::TableViewCell> ReservationServiceViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ServiceTitleCell>(tableView.dequeueReusableCell(ServiceTitleCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<ServiceTitleCell>();
    BookingUi::dressButton(cell->bookitButton);
    std::weak_ptr<ReservationServiceViewController> weak = sharedAs<ReservationServiceViewController>();
    // A plain pointer is enough because the button owns this handler; a shared pointer here would
    // make the button keep itself alive.
    platform::Button* button = cell->bookitButton.get();
    // The target is added once, when the cell is created, and reads the tag at the moment of the
    // tap. A reused cell thus reports its current section without collecting further handlers.
    cell->bookitButton->addTarget(platform::ControlEvent::TouchUpInside, [weak, button] {
      if (auto self = weak.lock()) self->clickBookIt(button->tag);
    });
  }
  auto section = static_cast<std::size_t>(indexPath.section);
  if (section >= service_list.size()) return cell;
  const Value& service = service_list[section];
  cell->bookitButton->tag = indexPath.section;
  cell->bookitButton->setTitle(localizedString("Book It"));
  cell->serviceNameLabel->text = platform::stringValue(service, "name");
  cell->priceLabel->text = priceText(service);
  cell->timeLabel->text = std::to_string(platform::intValue(service, "mins")) + " " + localizedString("min");
  // A reused row drops the last service's picture; the view shows only what its own address brings.
  cell->thumbnail->loadImageFromURL(platform::stringValue(service, "thumbnail"));
  return cell;
}

// Ignores a section outside the current list. The service is handed over before the wizard moves
// to step 2, so that step can already read it. If the wizard no longer exists, the screen still
// closes.
void ReservationServiceViewController::clickBookIt(int section) {
  if (section < 0 || static_cast<std::size_t>(section) >= service_list.size()) return;
  if (auto wizard = prevViewController.lock()) {
    wizard->setService(service_list[static_cast<std::size_t>(section)]);
    wizard->setBookStep(2);
  }
  BookingUi::close(*this);
}

}  // namespace zv
