// A list screen as the features write them, for the list base's tests: it
// names its feed in viewDidLoad, shows a row image from its own key through
// the base, and counts what the base calls.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/screens/AMMasterViewController.h"
#include "framework/content/ContentRequest.h"

namespace zvtest {

struct ListCalls {
  int imageResults = 0;
  int selections = 0;
  // The titles of the rows the base handed to openRow, in order.
  std::vector<std::string> openedRows;
};

class TestListScreen : public zv::AMMasterViewController {
 public:
  ZV_CLASS_NAME(TestListScreen, AMMasterViewController)
  // feed: a fixture name of the "basestest" business; empty: no feed address.
  explicit TestListScreen(std::string feed, std::function<void(TestListScreen&)> configure = {})
      : feed_(std::move(feed)), configure_(std::move(configure)) {}

  void viewDidLoad() override {
    cacheExpiry = zv::ContentRequest::kDefaultCacheExpiry;
    if (!feed_.empty()) feedURL = zv::ContentRequest::feedURL(feed_, zv::ContentRequest::standardArgs(9));
    if (configure_) configure_(*this);
    AMMasterViewController::viewDidLoad();
  }
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override {
    AMMasterViewController::populateCell(cell, item, indexPath);
    if (!imageKey.empty())
      cell->imageView()->image = cachedImageForURL(platform::stringValue(item, imageKey), cell, indexPath);
  }
  void didFinishLoadingImageWithResult(const zv::AMRemoteImageResult& result) override {
    ++calls->imageResults;
    AMMasterViewController::didFinishLoadingImageWithResult(result);
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override {
    ++calls->selections;
    AMMasterViewController::didSelectRowAtIndexPath(table, indexPath);
  }
  void openRow(platform::IndexPath indexPath) override {
    const platform::Value* row = itemAt(*masterTableView, indexPath);
    calls->openedRows.push_back(row ? platform::stringValue(*row, titleKey) : "<no row>");
  }

  // Loaded, or shown its message after a load that ended.
  bool loadEnded() const { return !activeDownload; }
  // The visible row's main text, or "" when the row shows no cell.
  std::string titleAt(int section, int row) const {
    auto cell = masterTableView->cellForRowAtIndexPath({section, row});
    return cell ? cell->textLabel()->text : "";
  }
  std::string messageText() const { return emptyTableLabel ? emptyTableLabel->text : ""; }

  std::string imageKey;
  std::shared_ptr<ListCalls> calls = std::make_shared<ListCalls>();

 private:
  std::string feed_;
  std::function<void(TestListScreen&)> configure_;
};

}  // namespace zvtest
