/*
 * Lists the user's orders of one tab and opens the chosen one in the detail screen. The layout
 * builder creates the table, viewDidLoad connects it to this controller and, for a logged-in user,
 * starts a background request. Its callback fills `apptList`, which all the table methods read,
 * and then reloads the table. Row numbers are indexes into that list, so each change to it has to
 * be followed by a reload.
 */
#include "features/booking/ReservationApptHistoryViewController.h"

#include "features/booking/ReservationApptDetailViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ServiceApptCell.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Fills the controller's view fields and stacks them: background picture, then the table, then the
// activity indicator on top. The table takes the whole frame, so the tablet layout differs only in
// its size.
std::shared_ptr<platform::View> buildApptHistory(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  if (auto* s = dynamic_cast<ReservationApptHistoryViewController*>(&owner)) {
    s->backgroundImageView = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
    s->backgroundImageView->contentMode = platform::ContentMode::ScaleAspectFill;
    s->backgroundImageView->clipsToBounds = true;
    s->apptHistoryTable = std::make_shared<platform::TableView>(Rect(0, 0, frame.width(), frame.height()),
                                                                platform::TableViewStyle::Plain);
    s->activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    s->activityIndicator->setFrame(Rect(frame.width() / 2 - 20, frame.height() / 2 - 20, 40, 40));
    s->activityIndicator->hidesWhenStopped = true;
    view->addSubview(s->backgroundImageView);
    view->addSubview(s->apptHistoryTable);
    view->addSubview(s->activityIndicator);
  }
  return view;
}

}  // namespace

ReservationApptHistoryViewController::ReservationApptHistoryViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

void ReservationApptHistoryViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildApptHistory(o, Rect(0, 0, 320, 367)); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildApptHistory(o, Rect(0, 0, 768, 911)); });
}

// Action 2 asks the order endpoint for the user's orders; the session token in the address tells
// whose they are.
std::string ReservationApptHistoryViewController::urlForReservationApptsHist() const {
  return ReservationRequest::url("reserv_order", tab_id, {{"action", "2"}}, ReservationSession::token());
}

// The table is connected before the request starts. Without a login nothing is requested and the
// table stays empty.
void ReservationApptHistoryViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  apptHistoryTable->setDataSource(sharedAs<platform::TableViewDataSource>());
  apptHistoryTable->setDelegate(sharedAs<platform::TableViewDelegate>());
  if (ReservationSession::isLoggedIn()) loadApptHistory();
}

// Returns at once; the list is filled later, in the callback. That callback holds the controller
// weakly and does nothing when the screen is gone by the time the reply arrives.
void ReservationApptHistoryViewController::loadApptHistory() {
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  std::weak_ptr<ReservationApptHistoryViewController> weak = sharedAs<ReservationApptHistoryViewController>();
  ReservationRequest::sendInBackground(
      shared_from_this(), ReservationRequest::request(urlForReservationApptsHist(), std::nullopt),
      [weak](std::optional<Value> reply) {
        auto self = weak.lock();
        if (!self) return;
        // An expired session logs the user out without an alert, a missing reply shows one, and
        // the outcomes under default change nothing. None of these touch `apptList`; only a Result
        // replaces its rows.
        switch (ReservationRequest::classifyWithExpiry(reply)) {
          case ReservationRequest::Outcome::NoReply:
            ReservationRequest::showLookedUpAlert();
            break;
          case ReservationRequest::Outcome::Expired:
            ReservationSession::logOut();
            break;
          case ReservationRequest::Outcome::Result: {
            self->apptList.clear();
            // Dereferencing first() relies on the Result outcome, which stands for a reply with a
            // first record. Do not move this line out of its case.
            const Value* orders = platform::find(*ReservationRequest::first(reply), "orders");
            // A missing or non-array "orders" leaves the list empty. Entries that are not objects
            // are skipped, because the rows and the detail screen look up named values in them.
            if (orders && orders->is_array())
              for (const Value& order : *orders)
                if (order.is_object()) self->apptList.push_back(order);
            break;
          }
          default:
            break;
        }
        // Reached by every outcome, so the indicator never outlives the request. The reload comes
        // after the list has changed, so that the table's row count agrees with it.
        self->activityIndicator->stopAnimating();
        self->apptHistoryTable->reloadData();
      });
}

void ReservationApptHistoryViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  backgroundImageView->image = backgroundImage;
  // The table and its footer are made clear so that the picture behind them shows through. The
  // footer leaves 10 points of space under the last row.
  apptHistoryTable->backgroundColor = platform::Color::clear();
  auto footer = std::make_shared<platform::View>(Rect(0, 0, 320, 10));
  footer->backgroundColor = platform::Color::clear();
  apptHistoryTable->setTableFooterView(footer);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

// Shows the ad view that viewWillAppear hid, under the same tab-bar condition.
void ReservationApptHistoryViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

std::shared_ptr<platform::TableViewCell> ReservationApptHistoryViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ServiceApptCell>(tableView.dequeueReusableCell(ServiceApptCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ServiceApptCell>();
  // The cast turns a negative row into a very large number, so the single comparison below covers
  // both ends of the range. A row outside the list gets a cell without order data.
  auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= apptList.size()) return cell;
  if (auto moment = ServiceApptCell::apptMoment(apptList[row])) cell->setApptDate(*moment);
  cell->serviceLabel->text = platform::stringValue(apptList[row], "service_name");
  cell->accessoryType = platform::TableViewCellAccessoryType::None;
  return cell;
}

void ReservationApptHistoryViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                                  platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= apptList.size()) return;
  // All fields are set before openScreen, because the detail screen reads them when its view
  // loads. `showCancel` is false, so an order opened from here cannot be cancelled.
  auto detail = std::make_shared<ReservationApptDetailViewController>();
  detail->showCancel = false;
  detail->appointment = apptList[row];
  detail->backgroundImage = backgroundImage;
  detail->setTitle(localizedString("Details"));
  listings::openScreen(*this, detail);
}

}  // namespace zv
