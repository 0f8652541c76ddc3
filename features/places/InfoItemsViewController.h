// The items of one Information section (or of the whole tab), pulled to
// refresh, each with its picture when it has one; a tap opens the item's
// page. A tab descriptor's (or the sections list's) item_id opens one item
// by itself, once.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/ui/Image.h"

namespace zv {

class InfoItemsViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(InfoItemsViewController, PullToRefreshTableViewController)
  // Row heights: with pictures, and without for a title of two lines or one.
  static constexpr double kImageRowHeight = 74;
  static constexpr double kTwoLineRowHeight = 65;
  static constexpr double kOneLineRowHeight = 55;

  InfoItemsViewController() = default;

  // 0: every item of the tab.
  int sectionID = 0;
  int tab_id = 0;
  // Set for good when the first row with a picture shows.
  bool hasImages = false;

  std::string itemsFeedURL() const;
  // A title needs two lines when it measures over 25 points in the row's width.
  static bool titleNeedsTwoLines(const std::string& title);

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  void showRefreshButton() override;
  void openRow(platform::IndexPath indexPath) override { openItem(indexPath); }
  // Opens the page of the item at indexPath.
  void openItem(platform::IndexPath indexPath);

 private:
  // Row pictures by their data, decoded off the main thread; nullptr while decoding.
  std::map<std::string, std::shared_ptr<platform::Image>> thumbnails_;
};

}  // namespace zv
