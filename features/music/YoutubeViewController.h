// The YouTube tab: a business's videos (rss.php with the app code and tab
// alone), in sections, each row with its title, counts, date and thumbnail.
// A tap opens the video page: the video's embed tag in a web view at the top
// and the video's own fan wall under it. No plug-in plays here, so the
// embed area shows the row's thumbnail and title and says the video can't
// play here.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/community/FanWallViewController.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class YoutubeTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(YoutubeTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "YoutubeTableCell";
  YoutubeTableCell();
  static std::shared_ptr<platform::View> loadPhoneInterfaceFile(platform::Responder& owner);
  static std::shared_ptr<platform::View> loadTabletInterfaceFile(platform::Responder& owner);
  std::shared_ptr<platform::Label> lblVideoTitle, lblDate, lblComment, lblPlayCount, lblTwittLikeLabel;
  std::shared_ptr<platform::ImageView> cellImageView;
  std::shared_ptr<platform::View> bottomView;
};

class YoutubeVideoViewController : public platform::ViewController, public FanWallHost {
 public:
  ZV_CLASS_NAME(YoutubeVideoViewController, ViewController)
  static constexpr const char* kInterfaceFile = "YoutubeVideoViewController";

  YoutubeVideoViewController();
  static void registerInterfaceFiles();

  std::shared_ptr<platform::WebView> webview;
  std::string youtube_id;
  int tab_id = 0;
  std::shared_ptr<FanWallViewController> fanwallViewController;
  // Over the embed area: the video's thumbnail, and its title with a line
  // saying it can't play here.
  std::shared_ptr<AsyncImageView> poster;
  std::shared_ptr<platform::Label> posterCaption;
  void showPoster(const std::string& thumbnail, const std::string& title);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void increaseHeightOfFanWall() override;
  void descreseHeightOfFanWall() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) override { return false; }

 private:
  std::shared_ptr<platform::BarButtonItem> addItem_;
};

class YoutubeViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(YoutubeViewController, PullToRefreshTableViewController)
  static constexpr const char* kInterfaceFile = "YoutubeViewController";

  YoutubeViewController();
  static void registerInterfaceFiles();

  int tab_id = 0;

  // rss.php with the app code and tab_id.
  std::string videoFeedURL() const;
  // The address of the first embed tag's source in an HTML text; nullopt without one.
  static std::optional<std::string> getFirstImageUrl(const std::string& html);
  // The thumbnail the row shows: every occurrence of the address's last path
  // component replaced by "0.jpg" (the larger picture).
  static std::string thumbnailAddress(const std::string& imageurl);
  // The page's HTML for an embed source and size; a source that is no
  // http(s) address is left out.
  static std::string embedHTML(const std::optional<std::string>& source, int width, int height);

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  static void layOutCounts(YoutubeTableCell& row);
  void openRow(platform::IndexPath indexPath) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) override { return false; }
};

}  // namespace zv
