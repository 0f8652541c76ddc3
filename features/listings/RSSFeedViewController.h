// The RSS tab: the articles of a feed the content server has read for the
// business, one row an article with its picture, title, summary and date,
// in sections, pulled to refresh. Once any picture fails, every row shows
// the feed's icon instead. A tap opens the article screen.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class RSSFeedViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(RSSFeedViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 100;

  RSSFeedViewController() = default;

  int tab_id = 0;
  // Set once any row picture has failed: from then on every row shows the feed icon.
  bool errorDownloadingImage = false;
  // A row fell back to the feed icon: the next finished picture reloads the table once.
  bool readloadEverythingAgain = false;

  // rss.php with the app code, the device and tab_id.
  std::string rssFeedURL() const;
  // The settings' RSSIcon: the picture of rows without one of their own.
  static std::string feedIconURL();

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  void didFinishLoadingImageWithResult(const AMRemoteImageResult& result) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  // Every article opens: its row has no id, which the list base asks for.
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&,
                                                              platform::IndexPath indexPath) override {
    return indexPath;
  }
  void openRow(platform::IndexPath indexPath) override;

};

}  // namespace zv
