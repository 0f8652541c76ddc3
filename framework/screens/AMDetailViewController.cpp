#include "framework/screens/AMDetailViewController.h"

#include "framework/content/AMCache.h"
#include "framework/screens/RefreshButton.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Screen.h"

namespace zv {

AMDetailViewController::AMDetailViewController() = default;
AMDetailViewController::AMDetailViewController(std::string layoutName) : ViewController(std::move(layoutName)) {}

AMDetailViewController::~AMDetailViewController() {
  if (connection) connection->cancel();
}

void AMDetailViewController::note(const std::string& message) const {
  if (logMessages) platform::logInfo(message);
}

void AMDetailViewController::populateFromMaster() { note("populateFromMaster: not overridden"); }
void AMDetailViewController::populateFromDetail() { note("populateFromDetail: not overridden"); }

void AMDetailViewController::viewDidLoad() {
  populateFromMaster();
  if (!feedURL.empty()) loadData();
  ViewController::viewDidLoad();
}

bool AMDetailViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) {
  return platform::Screen::main().isPad();
}

std::string AMDetailViewController::detailURL() const {
  std::string query;
  if (!feedArgs) {
    const platform::Value* id = platform::find(masterData, "id");
    query = "?id=" + platform::percentEncodeQueryComponent(id ? platform::stringValue(*id) : "");
  } else {
    for (const auto& [name, value] : *feedArgs) note("feedArgs: " + name + "  = " + value);
    query = ContentRequest::query(*feedArgs);
  }
  return feedURL + query;
}

void AMDetailViewController::loadData(bool useCache) {
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::WhiteLarge);
    activityIndicator->setFrame(platform::Rect(0, 0, 40, 40));
    activityIndicator->hidesWhenStopped = true;
    activityIndicator->hidden = true;
    if (isViewLoaded()) view()->addSubview(activityIndicator);
  }
  if (isViewLoaded()) {
    platform::Rect bounds = view()->bounds();
    if (platform::Screen::main().isPad()) {
      // The view's shape tells the orientation it is laid out for.
      bool landscape = bounds.width() > bounds.height();
      activityIndicator->setCenter(platform::Point{landscape ? 352.0 : 384.0, 300.0});
    } else {
      activityIndicator->setCenter(platform::Point{bounds.midX(), bounds.midY()});
    }
  }
  if (feedURL.empty()) return;
  if (activeDownload) {
    // The cache is not consulted either: a second reply must not end the load under way.
    note("Already an active download");
    return;
  }
  activityIndicator->startAnimating();
  hideRefreshButton();

  std::string url = detailURL();
  note("Detail URL: " + url);
  if (useCache && cacheExpiry != 0 && loadDataFromCache(url)) return;
  loadDataFromWeb(url);
}

void AMDetailViewController::loadDataFromWeb(const std::string& url) {
  note("Loading data from web");
  if (activeDownload) {
    note("Already an active download");
    return;
  }
  activeDownload = platform::Data();
  responseStatus_ = 0;
  platform::UrlRequest request = ContentRequest::feedRequest(url);
  std::string agent = ContentRequest::userAgent();
  request.setHeader(ContentRequest::kUserAgentHeader, agent);
  platform::logInfo("Setting agent to " + agent);
  connectionURL = url;
  connection = platform::UrlConnection::start(std::move(request), weakAs<platform::UrlConnectionDelegate>());
}

bool AMDetailViewController::loadDataFromCache(const std::string& url) {
  if (cacheExpiry == 0) {
    platform::logInfo("cacheExpiry is zero");
    return false;
  }
  if (!AMCache::cachedDataExists(url, cacheExpiry)) return false;
  auto stored = AMCache::loadDataFromCache(url);
  if (!stored) return false;
  activeDownload = std::move(*stored);
  connectionDidFinishLoading(nullptr);
  note("Loaded data from cache");
  return true;
}

platform::Value AMDetailViewController::errorDict(const std::string& message) {
  return platform::Value{{"error", message}};
}

std::shared_ptr<platform::TableViewCell> AMDetailViewController::makeDataCell(platform::TableView& tableView,
                                                                              const std::string& label,
                                                                              const std::string& value,
                                                                              bool hasDetail) {
  auto cell = tableView.dequeueReusableCell("DataCell");
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Value1, "DataCell");
  cell->textLabel()->text = label;
  cell->detailTextLabel()->text = value;
  cell->userInteractionEnabled = true;
  cell->accessoryType =
      hasDetail ? platform::TableViewCellAccessoryType::DisclosureIndicator : platform::TableViewCellAccessoryType::None;
  cell->selectionStyle =
      hasDetail ? platform::TableViewCellSelectionStyle::Blue : platform::TableViewCellSelectionStyle::None;
  return cell;
}

void AMDetailViewController::showRefreshButton() {
  if (cacheExpiry == 0 || !showReloadButton) return;
  std::weak_ptr<AMDetailViewController> weak = sharedAs<AMDetailViewController>();
  enableRefreshButton(*navigationItem(), [weak] {
    if (auto self = weak.lock()) self->refreshData();
  });
}

void AMDetailViewController::hideRefreshButton() {
  if (cacheExpiry == 0 || !showReloadButton) return;
  disableRefreshButton(*navigationItem());
}

void AMDetailViewController::didReceiveResponse(platform::UrlConnection& c, const platform::UrlResponse& response) {
  if (isCurrent(c)) responseStatus_ = response.statusCode;
}

void AMDetailViewController::didReceiveData(platform::UrlConnection& c, const platform::Data& data) {
  if (!isCurrent(c) || !activeDownload) return;
  note("Connection received data");
  *activeDownload += data;
}

void AMDetailViewController::didFailWithError(platform::UrlConnection& c, const platform::Error& error) {
  if (!isCurrent(c)) return;
  failLoad("Connection failed: " + error.message);
}

void AMDetailViewController::failLoad(const std::string& message) {
  note(message);
  detailData = errorDict(message);
  endLoad();
}

void AMDetailViewController::endLoad() {
  if (activityIndicator) activityIndicator->stopAnimating();
  showRefreshButton();
  connection.reset();
  connectionURL.clear();
  activeDownload.reset();
}

void AMDetailViewController::connectionDidFinishLoading(platform::UrlConnection* finished) {
  if (finished && !isCurrent(*finished)) return;
  platform::Data text = activeDownload ? std::move(*activeDownload) : platform::Data();
  auto reply = ContentRequest::parseReply(text);
  if (finished) {
    // An error page or a broken reply is a failed load, never stored.
    if (!platform::isSuccessStatus(responseStatus_)) {
      failLoad("Connection failed: " + ContentRequest::statusError(responseStatus_).message);
      return;
    }
    if (!reply) {
      failLoad("No data in feed");
      return;
    }
    if (cacheExpiry != 0) AMCache::writeDataToCacheUsingString(connectionURL, text);
  }

  const platform::Value* first = reply && reply->is_array() && !reply->empty() ? &(*reply)[0] : nullptr;
  if (first && first->is_object() && !first->empty()) {
    detailData = *first;
  } else {
    note("No data in feed");
    detailData = errorDict("No data in feed");
  }
  note("Connection finished loading: " + detailData.dump());
  endLoad();
  hasFinishedLoading = true;
  populateFromDetail();
}

}  // namespace zv
