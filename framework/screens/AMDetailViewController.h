// Base of every screen that shows one item from the content server. A
// subclass sets feedURL, feedArgs and cacheExpiry in its viewDidLoad before
// calling this one, and shows detailData in populateFromDetail. The screen
// owns its connection; the connection holds the screen weakly.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/content/ContentRequest.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class AMDetailViewController : public platform::ViewController, public platform::UrlConnectionDelegate {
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
  std::shared_ptr<platform::UrlConnection> connection;
  std::string connectionURL;
  // Set while a load is under way.
  std::optional<platform::Data> activeDownload;
  // Seconds a stored reply stays good; 0: no cache and no refresh button.
  unsigned cacheExpiry = 0;
  bool showReloadButton = true;
  bool hasFinishedLoading = false;
  std::shared_ptr<platform::TableView> detailTableView;

  // Hooks.
  virtual void populateFromMaster();
  virtual void populateFromDetail();

  // populateFromMaster, then loadData when feedURL is set: a fresh cached
  // reply reaches populateFromDetail before this returns.
  void viewDidLoad() override;
  // Tablets turn every way; phones stay upright.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void loadData() { loadData(true); }
  // Always from the network; the refresh button's action.
  void refreshData() { loadData(false); }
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

  virtual void showRefreshButton();
  virtual void hideRefreshButton();

  // Connection callbacks; connectionDidFinishLoading also ends a load
  // served from the cache, with no connection.
  void didReceiveResponse(platform::UrlConnection& connection, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection& connection, const platform::Data& data) override;
  void didFailWithError(platform::UrlConnection& connection, const platform::Error& error) override;
  void didFinishLoading(platform::UrlConnection& connection) override { connectionDidFinishLoading(&connection); }
  virtual void connectionDidFinishLoading(platform::UrlConnection* finished);

 protected:
  // Logged only with logMessages.
  void note(const std::string& message) const;

 private:
  bool isCurrent(const platform::UrlConnection& c) const { return connection.get() == &c; }
  // A failed load: detailData holds the message, the screen keeps what it shows.
  void failLoad(const std::string& message);
  void endLoad();

  int responseStatus_ = 0;
};

}  // namespace zv
