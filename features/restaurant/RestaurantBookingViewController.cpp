/*
 * Shows a four-row booking form and keeps the guest's choices in UserDefaults, where the choosers
 * write them and the rows read them back. Loading clears the old choices and locks the form; when
 * the feed arrives, populateFromDetail stores the first area and session, a party of two and the
 * present moment, then unlocks it. A tapped row opens a chooser, pushed on a phone and in a
 * popover on a tablet, and the table is reloaded afterwards. Next opens the free times, which work
 * from the same stored keys.
 */
#include "features/restaurant/RestaurantBookingViewController.h"

#include "features/restaurant/RestaurantDateViewController.h"
#include "features/restaurant/RestaurantItemChoiceViewController.h"
#include "features/restaurant/RestaurantTimeViewController.h"
#include "features/restaurant/RestaurantWizard.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

using platform::Rect;
using platform::Value;
namespace keys = restaurant;

namespace {

std::shared_ptr<platform::View> buildRestaurantForm(platform::Responder& owner) {
  Rect frame = restaurant::screenFrame();
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  // The builder fills the fields of the screen that asked for it. Another kind of owner gets the
  // bare white view, with no table or button.
  auto* form = dynamic_cast<RestaurantBookingViewController*>(&owner);
  if (!form) return view;
  form->imgBackground = restaurant::backgroundView(frame);
  // On a tablet the rows lie where the choosers' popovers point.
  double top = platform::Device::isPad() ? RestaurantBookingViewController::kPopoverTop -
                                               RestaurantBookingViewController::kHeaderHeight -
                                               RestaurantBookingViewController::kRowHeight
                                         : 0;
  // On a tablet top is 198 - 70 - 44 = 84, so the first row lies between 154 and 198 and its
  // popover points at its lower edge. The 60 points kept free below the table hold the button,
  // which starts 52 above the bottom and is 40 high.
  form->m_table = std::make_shared<platform::TableView>(Rect(0, top, frame.width(), frame.height() - 60 - top),
                                                        platform::TableViewStyle::Grouped);
  form->m_table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  form->btnNext = restaurant::mainButton(Rect((frame.width() - 200) / 2, frame.height() - 52, 200, 40));
  view->addSubview(form->imgBackground);
  view->addSubview(form->m_table);
  view->addSubview(form->btnNext);
  return view;
}

}  // namespace

RestaurantBookingViewController::RestaurantBookingViewController() : AMDetailViewController(kInterfaceFile) {}

RestaurantBookingViewController::~RestaurantBookingViewController() { listings::dropLoader(feedPictureLoader); }

void RestaurantBookingViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, buildRestaurantForm);
  registry.add(std::string(kInterfaceFile) + "-iPad", buildRestaurantForm);
}

void RestaurantBookingViewController::viewDidLoad() {
  if (btnNext) {
    btnNext->setTitle(localizedString("Next"));
    // The button belongs to this screen and keeps the handler. A strong pointer in it would make
    // the two hold each other and the screen would not be freed.
    std::weak_ptr<RestaurantBookingViewController> weak = sharedAs<RestaurantBookingViewController>();
    btnNext->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->next();
    });
  }
  auto& defaults = platform::UserDefaults::standard();
  // Choices of an earlier visit go before the feed is asked for. A feed without sessions then
  // leaves that row empty instead of showing a session of another restaurant.
  for (const char* key : {keys::kArea, keys::kLocationID, keys::kSession, keys::kSessionID, keys::kPartySize, keys::kDate})
    defaults.removeObjectForKey(key);
  // The form stays locked until populateFromDetail has stored the defaults, so a chooser or Next
  // can't work from the keys just removed.
  restaurant::setLocked(*this, btnNext.get(), true);
  feedURL = ContentRequest::address("livebookings");
  // Without an app code only the tab is named.
  ContentRequest::Args args = ContentRequest::standardArgs(tab_id);
  if (defaults.stringForKey("appCode").empty()) args = {{"tab_id", std::to_string(tab_id)}};
  feedArgs = args;
  logMessages = false;
  if (m_table) {
    m_table->setDataSource(sharedAs<platform::TableViewDataSource>());
    m_table->setDelegate(sharedAs<platform::TableViewDelegate>());
    m_table->backgroundColor = platform::Color::clear();
    m_table->rowHeight = kRowHeight;
  }
  // Called last, so that the feed address, its arguments and the table are in place for whatever
  // the base class does with them.
  AMDetailViewController::viewDidLoad();
}

