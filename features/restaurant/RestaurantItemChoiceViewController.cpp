/*
 * Lists the entries of data in a plain table that is itself the controller's view. The presenter
 * fills data and the setting names before showing it; a tap writes the chosen entry to user
 * defaults, so the presenter reads the result from there, and then the step closes through the
 * delegate or by itself.
 */
#include "features/restaurant/RestaurantItemChoiceViewController.h"

#include "features/restaurant/RestaurantWizard.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

using platform::Value;

void RestaurantItemChoiceViewController::loadView() {
  platform::Rect frame = platform::Device::isPad()
                             ? platform::Rect(0, 0, restaurant::kPopoverSide, restaurant::kPopoverSide)
                             : restaurant::screenFrame();
  tableView = std::make_shared<platform::TableView>(frame, platform::TableViewStyle::Plain);
  tableView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  tableView->setDataSource(sharedAs<platform::TableViewDataSource>());
  tableView->setDelegate(sharedAs<platform::TableViewDelegate>());
  setView(tableView);
}

int RestaurantItemChoiceViewController::numberOfRowsInSection(platform::TableView&, int) {
  // Anything but an array counts as an empty list, so no cell is asked for and data.at below is
  // not reached.
  return data.is_array() ? static_cast<int>(data.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> RestaurantItemChoiceViewController::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "Cell");
  const Value& item = data.at(static_cast<std::size_t>(indexPath.row));
  // A plain text is shown as it is; a dictionary shows its description, and null goes to wireText
  // when it has none.
  cell->textLabel()->text =
      item.is_string() ? item.get<std::string>() : restaurant::wireText(item.is_object() ? item.value("description", Value()) : item);
  return cell;
}

void RestaurantItemChoiceViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (!data.is_array() || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= data.size()) return;
  const Value& item = data[static_cast<std::size_t>(indexPath.row)];
  auto& defaults = platform::UserDefaults::standard();
  if (item.is_string()) {
    defaults.setObject(settingName, item);
  } else {
    // A dictionary without a description stores null as the choice, and likewise for the id below.
    // A plain text has no id, so the branch above leaves settingIDName untouched.
    defaults.setObject(settingName, item.is_object() ? item.value("description", Value()) : Value());
    if (!settingIDName.empty()) defaults.setObject(settingIDName, item.is_object() ? item.value("id", Value()) : Value());
  }
  // Either way of closing may drop the last other reference to this chooser, so it holds itself
  // until the method ends.
  auto keepAlive = shared_from_this();
  // In a tablet's popover there is nothing to pop: the grid container's own
  // screen would go instead. The delegate closes the popover.
  if (auto d = delegate.lock())
    d->valueChosen();
  else
    restaurant::closeStep(*this);
}

}  // namespace zv
