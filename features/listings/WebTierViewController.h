// The web links tab: links the business keeps on the content server, in
// sections, each with its title and an optional thumbnail, pulled to
// refresh. A tap opens the link in the in-app browser, or in the system
// browser when the row says so. Thumbnails load on the list's own image
// queue, one download per address, and the row grows to show its picture.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class WebTierViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(WebTierViewController, PullToRefreshTableViewController)
  static constexpr double kThumbnailRowHeight = 75;
  static constexpr double kTwoLineRowHeight = 65;
  static constexpr double kOneLineRowHeight = 44;

  WebTierViewController() = default;

  int tab_id = 0;
  // Handed to the browser screens this list opens.
  int showNavigationBar = 0;

  // web_tiers.php with the app code, the device and tab_id.
  std::string webTiersFeedURL() const;
  // The thumbnail at url is at hand: loaded here, or in the cache.
  bool hasThumbnail(const std::string& url) const;

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  // Stores the thumbnail (the list base), then shows it in every visible
  // row that asked for the same address while it loaded.
  void didFinishLoadingImageWithResult(const AMRemoteImageResult& result) override;
  void openRow(platform::IndexPath indexPath) override { moveToListController(indexPath); }
  // Opens the link of the row at (section, row).
  void moveToListController(platform::IndexPath indexPath);

};

}  // namespace zv
