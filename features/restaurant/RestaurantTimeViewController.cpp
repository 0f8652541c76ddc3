/*
 * Asks the server for the free times that match the choices in user defaults, and keeps the picked
 * time and its id there too. viewDidLoad locks Next and sets up the request; when the reply
 * arrives, populateFromDetail stores the first time and unlocks, or shows an alert whose dismissal
 * closes the screen. The single table row shows the stored time and opens the chooser, as a
 * popover on a tablet and as a further step on a phone. Next hands the tab id and the look of the
 * screen to the guest's details.
 */
#include "features/restaurant/RestaurantTimeViewController.h"

#include "features/restaurant/RestaurantItemChoiceViewController.h"
#include "features/restaurant/RestaurantUserViewController.h"
#include "features/restaurant/RestaurantWizard.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

using platform::Rect;
using platform::Value;
namespace keys = restaurant;

namespace {

std::shared_ptr<platform::View> buildRestaurantTimes(platform::Responder& owner) {
  Rect frame = restaurant::screenFrame();
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* screen = dynamic_cast<RestaurantTimeViewController*>(&owner);
  if (!screen) return view;
  double w = frame.width();
  screen->imgBackground = restaurant::backgroundView(frame);
  // On a tablet the row lies where the chooser's popover points.
  double top = platform::Device::isPad()
                   ? RestaurantTimeViewController::kPopoverTop - RestaurantTimeViewController::kRowHeight
                   : 70;
  screen->lblChooseTime = restaurant::caption(Rect(20, top - 50, w - 40, 40), 28, true);
  screen->lblChooseTime->textAlignment = platform::TextAlignment::Center;
  screen->m_table = std::make_shared<platform::TableView>(Rect(0, top, w, 60), platform::TableViewStyle::Grouped);
  screen->m_table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  screen->m_table->rowHeight = RestaurantTimeViewController::kRowHeight;
  screen->btnNext = restaurant::mainButton(Rect((w - 200) / 2, top + 80, 200, 40));
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{screen->imgBackground, screen->lblChooseTime,
                                                                              screen->m_table, screen->btnNext})
    view->addSubview(v);
  return view;
}

}  // namespace

RestaurantTimeViewController::RestaurantTimeViewController(std::string layout) : AMDetailViewController(std::move(layout)) {}

void RestaurantTimeViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, buildRestaurantTimes);
  registry.add(kPadInterfaceFile, buildRestaurantTimes);
}

ContentRequest::Args RestaurantTimeViewController::searchArgs() const {
  auto& defaults = platform::UserDefaults::standard();
  // The order matters, because the loop below stops at the first empty value. The day counts as
  // present only when a number is stored, which is the form the date screen writes.
  const std::pair<const char*, std::string> gathered[] = {
      {"tab_id", std::to_string(tab_id)},
      {"sessionId", keys::stored(keys::kSessionID)},
      {"date", defaults.objectForKey(keys::kDate).is_number() ? keys::bookingDay() : ""},
      {"size", keys::stored(keys::kPartySize)},
      {"locationId", keys::stored(keys::kLocationID)},
      {"app_code", defaults.stringForKey("appCode")},
  };
  ContentRequest::Args args;
  for (const auto& [name, value] : gathered) {
    // With no party size stored, for example, only tab_id, sessionId and date are sent; locationId
    // and app_code are left out even when they have values.
    if (value.empty()) break;
    args[name] = value;
  }
  return args;
}

void RestaurantTimeViewController::viewDidLoad() {
  // A time left from an earlier search may not be free for this one, so the row must not show it
  // while the new times load.
  platform::UserDefaults::standard().removeObjectForKey(keys::kTime);
  if (lblChooseTime) lblChooseTime->text = localizedString("Choose Time");
  if (btnNext) {
    btnNext->setTitle(localizedString("Next"));
    std::weak_ptr<RestaurantTimeViewController> weak = sharedAs<RestaurantTimeViewController>();
    btnNext->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->next();
    });
  }
  // Next stays locked until populateFromDetail has handled the reply, since no time is chosen
  // before then.
  restaurant::setLocked(*this, btnNext.get(), true);
  feedURL = ContentRequest::address("livebookings_search");
  feedArgs = searchArgs();
  logMessages = false;
  if (m_table) {
    m_table->setDataSource(sharedAs<platform::TableViewDataSource>());
    m_table->setDelegate(sharedAs<platform::TableViewDelegate>());
    m_table->backgroundColor = platform::Color::clear();
  }
  // The address and arguments are set by now, so the base class has the full request when it
  // starts.
  AMDetailViewController::viewDidLoad();
}

