/*
 * Runs the reservation tab's first screen: entries for booking, history and account above a list
 * of upcoming reservations. viewDidLoad fetches the centre's record, which supplies the background
 * and the booking wizard's data, while childViewDidAppear and a pull reload the reservations,
 * which need a login. Both requests share pending_, raised by startIndicator and lowered by each
 * reply, so the spinner stops with the last one. Asking for history or account while logged out
 * opens the login and notes the wish in beforeAction, which childViewDidAppear takes up on return.
 */
#include "features/booking/ReservationViewController.h"

#include "features/booking/BookingUi.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ServiceApptCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// A tappable entry: the icon and the label inside one button.
std::shared_ptr<platform::Button> reservationEntry(Rect frame, std::shared_ptr<platform::ImageView>& icon,
                                                   std::shared_ptr<platform::Label>& label) {
  auto entry = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  // The icon and label are also stored in the caller's fields, so their picture and text can be
  // set later. In a 44-point row the offset of 10 centres the 24-point icon, and the label starts
  // 4 points after it.
  icon = std::make_shared<platform::ImageView>(Rect(0, 10, 24, 24));
  label = BookingUi::label(Rect(28, 0, frame.width() - 28, frame.height()), 13);
  label->numberOfLines = 2;
  entry->addSubview(icon);
  entry->addSubview(label);
  return entry;
}

// left and width place the column of controls, while the background and the table span the whole
// frame. On a tablet 184 + 400 + 184 = 768 centres the column. On a phone both entries are 320 / 2
// - 24 = 136 wide, one from 20 to 156 and the other from 164 to 300, leaving a gap of 8 and
// margins of 20. An owner of another type gets just the coloured view.
std::shared_ptr<platform::View> buildReservationTab(platform::Responder& owner, Rect frame, double left, double width) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  auto* s = dynamic_cast<ReservationViewController*>(&owner);
  if (!s) return view;
  s->centreBackgroundView = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->centreBackgroundView->contentMode = platform::ContentMode::ScaleAspectFill;
  s->centreBackgroundView->clipsToBounds = true;
  s->scheduleApptButton =
      std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(left + 20, 12, width - 40, 40));
  s->apptHistoryArea = reservationEntry(Rect(left + 20, 60, width / 2 - 24, 44), s->clockImage, s->apptHistoryButton);
  s->accountSettingArea =
      reservationEntry(Rect(left + width / 2 + 4, 60, width / 2 - 24, 44), s->settingImage, s->accountSettingButton);
  s->upcomingAppointment = BookingUi::label(Rect(left + 20, 110, width - 40, 24), 16);
  s->upcomingAppointment->font = platform::Font::boldSystemFont(16);
  s->masterTableView = std::make_shared<platform::TableView>(Rect(0, 138, frame.width(), frame.height() - 138),
                                                             platform::TableViewStyle::Plain);
  // Views added later draw above earlier ones, so the background has to come first.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->centreBackgroundView, s->scheduleApptButton, s->apptHistoryArea, s->accountSettingArea,
           s->upcomingAppointment, s->masterTableView})
    view->addSubview(v);
  return view;
}

// Writes the present moment in the form 2013-12-30 18:05:00, in GMT on request and otherwise in
// the formatter's default zone. The centre request uses GMT, the reservation request does not.
std::string reservationNow(bool gmt) {
  platform::DateFormatter writer;
  writer.setDateFormat("yyyy'-'MM'-'dd' 'HH':'mm':'ss");
  if (gmt) writer.setTimeZone("GMT");
  return writer.stringFromDate(platform::Date::now());
}

}  // namespace

void ReservationViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildReservationTab(o, Rect(0, 0, 320, 367), 0, 320); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildReservationTab(o, Rect(0, 0, 768, 911), 184, 400); });
}

ReservationViewController::~ReservationViewController() {
  listings::dropLoader(backgroundAsycnImageView);
}

std::string ReservationViewController::urlForReservationCenter() const {
  return ReservationRequest::url("reserv_center", tab_id,
                                 {{"version", ContentRequest::kVersion}, {"device", ContentRequest::device()}},
                                 std::nullopt);
}

// Unlike the centre's address this one carries the session token, so loadAppointments builds it
// only after checking the login.
std::string ReservationViewController::urlForReservationAppts() const {
  return ReservationRequest::url("reserv_order", tab_id, {{"action", "2"}}, ReservationSession::token());
}

