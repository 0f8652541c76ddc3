/*
 * Shows the locations in location_list as a grouped table with one section per location, so the
 * section number is the index into the list. The layout builders create the table and store it in
 * the controller, and viewDidLoad then connects it to the controller and loads it. A tap passes
 * the chosen Value to the wizard, moves the wizard to step 1 and closes this screen. With the tab
 * bar layout, the shell's ad view is hidden when the screen appears and shown again when it
 * disappears.
 */
#include "features/booking/ReservationLocationViewController.h"

#include "features/booking/BookingUi.h"
#include "features/booking/ReservationBookViewController.h"
#include "framework/images/ImageDecoding.h"
#include "framework/shell/AppShell.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

using platform::Rect;

namespace {

std::shared_ptr<platform::View> buildLocationList(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  // An owner of another type gets the plain coloured view without a table, and no member is set.
  if (auto* s = dynamic_cast<ReservationLocationViewController*>(&owner)) {
    s->locationTableView = std::make_shared<platform::TableView>(Rect(0, 0, frame.width(), frame.height()),
                                                                 platform::TableViewStyle::Grouped);
    view->addSubview(s->locationTableView);
  }
  return view;
}

constexpr int kLocationBackgroundTag = 121212;

}  // namespace

ReservationLocationViewController::ReservationLocationViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

// Both layouts share one builder and differ in name and frame. interfaceFile supplies the name
// that the constructor stores in layoutName.
void ReservationLocationViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildLocationList(o, Rect(0, 0, 320, 367)); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildLocationList(o, Rect(0, 0, 768, 911)); });
}

void ReservationLocationViewController::viewDidLoad() {
  if (!locationTableView) return;
  locationTableView->setDataSource(sharedAs<platform::TableViewDataSource>());
  locationTableView->setDelegate(sharedAs<platform::TableViewDelegate>());
  locationTableView->backgroundColor = platform::Color::clear();
  auto background = std::make_shared<platform::ImageView>(locationTableView->bounds());
  // The image is taken over once here, so backgroundImage has to be set before the view loads; a
  // later assignment does not reach this view.
  background->image = backgroundImage;
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  locationTableView->setBackgroundView(background);
  locationTableView->reloadData();
}

void ReservationLocationViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void ReservationLocationViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

std::shared_ptr<platform::TableViewCell> ReservationLocationViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCell("LocationCell");
  if (!cell) {
    cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "LocationCell");
    cell->textLabel()->font = platform::Font::systemFont(14);
    cell->textLabel()->numberOfLines = 3;
    cell->textLabel()->backgroundColor = platform::Color::clear();
    auto background = std::make_shared<platform::ImageView>(cell->frame());
    background->tag = kLocationBackgroundTag;
    background->backgroundColor = platform::Color::clear();
    // The decoding callback may run after the cell is gone, so it holds the background weakly. It
    // then does nothing, as it does when no picture could be decoded.
    std::weak_ptr<platform::ImageView> weak = background;
    decodeBundleImage("textBackground-FanWall.png", [weak](std::shared_ptr<platform::Image> picture) {
      if (auto v = weak.lock(); v && picture) v->image = picture->stretchable(0, 10);
    });
    cell->setBackgroundView(background);
  } else if (cell->backgroundView()) {
    // A recycled cell keeps its background view, which is fitted to the cell's present frame
    // instead of being built again.
    cell->backgroundView()->setFrame(cell->frame());
  }
  cell->accessoryType = platform::TableViewCellAccessoryType::None;
  auto section = static_cast<std::size_t>(indexPath.section);
  if (section < location_list.size())
    cell->textLabel()->text = ReservationBookViewController::addressText(location_list[section]);
  return cell;
}

void ReservationLocationViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                                platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The cast turns a negative section into a very large number, so one comparison covers both
  // ends. With three locations, 0 to 2 pass, while 3 and -1 return before the wizard is touched.
  auto section = static_cast<std::size_t>(indexPath.section);
  if (section >= location_list.size()) return;
  if (auto wizard = prevViewController.lock()) {
    // The location is handed over before the step changes, so the wizard already has it when
    // setBookStep runs. If the wizard no longer exists, the screen just closes.
    wizard->setLocation(location_list[section]);
    wizard->setBookStep(1);
  }
  BookingUi::close(*this);
}

}  // namespace zv