void RestaurantTimeViewController::viewWillAppear(bool animated) {
  AMDetailViewController::viewWillAppear(animated);
  // On a phone the chooser has no delegate and valueChosen is not called, so this reload on return
  // is what shows the newly chosen time.
  if (m_table) m_table->reloadData();
}

void RestaurantTimeViewController::viewDidUnload() {
  AMDetailViewController::viewDidUnload();
  lblChooseTime.reset();
}

void RestaurantTimeViewController::populateFromDetail() {
  const Value* times = platform::find(detailData, "times");
  // A missing entry, one that is not an array and an empty array are all treated as no free times.
  if (times && times->is_array() && !times->empty()) {
    const Value& first = (*times)[0];
    auto& defaults = platform::UserDefaults::standard();
    // Storing the first time at once lets the guest go on without opening the chooser. Time and id
    // are written together so that both belong to the same entry.
    defaults.setObject(keys::kTime, first.is_object() ? first.value("description", Value()) : Value());
    defaults.setObject(keys::kTimeID, first.is_object() ? first.value("id", Value()) : Value());
    if (m_table) m_table->reloadData();
  } else {
    std::make_shared<platform::AlertView>(
        localizedString("Not Available"),
        localizedString("Sorry, there are no times available for the day and session specified. Please select a "
                        "different session or day and try again."),
        weakAs<platform::AlertViewDelegate>().lock(), localizedString("Okay"))
        ->show();
  }
  // Releases the lock from viewDidLoad in both cases, with or without times.
  restaurant::setLocked(*this, btnNext.get(), false);
}

std::shared_ptr<platform::TableViewCell> RestaurantTimeViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                           platform::IndexPath) {
  auto cell = tableView.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Value1, "Cell");
  cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  cell->textLabel()->text = localizedString("Time");
  // Read from user defaults on each reload, so it shows whichever was stored last, the first free
  // time or the guest's own choice.
  cell->detailTextLabel()->text = keys::stored(keys::kTime);
  return cell;
}

void RestaurantTimeViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  bool pad = platform::Device::isPad();
  // A tap on the row while the popover is open closes it instead of opening a second one.
  if (pad && popOverController && popOverController->isPopoverVisible()) {
    popOverController->dismissPopover(true);
    return;
  }
  auto chooser = std::make_shared<RestaurantItemChoiceViewController>();
  const Value* times = platform::find(detailData, "times");
  // Before the reply has arrived, or when it has no times, the chooser gets an empty list.
  chooser->data = times && times->is_array() ? *times : Value::array();
  chooser->settingName = keys::kTime;
  chooser->settingIDName = keys::kTimeID;
  if (pad) {
    // Only the popover gets a delegate. On a phone it stays unset, and the chooser then closes
    // itself as a step.
    chooser->delegate = weakAs<RestaurantChoiceDelegate>();
    // The row index is 0 in this one-row table, so the popover points at 198.
    restaurant::presentInPopover(*this, popOverController, chooser, kPopoverTop + kRowHeight * indexPath.row);
  } else {
    restaurant::openStep(*this, chooser);
  }
}

void RestaurantTimeViewController::valueChosen() {
  // The chooser has already stored the time when it calls this, so the reload shows the new one.
  if (m_table) m_table->reloadData();
  if (popOverController) popOverController->dismissPopover(true);
}

void RestaurantTimeViewController::didDismissWithButtonIndex(platform::AlertView&, int) {
  // The screen may lose its last other reference while it is being closed.
  auto keepAlive = shared_from_this();
  restaurant::closeStep(*this);
}

void RestaurantTimeViewController::next() {
  auto guest = std::make_shared<RestaurantUserViewController>(
      platform::Device::isPad() ? RestaurantUserViewController::kPadInterfaceFile
                                : RestaurantUserViewController::kPhoneInterfaceFile);
  guest->tab_id = tab_id;
  restaurant::openStep(*this, guest);
  // Asking for the view makes sure it is loaded; until then the guest screen's background and
  // button are null and could not take over the look.
  guest->view();
  restaurant::handOverLook(imgBackground.get(), btnNext.get(), guest->imgBackground.get(), guest->btnNext.get());
}

}  // namespace zv
