/*
 * Shows the tab bar controller's overflow screens as a table and hands a picked one back to it to
 * open. No copy of the list is kept: row count, cells and taps each ask the owner for
 * moreViewControllers() again. The owner is held weakly, and once it is gone the table has no rows
 * and taps do nothing.
 */
#include "platform/ui/MoreListController.h"

#include "platform/ui/Image.h"

#include "platform/ui/Screen.h"
#include "platform/ui/SystemText.h"
#include "platform/ui/TabBarController.h"

namespace platform {

// The owner must already be held by a shared_ptr; during its own constructor lock() would give
// null and the list would stay empty.
MoreListController::MoreListController(TabBarController& owner)
    : owner_(std::static_pointer_cast<TabBarController>(owner.weak_from_this().lock())) {
  setTitle(systemText("More"));
  // The platform offers to rearrange the tabs from here; our layer only
  // switches the list into editing (the action is set once the list exists).
  navigationItem()->rightBarButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Edit, nullptr);
}

void MoreListController::loadView() {
  table_ = std::make_shared<TableView>(Screen::main().applicationFrame(), TableViewStyle::Plain);
  table_->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
  table_->setDataSource(std::static_pointer_cast<MoreListController>(shared_from_this()));
  table_->setDelegate(std::static_pointer_cast<MoreListController>(shared_from_this()));
  setView(table_);
  if (auto edit = navigationItem()->rightBarButtonItem) {
    // Weak, so the bar button's action does not keep the table alive.
    std::weak_ptr<TableView> weak = table_;
    edit->action = [weak] {
      if (auto table = weak.lock()) table->setEditing(!table->isEditing(), true);
    };
  }
}

void MoreListController::viewWillAppear(bool) {
  // The owner's list may have changed while this screen was hidden, so the rows are read afresh.
  if (table_) table_->reloadData();
}

int MoreListController::numberOfRowsInSection(TableView&, int) {
  auto owner = owner_.lock();
  return owner ? static_cast<int>(owner->moreViewControllers().size()) : 0;
}

std::shared_ptr<TableViewCell> MoreListController::cellForRowAtIndexPath(TableView& table, IndexPath path) {
  auto cell = table.dequeueReusableCell("MoreCell");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "MoreCell");
  cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
  auto owner = owner_.lock();
  auto list = owner ? owner->moreViewControllers() : std::vector<std::shared_ptr<ViewController>>{};
  if (path.row >= 0 && path.row < static_cast<int>(list.size())) {
    // Title and icon are both written, a missing icon as null, so a reused cell does not keep
    // those of the row it showed before.
    auto item = list[static_cast<std::size_t>(path.row)]->tabBarItem();
    cell->textLabel()->text = item->title;
    // Tab icons are masks (white on the dark bar); on the list's white rows
    // they are drawn dark.
    cell->imageView()->image = item->image ? item->image->tinted(Color::white(0.3)) : nullptr;
  }
  return cell;
}

void MoreListController::didSelectRowAtIndexPath(TableView& table, IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  auto owner = owner_.lock();
  if (!owner) return;
  auto list = owner->moreViewControllers();
  // Checked against the list as it is now, which can be shorter than when the rows were loaded.
  if (path.row < 0 || path.row >= static_cast<int>(list.size())) return;
  owner->openInMore(list[static_cast<std::size_t>(path.row)], true);
}

}  // namespace platform