void RestaurantBookingViewController::viewWillAppear(bool animated) {
  AMDetailViewController::viewWillAppear(animated);
  // On a phone the choosers get no delegate and valueChosen is not their way back. Reloading as
  // the screen reappears is what shows the new choice.
  if (m_table) m_table->reloadData();
}

void RestaurantBookingViewController::viewDidUnload() {
  AMDetailViewController::viewDidUnload();
}

void RestaurantBookingViewController::populateFromDetail() {
  auto& defaults = platform::UserDefaults::standard();
  // Gives the first record of a list, or null when the list is missing, empty, not an array or
  // starts with something other than an object. The pointer leads into detailData and holds only
  // while that is unchanged.
  auto firstOf = [&](const char* list) -> const Value* {
    const Value* items = platform::find(detailData, list);
    if (!items || !items->is_array() || items->empty() || !(*items)[0].is_object()) return nullptr;
    return &(*items)[0];
  };
  if (const Value* area = firstOf("locations")) {
    defaults.setObject(keys::kArea, area->value("description", Value()));
    // The id is stored as the Value it came as, text "31" or number 32, so readers of this key
    // must accept both kinds.
    defaults.setObject(keys::kLocationID, area->value("id", Value()));
  }
  if (const Value* session = firstOf("sessions")) {
    defaults.setObject(keys::kSession, session->value("description", Value()));
    defaults.setObject(keys::kSessionID, session->value("id", Value()));
  }
  defaults.setString(keys::kPartySize, "2");
  // The date is kept as a number of seconds, and the Date row checks for a number before it
  // formats one.
  defaults.setObject(keys::kDate, platform::Date::now().secondsSince1970);
  if (m_table) m_table->reloadData();

  startFeedPicture(detailData, imgBackground, false);
  std::weak_ptr<RestaurantBookingViewController> weak = sharedAs<RestaurantBookingViewController>();

  auto root = appDelegate() ? appDelegate()->rootViewController() : nullptr;
  auto custom = root ? root->customButtonImage : nullptr;
  const Value* button = platform::find(detailData, "CustomButton");
  // The picture shared by the whole app comes first and the feed's own is used only without it.
  // With neither, the button keeps the look it was built with.
  if (custom || !button) {
    if (custom && btnNext) btnNext->setBackgroundImage(custom->stretchable(12, 0));
  } else {
    std::string art = platform::stringValue(detailData, "CustomButton");
    if (ContentRequest::holdsInlineImage(art))
      if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(art))
        decodeImageData(std::move(*bytes), [weak](std::shared_ptr<platform::Image> decoded) {
          auto self = weak.lock();
          if (self && decoded && self->btnNext) self->btnNext->setBackgroundImage(decoded->stretchable(12, 0));
        });
  }
  // Unlocking doesn't depend on what the feed held: a form without areas or sessions can still
  // move on.
  restaurant::setLocked(*this, btnNext.get(), false);
}

std::shared_ptr<platform::View> RestaurantBookingViewController::viewForHeaderInSection(platform::TableView& tableView,
                                                                                        int) {
  auto header = std::make_shared<platform::View>(Rect(0, 0, tableView.frame().width(), kHeaderHeight));
  header->backgroundColor = platform::Color::clear();
  auto title = restaurant::caption(Rect((tableView.frame().width() - 320) / 2, 10, 320, 50), 45);
  title->font = platform::Font::named("Helvetica", 45);
  title->textAlignment = platform::TextAlignment::Center;
  title->text = "Book a table";
  header->addSubview(title);
  return header;
}