void ReservationViewController::viewDidLoad() {
  PullToRefreshTableViewController::viewDidLoad();
  // The built layout has no spinner, so one is made here, ahead of the first request, because
  // startIndicator can only show one that exists.
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    activityIndicator->setFrame(Rect(0, 0, 40, 40));
    activityIndicator->hidesWhenStopped = true;
    view()->addSubview(activityIndicator);
    activityIndicator->setCenter(platform::Point{view()->bounds().midX(), view()->bounds().midY()});
  }
  requestJSONForReservationCenter();
  auto& store = ObjectStore::objectStore();
  if (scheduleApptButton) {
    scheduleApptButton->setTitle(localizedString("Schedule Reservation"));
    BookingUi::dressButton(scheduleApptButton);
  }
  BookingUi::tintedIcon(clockImage, "appointmentHistory-reservation.png");
  BookingUi::tintedIcon(settingImage, "accountSettings-reservation.png");
  if (apptHistoryButton) apptHistoryButton->text = localizedString("Reservation History");
  if (accountSettingButton) accountSettingButton->text = localizedString("Account Settings");
  if (upcomingAppointment) upcomingAppointment->text = localizedString("Upcoming Reservation(s)");
  for (const auto& l : {apptHistoryButton, accountSettingButton, upcomingAppointment})
    if (l) l->textColor = store.get<platform::Color>("FeatureTextColor");
  std::weak_ptr<ReservationViewController> weak = sharedAs<ReservationViewController>();
  // Turns a member function into a tap handler that holds the screen weakly; the screen owns the
  // buttons, so a strong capture would keep it alive through its own views.
  auto act = [weak](void (ReservationViewController::*fn)()) {
    return [weak, fn] {
      if (auto self = weak.lock()) ((*self).*fn)();
    };
  };
  if (scheduleApptButton)
    scheduleApptButton->addTarget(platform::ControlEvent::TouchUpInside, act(&ReservationViewController::scheduleAppointment));
  if (apptHistoryArea)
    apptHistoryArea->addTarget(platform::ControlEvent::TouchUpInside, act(&ReservationViewController::apptHistory));
  if (accountSettingArea)
    accountSettingArea->addTarget(platform::ControlEvent::TouchUpInside, act(&ReservationViewController::accoutDetail));
  if (masterTableView) masterTableView->backgroundColor = platform::Color::clear();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

void ReservationViewController::viewDidUnload() {
  listings::dropLoader(backgroundAsycnImageView);
  clockImage = settingImage = nullptr;
  PullToRefreshTableViewController::viewDidUnload();
}

void ReservationViewController::viewDidAppear(bool animated) {
  PullToRefreshTableViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  if (!shell || !shell->premiumDesignEnabled) childViewDidAppear(animated);
  if (BookingUi::tabBarLayout())
    if (auto root = shell ? shell->rootViewController() : nullptr) root->hideAdView();
}

void ReservationViewController::viewDidDisappear(bool animated) {
  PullToRefreshTableViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

// Refreshes the list and the bar button, then takes up what was asked for before the login.
// beforeAction is cleared whether or not the login succeeded, so a login given up does not make
// history or account open at some later appearance.
void ReservationViewController::childViewDidAppear(bool) {
  loadAppointments();
  adjustLoginState();
  if (beforeAction == "ApptHistory") {
    if (ReservationSession::isLoggedIn()) openHistory(false);
    beforeAction.clear();
  }
  if (beforeAction == "AccountSetting") {
    if (ReservationSession::isLoggedIn()) openAccount(false);
    beforeAction.clear();
  }
}

// Each call must be matched by exactly one lowering of pending_ in a reply handler, and the count
// is kept even without a spinner. With the centre and the reservations both under way it goes 2,
// 1, 0, and the spinner stops only at 0.
void ReservationViewController::startIndicator() {
  ++pending_;
  if (!activityIndicator) return;
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
}

void ReservationViewController::requestJSONForReservationCenter() {
  startIndicator();
  std::string body = ReservationRequest::formBody({{"order_state", "0"}, {"since", reservationNow(true)}});
  std::weak_ptr<ReservationViewController> weak = sharedAs<ReservationViewController>();
  ReservationRequest::sendInBackground(shared_from_this(),
                                       ReservationRequest::request(urlForReservationCenter(), body),
                                       [weak](std::optional<Value> reply) {
                                         if (auto self = weak.lock()) self->parseJSONForReservationCenter(reply);
                                       });
}

// Lowers the count before looking at the reply, so a failed request also lets the spinner stop.
// Only the first element of an array is used, and it must be an object; another kind of reply
// leaves reservCenter as it was.
void ReservationViewController::parseJSONForReservationCenter(const std::optional<Value>& reply) {
  if (--pending_ <= 0 && activityIndicator) activityIndicator->stopAnimating();
  if (!reply) {
    ReservationRequest::showLiteralAlert();
    return;
  }
  if (reply->is_array() && !reply->empty() && (*reply)[0].is_object()) {
    reservCenter = (*reply)[0];
    updateViews();
  }
}

void ReservationViewController::updateViews() {
  std::string background = platform::stringValue(reservCenter, "background");
  // A text shorter than six characters counts as no picture, and the background already shown
  // stays.
  if (background.size() < 6 || !isViewLoaded()) return;
  listings::dropLoader(backgroundAsycnImageView);
  backgroundAsycnImageView =
      std::make_shared<AsyncImageView>(Rect(0, 0, view()->frame().width(), view()->frame().height()), false);
  backgroundAsycnImageView->tag = kBackgroundTag;
  // Tag and delegate are set before loading starts, so finishedLoadingAnImage can recognise the
  // loader however soon it reports.
  backgroundAsycnImageView->delegate = weakAs<AsyncImageViewDelegate>();
  backgroundAsycnImageView->highPirorityQueue = true;
  backgroundAsycnImageView->loadImageFromURL(background);
}

// Comparing the address as well as the tag turns away a picture from a loader that updateViews has
// since replaced. One result is enough, so the delegate is dropped afterwards.
void ReservationViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag != kBackgroundTag || &loaded != backgroundAsycnImageView.get()) return;
  if (centreBackgroundView && loaded.myImageView) centreBackgroundView->image = loaded.myImageView->image;
  loaded.delegate.reset();
}

