// What a table asks and tells about row heights, section headers and
// selection, on top of the scroll callbacks. Held weakly by the table.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/SystemText.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // nullopt: the table's rowHeight.
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
  // Before the heights of a section's rows are asked for, one after another
  // (the table filled or refilled): where they are measured from their
  // content, it may be readied for all of them at once.
  virtual void willMeasureRowsInSection(TableView&, int /*section*/, int /*rows*/) {}
  // nullopt: the table's default (section header height when there is a title or view, else none).
  virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  // The row to select instead, or nullopt to select none.
  virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath indexPath) { return indexPath; }
  virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
  virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
  virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) { return systemText("Delete"); }
};

}  // namespace platform