std::shared_ptr<platform::TableViewCell> RestaurantBookingViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Value1, "Cell");
  cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  static const char* const labels[] = {"Area", "Session", "Party Size", "Date"};
  // The clamp keeps the index inside the four labels, whatever row is asked for.
  int row = std::clamp(indexPath.row, 0, 3);
  cell->textLabel()->text = localizedString(labels[row]);
  switch (row) {
    case 0: cell->detailTextLabel()->text = restaurant::stored(keys::kArea); break;
    case 1: cell->detailTextLabel()->text = restaurant::stored(keys::kSession); break;
    case 2: cell->detailTextLabel()->text = restaurant::stored(keys::kPartySize); break;
    default:
      // Until the feed has come there is no stored date, and the row stays blank instead of
      // formatting one.
      cell->detailTextLabel()->text = platform::UserDefaults::standard().objectForKey(keys::kDate).is_number()
                                          ? restaurant::mediumDate(restaurant::bookingDate())
                                          : "";
  }
  return cell;
}

void RestaurantBookingViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                              platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  showChooser(indexPath.row);
}

void RestaurantBookingViewController::showChooser(int row) {
  bool pad = platform::Device::isPad();
  // A tap while a popover shows just closes it; the tapped row's own chooser needs a second tap.
  if (pad && popOverController && popOverController->isPopoverVisible()) {
    popOverController->dismissPopover(true);
    return;
  }
  std::shared_ptr<platform::ViewController> chooser;
  if (row <= 2) {
    auto items = std::make_shared<RestaurantItemChoiceViewController>();
    if (row == 0) {
      items->data = platform::find(detailData, "locations") ? detailData["locations"] : Value::array();
      items->settingName = keys::kArea;
      items->settingIDName = keys::kLocationID;
    } else if (row == 1) {
      items->data = platform::find(detailData, "sessions") ? detailData["sessions"] : Value::array();
      items->settingName = keys::kSession;
      items->settingIDName = keys::kSessionID;
    } else {
      items->data = Value::array({"2", "3", "4", "5", "6", "7", "8"});
      // No settingIDName here, since these plain texts carry no id to store beside them.
      items->settingName = keys::kPartySize;
    }
    if (!items->data.is_array()) items->data = Value::array();
    if (pad) items->delegate = weakAs<RestaurantChoiceDelegate>();
    chooser = items;
  } else {
    auto picker = std::make_shared<RestaurantDateViewController>();
    // Asking for the view builds it, so that the background and button exist before handOverLook
    // is given them.
    picker->view();
    restaurant::handOverLook(imgBackground.get(), btnNext.get(), picker->imgBackground.get(), picker->btnUse.get());
    if (pad) picker->delegate = weakAs<RestaurantChoiceDelegate>();
    chooser = picker;
  }
  if (pad) {
    // Rows 0 to 2 give 198, 242 and 286, the lower edge of each row while the table is unscrolled.
    // The date's 330 continues the same step of 44.
    double y = row <= 2 ? kPopoverTop + kRowHeight * row : kDatePopoverY;
    restaurant::presentInPopover(*this, popOverController, chooser, y);
  } else {
    restaurant::openStep(*this, chooser);
  }
}

void RestaurantBookingViewController::valueChosen() {
  // Closing a popover leaves this screen where it was, so the rows are reloaded here and not left
  // to viewWillAppear.
  if (m_table) m_table->reloadData();
  if (popOverController) popOverController->dismissPopover(true);
}

void RestaurantBookingViewController::next() {
  auto times = std::make_shared<RestaurantTimeViewController>(platform::Device::isPad() ? "RestaurantTimeView-iPad"
                                                                                         : "RestaurantTimeView");
  // Set before the step opens, because the search for free times sends the tab's id.
  times->tab_id = tab_id;
  restaurant::openStep(*this, times);
  times->view();
  restaurant::handOverLook(imgBackground.get(), btnNext.get(), times->imgBackground.get(), times->btnNext.get());
}

}  // namespace zv