// Null until the first background has arrived, so a child screen opened early is given no picture.
std::shared_ptr<platform::Image> ReservationViewController::currentBackground() const {
  return centreBackgroundView ? centreBackgroundView->image : nullptr;
}

// When logged out, this empties the list and sends nothing, but still ends a pull in progress.
// When logged in, the old rows stay visible until the reply arrives.
void ReservationViewController::loadAppointments() {
  if (!ReservationSession::isLoggedIn()) {
    apptList.clear();
    if (masterTableView) masterTableView->reloadData();
    doneLoadingTableViewData();
    return;
  }
  startIndicator();
  std::string body = ReservationRequest::formBody({{"since", reservationNow(false)}, {"order_state", "0"}});
  std::weak_ptr<ReservationViewController> weak = sharedAs<ReservationViewController>();
  ReservationRequest::sendInBackground(
      shared_from_this(), ReservationRequest::request(urlForReservationAppts(), body), [weak](std::optional<Value> reply) {
        auto self = weak.lock();
        if (!self) return;
        switch (ReservationRequest::classifyWithExpiry(reply)) {
          case ReservationRequest::Outcome::NoReply:
            ReservationRequest::showLiteralAlert();
            self->apptList.clear();
            break;
          // The session is closed on this side too, and the bar button has to change with it to
          // offer Log In.
          case ReservationRequest::Outcome::Expired:
            ReservationSession::logOut();
            self->apptList.clear();
            self->adjustLoginState();
            break;
          // A refusal keeps the rows already shown, whereas no reply or an unreadable one empties
          // the list.
          case ReservationRequest::Outcome::Refused:
            break;
          case ReservationRequest::Outcome::Unreadable:
            self->apptList.clear();
            break;
          case ReservationRequest::Outcome::Result: {
            self->apptList.clear();
            // A result without an orders array leaves the list empty. Entries that are not objects
            // are skipped, so the rows can be read by field name.
            const Value* orders = platform::find(*ReservationRequest::first(reply), "orders");
            if (orders && orders->is_array())
              for (const Value& order : *orders)
                if (order.is_object()) self->apptList.push_back(order);
            break;
          }
        }
        // Every outcome ends here, failures included: the pull finishes, the count drops and the
        // table is redrawn from apptList.
        self->doneLoadingTableViewData();
        if (--self->pending_ <= 0 && self->activityIndicator) self->activityIndicator->stopAnimating();
        if (self->masterTableView) self->masterTableView->reloadData();
      });
}

void ReservationViewController::refreshData() {
  refreshingDownloadData = true;
  loadAppointments();
  adjustLoginState();
}

// The button is chosen from the session's state at the moment of the call and does not follow it,
// so a change of login has to be followed by another call, as onClickLogOut does.
void ReservationViewController::adjustLoginState() {
  std::weak_ptr<ReservationViewController> weak = sharedAs<ReservationViewController>();
  if (ReservationSession::isLoggedIn())
    BookingUi::setBarButton(*this, localizedString("Log Out"), [weak] {
      if (auto self = weak.lock()) self->onClickLogOut();
    });
  else
    BookingUi::setBarButton(*this, localizedString("Log In"), [weak] {
      if (auto self = weak.lock()) self->onClickLogIn();
    });
}

