// Base of every screen that shows one item from the content server. A
// subclass sets feedURL, feedArgs and cacheExpiry in its viewDidLoad before
// calling this one, and shows detailData in populateFromDetail. The screen
// owns its feed load, which never calls a closed screen.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/content/ContentRequest.h"
#include "framework/content/FeedLoad.h"
#include "framework/images/AsyncImageView.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class AMDetailViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(AMDetailViewController, ViewController)
  AMDetailViewController();
  explicit AMDetailViewController(std::string layoutName);
  ~AMDetailViewController() override;

  bool logMessages = false;
  // The list row this screen was opened from; its "id" is sent when feedArgs is unset.
  platform::Value masterData;
  // Element 0 of the reply, or errorDict(message) after a failure or an unusable reply.
  platform::Value detailData;
  // Without query; empty: nothing is loaded.
  std::string feedURL;
  // Sent in name order; unset (not merely empty) sends "?id=" of masterData.
  std::optional<ContentRequest::Args> feedArgs;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  // The feed request under way (network or cache).
  FeedLoad feedLoad;
  std::string connectionURL;
  // Set while a load is under way.
  std::optional<platform::Data> activeDownload;
  // Seconds a stored reply stays good; 0: no cache and no refresh button.
  unsigned cacheExpiry = 0;
  bool showReloadButton = true;
  bool hasFinishedLoading = false;
  // A screen that shows nothing without its content (a picture grid, a wall)
  // sets this: a failed or empty load then says so over its view, a tap
  // retrying, until the next load starts.
  bool showsLoadFailure = false;
  std::shared_ptr<platform::TableView> detailTableView;
  // The loader of the reply's picture (see startFeedPicture), tagged kFeedPictureTag.
  static constexpr int kFeedPictureTag = 1999;
  std::shared_ptr<AsyncImageView> feedPictureLoader;

  // Hooks.
  virtual void populateFromMaster();
  virtual void populateFromDetail();

  // populateFromMaster, then loadData when feedURL is set: a fresh cached
  // reply reaches populateFromDetail before this returns.
  void viewDidLoad() override;
  // Tablets turn every way; phones stay upright.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void loadData() { loadData(true); }
  // Always from the network; the refresh button's and the failure notice's
  // action. A screen whose content comes another way loads it again here.
  virtual void refreshData() { loadData(false); }
  // Does nothing while a load is under way.
  virtual void loadData(bool useCache);
  virtual void loadDataFromWeb(const std::string& url);
  // True when a fresh stored reply was served (synchronously).
  virtual bool loadDataFromCache(const std::string& url);
  // feedURL with its query: feedArgs, else "?id=" of masterData.
  std::string detailURL() const;

  static platform::Value errorDict(const std::string& message);
  // A reused or new value-style cell ("DataCell") showing label and value.
  std::shared_ptr<platform::TableViewCell> makeDataCell(platform::TableView& tableView, const std::string& label,
                                                        const std::string& value, bool hasDetail = false);

  // The reply's picture, item's "image" (an address, or a picture written
  // inline), shown in imageView over the whole view the same way on every
  // detail screen: an inline picture is decoded straight in; an address is
  // loaded by feedPictureLoader, on the high-priority image queue when asked
  // (a screen that is mostly its picture), and put in when it comes. A
  // picture that fails to come leaves imageView as it was. A new start drops
  // the load under way, and so does unloading the view.
  void startFeedPicture(const platform::Value& item, const std::shared_ptr<platform::ImageView>& imageView,
                        bool highPriority);
  // The picture was put in imageView.
  virtual void feedPictureShown() {}
  void viewDidUnload() override;

  virtual void showRefreshButton();
  virtual void hideRefreshButton();

  // The end of a load; an override calls the base's first.
  // A reply arrived (from the network or the cache): detailData and
  // populateFromDetail, or a failed load when the reply was an error page
  // or not JSON (then populateFromDetail is not called).
  virtual void connectionDidFinishLoading();
  // Where the screen's FeedLoad hands its result: on to the two operations
  // below. A caller with a reply of its own (a fuzz target) may hand one in.
  void feedArrived(FeedResult result);
  // The transport failed: detailData holds the message; nothing else changes.
  virtual void didFailWithError(const platform::Error& error);

 protected:
  // With showsLoadFailure: says over the view that the content could not be
  // loaded, a tap calling refreshData. For content that came another way.
  void showLoadFailure();
  // Where the notice's top stands in the view: a screen whose top shows
  // what the content belongs to (a post over its replies) keeps that in sight.
  virtual double loadFailureTop() const { return 0; }
  // Logged only with logMessages.
  void note(const std::string& message) const;

 private:
  // A failed load: detailData holds the message, the screen keeps what it shows.
  void failLoad(const std::string& message);
  void endLoad();

  void showFeedPicture(const std::shared_ptr<platform::ImageView>& imageView,
                       const std::shared_ptr<platform::Image>& picture);

  std::optional<FeedResult> finished_;
  // Hands the loader's end to the screen; the loader holds it weakly.
  std::shared_ptr<AsyncImageViewDelegate> feedPictureArrival_;
};

}  // namespace zv
