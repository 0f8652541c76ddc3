/*
 * Shows a list of texts and keeps the chosen ones in selectionArray, which the composer reads once
 * this screen has closed. The layout builder creates the table and makes the controller its data
 * source and delegate. A tap changes only selectionArray and then reloads the table, so the
 * checkmarks are worked out afresh from that array and have no state of their own.
 */
#include "features/tweet/TwitterSelectionListViewController.h"

#include <algorithm>

#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

namespace {

std::shared_ptr<platform::View> buildTwitterSelectionList(platform::Responder& owner) {
  const platform::Rect frame = platform::Device::isPad() ? platform::Rect(0, 0, 768, 911) : platform::Rect(0, 0, 320, 367);
  auto view = std::make_shared<platform::View>(frame);
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto table = std::make_shared<platform::TableView>(frame, platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(table);
  // The builder accepts any owner, but only this controller type gets the table and its callbacks
  // connected.
  if (auto* list = dynamic_cast<TwitterSelectionListViewController*>(&owner)) {
    list->masterTable = table;
    auto self = list->sharedAs<TwitterSelectionListViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
  }
  return view;
}

}  // namespace

TwitterSelectionListViewController::TwitterSelectionListViewController() : platform::ViewController(kInterfaceFile) {}

void TwitterSelectionListViewController::registerInterfaceFiles() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, buildTwitterSelectionList);
}

bool TwitterSelectionListViewController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

int TwitterSelectionListViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(masterData.size());
}

std::shared_ptr<platform::TableViewCell> TwitterSelectionListViewController::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<TwitterSelectionListCellView>(table.dequeueReusableCell("Cell"));
  if (!cell) cell = std::make_shared<TwitterSelectionListCellView>("Cell");
  // at() throws on a bad row, a negative one included, since the cast turns it into a huge index.
  const std::string& item = masterData.at(static_cast<std::size_t>(path.row));
  cell->lblDetail->text = item;
  // Rows count from one for the colours: index 0 is the first, odd row. Colours and checkmark are
  // set on each call because a reused cell still carries those of its former row.
  const bool evenIndex = path.row % 2 == 0;
  auto background = std::make_shared<platform::View>(platform::Rect(0, 0, table.frame().width(), TwitterSelectionListCellView::kRowHeight));
  background->backgroundColor = evenIndex ? oddRowColour : evenRowColour;
  cell->setBackgroundView(background);
  cell->lblDetail->textColor = evenIndex ? oddRowTextColour : evenRowTextColour;
  // Items are matched by their text, so two equal entries in masterData would be checked and
  // unchecked together.
  const bool chosen = std::find(selectionArray.begin(), selectionArray.end(), item) != selectionArray.end();
  cell->accessoryType =
      chosen ? platform::TableViewCellAccessoryType::Checkmark : platform::TableViewCellAccessoryType::None;
  return cell;
}

std::optional<double> TwitterSelectionListViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                                 platform::IndexPath) {
  return TwitterSelectionListCellView::kRowHeight;
}

void TwitterSelectionListViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  if (path.row < 0 || path.row >= static_cast<int>(masterData.size())) return;
  const std::string& item = masterData[static_cast<std::size_t>(path.row)];
  // New choices go at the end, so tapping A, B, then A again leaves only B, and a further tap on A
  // gives B, A. The composer joins them in that order.
  auto found = std::find(selectionArray.begin(), selectionArray.end(), item);
  if (found != selectionArray.end())
    selectionArray.erase(found);
  else
    selectionArray.push_back(item);
  table.reloadData();
}

}  // namespace zv