// Opens even if the centre's record has not arrived; the wizard then gets no locations or opening
// times from here. The fields are set before openScreen, so the wizard has its data when it
// appears. No login is asked for at this point.
void ReservationViewController::scheduleAppointment() {
  auto wizard = std::make_shared<ReservationBookViewController>();
  if (reservCenter.is_object()) {
    if (const Value* locations = platform::find(reservCenter, "locations"); locations && locations->is_array())
      wizard->location_list = std::vector<Value>(locations->begin(), locations->end());
    if (const Value* open = platform::find(reservCenter, "open_time")) wizard->openTimes = *open;
  }
  wizard->backgroundImage = currentBackground();
  wizard->setTitle(localizedString("Appt. Creation"));
  wizard->tab_id = tab_id;
  listings::openScreen(*this, wizard);
}

void ReservationViewController::openLogin(const std::string& title) {
  auto login = std::make_shared<ReservationLoginViewController>();
  login->backgroundImage = currentBackground();
  if (!title.empty()) login->setTitle(title);
  listings::openScreen(*this, login);
}

// makeScreen finds the screen by name, so the cast to ReservationChild is needed to hand over
// tab_id and the background, and a null result opens nothing. titled is false when
// childViewDidAppear resumes after a login; no title is set here then.
void ReservationViewController::openHistory(bool titled) {
  auto history = BookingUi::makeScreen("ReservationApptHistoryViewController");
  if (!history) return;
  if (auto child = std::dynamic_pointer_cast<ReservationChild>(history)) {
    child->tab_id = tab_id;
    child->backgroundImage = currentBackground();
  }
  if (titled) history->setTitle(localizedString("History"));
  listings::openScreen(*this, history);
}

void ReservationViewController::openAccount(bool titled) {
  auto account = BookingUi::makeScreen("ReservationAccountViewController");
  if (!account) return;
  if (auto child = std::dynamic_pointer_cast<ReservationChild>(account)) {
    child->tab_id = tab_id;
    child->backgroundImage = currentBackground();
  }
  if (titled) account->setTitle(localizedString("Settings"));
  listings::openScreen(*this, account);
}

// beforeAction must be exactly the text childViewDidAppear compares with, or the wish would never
// be carried out after the login.
void ReservationViewController::apptHistory() {
  if (ReservationSession::isLoggedIn()) {
    openHistory(true);
    return;
  }
  openLogin(localizedString("Log In"));
  beforeAction = "ApptHistory";
}

void ReservationViewController::accoutDetail() {
  if (ReservationSession::isLoggedIn()) {
    openAccount(true);
    return;
  }
  openLogin("");
  beforeAction = "AccountSetting";
}

// Notes no beforeAction, so coming back from this login just refreshes the list and the bar
// button.
void ReservationViewController::onClickLogIn() { openLogin(localizedString("Log In")); }

// Empties and redraws the list directly, so the reservations of the account just left vanish at
// once without a request.
void ReservationViewController::onClickLogOut() {
  ReservationSession::logOut();
  apptList.clear();
  if (masterTableView) masterTableView->reloadData();
  adjustLoginState();
}

std::shared_ptr<platform::TableViewCell> ReservationViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ServiceApptCell>(tableView.dequeueReusableCell(ServiceApptCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ServiceApptCell>();
  doneLoadingTableViewData();
  // apptList can be emptied before the table is reloaded, so a row outside it gets a cell without
  // appointment data instead of reading past the end.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= apptList.size()) return cell;
  const Value& appointment = apptList[static_cast<std::size_t>(indexPath.row)];
  if (auto moment = ServiceApptCell::apptMoment(appointment)) cell->setApptDate(*moment);
  cell->serviceLabel->text = platform::stringValue(appointment, "service_name");
  cell->accessoryType = platform::TableViewCellAccessoryType::None;
  return cell;
}

void ReservationViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= apptList.size()) return;
  auto detail = BookingUi::makeScreen("ReservationApptDetailViewController");
  if (!detail) return;
  // The tapped reservation is handed over before the screen opens, and showCancel is switched on
  // for details reached from this list.
  if (auto child = std::dynamic_pointer_cast<ReservationChild>(detail)) {
    child->appointment = apptList[static_cast<std::size_t>(indexPath.row)];
    child->tab_id = tab_id;
    child->backgroundImage = currentBackground();
    child->showCancel = true;
  }
  detail->setTitle("Details");
  listings::openScreen(*this, detail);
}

}  // namespace zv
