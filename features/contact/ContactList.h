// What the call-us and directions lists share: the plain row (name moved
// left and widened, a tinted next arrow), a background picture named by the
// first row behind translucent rows in the alternating colours, and one
// action per row, which a list of a single row takes by itself once per
// completed load. Base is the list base the screen derives from.
#pragma once
#include <memory>
#include <string>

#include "features/contact/StandardTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/Commons.h"
#include "framework/images/AsyncImageView.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace zv {

template <class Base>
class ContactList : public Base, public AsyncImageViewDelegate {
 public:
  static constexpr int kBackgroundTag = 1999;
  static constexpr double kRowHeight = 44;

  ~ContactList() override { dropBackgroundLoader(); }

  int tab_id = 0;
  std::shared_ptr<AsyncImageView> backgroundImageView;

  // The row's action: a tap, or the single row drawn after a load.
  virtual void actOnRow(const platform::Value& item) = 0;
  // The single row's action, taken when it is first drawn after a load.
  virtual void actOnSingleRow(const platform::Value& item) { actOnRow(item); }

  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override {
    auto row = std::dynamic_pointer_cast<StandardTableCell>(cell);
    if (!row) return;
    row->lblName->text = platform::stringValue(item, "title");
    platform::Rect name = row->lblName->frame();
    row->lblName->setFrame(platform::Rect(10, name.y(), name.width() + 40, name.height()));
    // Every row acts, with or without an id.
    row->userInteractionEnabled = true;
    row->selectionStyle = platform::TableViewCellSelectionStyle::Blue;
    row->accessoryType = platform::TableViewCellAccessoryType::None;
    row->nextArrowImageView->image = Commons::imageWithOverlayColor(
        ObjectStore::objectStore().get<platform::Color>("ButtonBgColor"), arrowImage());

    if (backgroundImageView) {
      auto tint = std::make_shared<platform::View>(row->frame());
      tint->backgroundColor = indexPath.row % 2 == 0 ? this->oddRowColour : this->evenRowColour;
      tint->alpha = 0.5;
      row->setBackgroundView(tint);
      row->backgroundColor = platform::Color::clear();
      row->contentView()->backgroundColor = platform::Color::clear();
    }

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

  void connectionDidFinishLoading(platform::UrlConnection* finished) override {
    if (!finished || finished == this->connection.get()) singleRowActionArmed_ = true;
    Base::connectionDidFinishLoading(finished);
  }

  void showRefreshButton() override {
    Base::showRefreshButton();
    if (this->tableIsEmpty) singleRowActionArmed_ = false;
    startListBackground();
  }

  void viewDidUnload() override {
    Base::viewDidUnload();
    dropBackgroundLoader();
  }

  void finishedLoadingAnImage(AsyncImageView& loaded) override {
    if (loaded.tag != kBackgroundTag) return;
    if (this->masterTableView) {
      this->masterTableView->backgroundColor = platform::Color::clear();
      this->masterTableView->setBackgroundView(loaded.myImageView);
    }
    loaded.delegate.reset();
  }
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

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

  void startListBackground() {
    if (this->tableIsEmpty || this->masterData.empty() || this->masterData.front().empty()) return;
    const platform::Value& first = this->masterData.front().front();
    if (!platform::isNonEmptyString(first, "background")) return;
    platform::Rect shown = this->view()->bounds();
    auto loader = std::make_shared<AsyncImageView>(platform::Rect(0, 0, shown.width(), shown.height()), false);
    loader->backgroundColor = platform::Color::clear();
    loader->tag = kBackgroundTag;
    loader->delegate = this->template weakAs<AsyncImageViewDelegate>();
    dropBackgroundLoader();
    backgroundImageView = loader;
    if (this->masterTableView) this->masterTableView->reloadData();
    loader->loadImageFromURL(platform::stringValue(first, "background"));
  }

  void dropBackgroundLoader() {
    if (backgroundImageView) backgroundImageView->delegate.reset();
    backgroundImageView.reset();
  }

  bool singleRowActionArmed_ = false;
};

}  // namespace zv
