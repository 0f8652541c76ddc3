// What the call-us and directions lists share: the plain row (name moved
// left and widened, a tinted next arrow), a background picture named by the
// first row behind translucent rows in the alternating colours, and one
// action per row, which a list of a single row takes by itself once per
// completed load. Base is the list base the screen derives from.
#pragma once
#include <memory>
#include <string>

#include "framework/screens/StandardTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/Commons.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace zv {

template <class Base>
class ContactList : public Base {
 public:
  static constexpr double kRowHeight = 44;

  ContactList() { this->useFeedBackground = true; }

  int tab_id = 0;

  // The row's action: a tap, or the single row drawn after a load.
  virtual void actOnRow(const platform::Value& item) = 0;
  // The single row's action, taken when it is first drawn after a load.
  virtual void actOnSingleRow(const platform::Value& item) { actOnRow(item); }

  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath) override {
    auto row = std::dynamic_pointer_cast<StandardTableCell>(cell);
    if (!row) return;
    row->lblName->text = platform::stringValue(item, "title");
    // The name starts where the picture would and runs to the arrow, on the
    // tablet's wide rows too (and each reuse of a row starts again from it).
    platform::Rect name = row->lblName->frame();
    row->lblName->setFrame(platform::Rect(10, name.y(), this->view()->bounds().width() - 80, name.height()));
    // These rows have no picture; the name takes its place.
    if (row->thumbnail_image) row->thumbnail_image->hidden = true;
    // Every row acts, with or without an id.
    row->userInteractionEnabled = true;
    row->selectionStyle = platform::TableViewCellSelectionStyle::Blue;
    row->accessoryType = platform::TableViewCellAccessoryType::None;
    row->nextArrowImageView->image = Commons::imageWithOverlayColor(
        ObjectStore::objectStore().get<platform::Color>("ButtonBgColor"), arrowImage());

    // Armed by each completed load and spent on the first drawing, so a
    // redraw (a scroll, the background arriving) does not act again.
    if (singleRowActionArmed_ && singleRow()) {
      singleRowActionArmed_ = false;
      actOnSingleRow(item);
    }
  }

  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }

  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView& tableView,
                                                              platform::IndexPath indexPath) override {
    if (!this->tableIsEmpty && this->itemAt(tableView, indexPath)) return indexPath;
    return Base::willSelectRowAtIndexPath(tableView, indexPath);
  }

  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override {
    Base::didSelectRowAtIndexPath(tableView, indexPath);
    if (this->tableIsEmpty) return;
    if (const platform::Value* item = this->itemAt(tableView, indexPath)) actOnRow(*item);
  }

  void connectionDidFinishLoading() override {
    // The rows are drawn within the base's handling of the reply.
    singleRowActionArmed_ = true;
    Base::connectionDidFinishLoading();
    singleRowActionArmed_ = singleRowActionArmed_ && !this->tableIsEmpty;
  }

  void showRefreshButton() override {
    Base::showRefreshButton();
    if (this->tableIsEmpty) singleRowActionArmed_ = false;
  }

 protected:
  bool singleRow() const {
    return !this->tableIsEmpty && this->masterData.size() == 1 && this->masterData.front().size() == 1;
  }
  void clearFooter(double width) {
    if (!this->masterTableView) return;
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 10));
    footer->backgroundColor = platform::Color::clear();
    this->masterTableView->setTableFooterView(footer);
  }

 private:
  static std::shared_ptr<platform::Image> arrowImage() {
    static std::shared_ptr<platform::Image> image = [] {
      auto path = platform::Bundle::mainBundle()->pathForResource("rectangularNextArrow", "png");
      return path ? platform::Image::fromFile(*path) : nullptr;
    }();
    return image;
  }

  bool singleRowActionArmed_ = false;
};

}  // namespace zv
