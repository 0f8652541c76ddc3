// The news tab: the business's news articles for its keyword, the tweets
// for its hashtag, or the favourites kept on the device, chosen with a
// three-segment control, in one table with a search bar at its head and a
// pull-to-refresh header. Each showing asks news.php which keyword, hashtag
// and background to use; the searches run in the shared clients, which
// announce their results by notification.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "features/news/IconDownloader.h"
#include "features/news/NewsCell.h"
#include "features/news/SearchCancelViewController.h"
#include "features/news/SimplePullToRefreshController.h"
#include "framework/content/FeedLoad.h"
#include "framework/images/AsyncImageView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SegmentedControl.h"

namespace zv {

class NewsViewController : public SimplePullToRefreshController,
                           public platform::SearchBarDelegate,
                           public IconDownloaderDelegate,
                           public SearchCancelViewControllerDelegate,
                           public AsyncImageViewDelegate,
                           public NewsCellOwner {
 public:
  ZV_CLASS_NAME(NewsViewController, SimplePullToRefreshController)
  static constexpr const char* kInterfaceFile = "NewsViewController";
  static constexpr int kBackgroundTag = 1999;
  static constexpr const char* kNoFavourites = "You have no favourites yet.";
  enum Mode : unsigned { kNews = 0, kTweets = 1, kFavs = 2 };

  NewsViewController();
  ~NewsViewController() override;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  int tab_id = 0;
  unsigned newsType = kNews;
  std::map<std::string, std::shared_ptr<platform::Image>> imageCache;
  std::vector<std::shared_ptr<IconDownloader>> downloaderCache;
  std::string searchWord;
  std::shared_ptr<SearchCancelViewController> searchCancelViewController;
  std::shared_ptr<AsyncImageView> backgroundImageView;
  std::string googleKey;
  std::string twitterKey;
  std::shared_ptr<platform::SearchBar> searchBar;
  std::shared_ptr<platform::SegmentedControl> newsOptionSegements;
  // The running news.php request.
  FeedLoad newsConnection;

  void loadDifferentResults(int segment);
  void news();
  void tweets();
  void favs();
  void searchOnInternetWithKeyword(const std::string& keyword);
  void refreshData() override;
  void refreshNews();
  void parseJSON(const platform::Value& reply);

  void getNewsSuccess();
  void getNewsFailed();
  void getTweetsSuccess();
  void getTweetsFailed();
  // A search of the shown type that came back with nothing says so.
  void sayWhenNothingFound(unsigned type);
  // The favourites' list that holds none says so where its rows would be.
  void sayWhenNoFavourites();
  // What the shown list said of its last search, taken away for another.
  void clearNotices();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;

  // Table.
  int numberOfRowsInSection(platform::TableView&, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  bool canEditRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  void commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle, platform::IndexPath) override;

  // Search bar and its overlay.
  void searchBarTextDidBeginEditing(platform::SearchBar&) override;
  void textDidChange(platform::SearchBar&, const std::string& searchText) override;
  void searchBarSearchButtonClicked(platform::SearchBar&) override;
  void searchCancelled() override;

  void iconDownloaderDidLoadIndex(IconDownloader& downloader, platform::IndexPath indexPath) override;
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 private:
  void initProcess();
  void observeNews();
  void startNewsRequest();
  void newsReplied(const FeedResult& result);
  void startActivity();
  void stopActivity();
  // The content could not be loaded, said under the search bar; a tap asks again.
  void showLoadFailure();
  bool shownListIsEmpty() const;
  void lockSearchBar(bool locked);
  void scrollToTop();
  void reloadTable();

  // The business's news settings came: a retry searches again rather than asking for them.
  bool settingsArrived_ = false;
};

}  // namespace zv
