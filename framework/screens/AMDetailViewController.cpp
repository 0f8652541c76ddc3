/*
 * Fills a detail screen in two steps: at once from the master row, then from a feed read from the
 * cache or the network. Both sources deliver through feedArrived, and the outcome ends up in
 * detailData, either as the first object of the reply or as an object with an "error" text.
 * activeDownload marks a network load under way and turns away a second one until endLoad clears
 * it. A separate path loads one feed picture at a time and drops results that come too late for
 * the screen.
 */
#include "framework/screens/AMDetailViewController.h"

#include "framework/content/AMCache.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/screens/ScreenFeed.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

namespace zv {

AMDetailViewController::AMDetailViewController() = default;
AMDetailViewController::AMDetailViewController(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

AMDetailViewController::~AMDetailViewController() = default;

// The message is built by the caller even when logging is off, so costly text needs its own check
// of logMessages, as in connectionDidFinishLoading.
void AMDetailViewController::note(const std::string& message) const {
  if (logMessages) platform::logInfo(message);
}

void AMDetailViewController::populateFromMaster() { note("populateFromMaster: not overridden"); }
void AMDetailViewController::populateFromDetail() { note("populateFromDetail: not overridden"); }

void AMDetailViewController::viewDidLoad() {
  // Runs before the load, so the screen has the row's content while the feed is on its way;
  // populateFromDetail follows when the reply is in.
  populateFromMaster();
  if (!feedURL.empty()) loadData();
  ViewController::viewDidLoad();
}

namespace {

// Turns both arrival callbacks of AsyncImageView into one function call. The screen holds the
// object in feedPictureArrival_.
class FeedPictureArrival : public AsyncImageViewDelegate {
 public:
  using Arrived = std::function<void(AsyncImageView&)>;
  explicit FeedPictureArrival(Arrived arrived) : arrived_(std::move(arrived)) {}
  void finishedLoadingAnImage(AsyncImageView& view) override { arrived_(view); }
  void finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size) override { arrived_(view); }

 private:
  Arrived arrived_;
};

}  // namespace

void AMDetailViewController::startFeedPicture(const platform::Value& item,
                                              const std::shared_ptr<platform::ImageView>& imageView,
                                              bool highPriority) {
  // The earlier loader goes first, even if the new item turns out to have no picture, so a former
  // item's picture cannot arrive later.
  listings::dropLoader(feedPictureLoader);
  const platform::Value* image = platform::find(item, "image");
  if (!image || !image->is_string() || image->get_ref<const std::string&>().empty() || !imageView) return;
  const std::string& picture = image->get_ref<const std::string&>();
  // Decoding and loading finish later, perhaps after the screen or the image view is gone. Weak
  // pointers let both go, and the callbacks then do nothing.
  std::weak_ptr<AMDetailViewController> weak = sharedAs<AMDetailViewController>();
  std::weak_ptr<platform::ImageView> target = imageView;
  if (ContentRequest::holdsInlineImage(picture)) {
    // The picture itself is in the feed as Base64 text. If it cannot be decoded, the image view
    // stays as it is.
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(picture))
      decodeImageData(std::move(*bytes), [weak, target](std::shared_ptr<platform::Image> decoded) {
        auto self = weak.lock();
        if (self) self->showFeedPicture(target.lock(), decoded);
      });
    return;
  }
  feedPictureArrival_ = std::make_shared<FeedPictureArrival>([weak, target](AsyncImageView& loaded) {
    auto self = weak.lock();
    // An arrival counts only if it comes from the current loader; one that has been replaced or
    // dropped is ignored.
    if (!self || &loaded != self->feedPictureLoader.get()) return;
    // After the first arrival the loader has no delegate, so a further callback from it cannot
    // show the picture twice.
    loaded.delegate.reset();
    self->showFeedPicture(target.lock(), loaded.myImageView ? loaded.myImageView->image : nullptr);
  });
  platform::Rect bounds = view()->bounds();
  feedPictureLoader = std::make_shared<AsyncImageView>(platform::Rect(0, 0, bounds.width(), bounds.height()), false);
  feedPictureLoader->tag = kFeedPictureTag;
  feedPictureLoader->highPirorityQueue = highPriority;
  // Set before the load starts, so a picture that is there at once is reported too.
  feedPictureLoader->delegate = feedPictureArrival_;
  feedPictureLoader->loadImageFromURL(picture);
}

void AMDetailViewController::showFeedPicture(const std::shared_ptr<platform::ImageView>& imageView,
                                             const std::shared_ptr<platform::Image>& picture) {
  // Both picture paths end here, with an image view that may have gone, a picture that may have
  // failed to decode and a view that may be unloaded.
  if (!imageView || !picture || !isViewLoaded()) return;
  imageView->image = picture;
  platform::Rect bounds = view()->bounds();
  // The image view fills the whole view before feedPictureShown is called, so that call finds both
  // picture and frame in place.
  imageView->setFrame(platform::Rect(0, 0, bounds.width(), bounds.height()));
  feedPictureShown();
}

void AMDetailViewController::viewDidUnload() {
  // Stops only a picture loaded by URL. An inline one may still be decoding, and showFeedPicture
  // turns it away because the view is not loaded.
  listings::dropLoader(feedPictureLoader);
  ViewController::viewDidUnload();
}

bool AMDetailViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) {
  return platform::Screen::main().isPad();
}

// Without feedArgs the row's id is the whole query: id 42 gives feedURL followed by "?id=42". When
// feedArgs is set it replaces that query, so the id is sent only if it is among the arguments.
std::string AMDetailViewController::detailURL() const {
  if (!feedArgs) {
    const platform::Value* id = platform::find(masterData, "id");
    // "?id=" even for a row without one: the server answers it as before.
    return feedURL + ContentRequest::query({{"id", id ? platform::stringValue(*id) : ""}});
  }
  for (const auto& [name, value] : *feedArgs) note("feedArgs: " + name + "  = " + value);
  return feedURL + ContentRequest::query(*feedArgs);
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
      // A view 1024 wide and 700 high gives x 352, one 768 wide and 1004 high gives 384. A square
      // view counts as portrait.
      activityIndicator->setCenter(platform::Point{landscape ? 352.0 : 384.0, 300.0});
    } else {
      activityIndicator->setCenter(platform::Point{bounds.midX(), bounds.midY()});
    }
  }
  // Comes after the indicator is set up, so a call without a feed URL still leaves the screen with
  // one.
  if (feedURL.empty()) return;
  if (activeDownload) {
    // The cache is not consulted either: a second reply must not end the load under way.
    note("Already an active download");
    return;
  }
  activityIndicator->startAnimating();
  hideRefreshButton();
  if (isViewLoaded()) LoadFailureNotice::hide(*view());

  std::string url = detailURL();
  note("Detail URL: " + url);
  // An expiry of 0 turns the cache off. A cache hit ends here without setting activeDownload,
  // since nothing is fetched.
  if (useCache && cacheExpiry != 0 && loadDataFromCache(url)) return;
  loadDataFromWeb(url);
}

void AMDetailViewController::loadDataFromWeb(const std::string& url) {
  note("Loading data from web");
  // Asked again because this method can be called without going through loadData.
  if (activeDownload) {
    note("Already an active download");
    return;
  }
  // Its presence, not its content, marks the load as running. It is set before the request starts,
  // so a call made meanwhile is turned away.
  activeDownload = platform::Data();
  std::string agent = ContentRequest::userAgent();
  platform::logInfo("Setting agent to " + agent);
  connectionURL = url;
  // The load is this screen's member and ends with it: no call reaches a closed screen.
  feedLoad.fromNetwork({url, cacheExpiry, {{ContentRequest::kUserAgentHeader, agent}}, std::nullopt},
                       [this](FeedResult result) { feedArrived(std::move(result)); });
}

// False sends the caller on to the network: either the expiry is 0 or the cache has no answer for
// this URL.
bool AMDetailViewController::loadDataFromCache(const std::string& url) {
  if (cacheExpiry == 0) {
    platform::logInfo("cacheExpiry is zero");
    return false;
  }
  if (!feedLoad.fromCache({url, cacheExpiry, {}, std::nullopt},
                          [this](FeedResult result) { feedArrived(std::move(result)); }))
    return false;
  note("Loaded data from cache");
  return true;
}

void AMDetailViewController::feedArrived(FeedResult result) { deliverFeedResult(*this, finished_, std::move(result)); }

// Gives failures found here the same shape as a feed object with an "error" key, so
// connectionDidFinishLoading can test for both with one lookup.
platform::Value AMDetailViewController::errorDict(const std::string& message) {
  return platform::Value{{"error", message}};
}

std::shared_ptr<platform::TableViewCell> AMDetailViewController::makeDataCell(platform::TableView& tableView,
                                                                              const std::string& label,
                                                                              const std::string& value,
                                                                              bool hasDetail) {
  // A reused cell still carries its former row, so everything that depends on the row is set again
  // below, including the values for no detail.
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

void AMDetailViewController::showRefreshButton() { showScreenRefreshButton(*this); }

void AMDetailViewController::hideRefreshButton() { hideScreenRefreshButton(*this); }

void AMDetailViewController::didFailWithError(const platform::Error& error) {
  // The detail goes only to the log; the text kept in detailData is made from the message.
  if (!error.detail.empty()) note("Connection failed: " + error.detail);
  failLoad("Connection failed: " + error.message);
}

void AMDetailViewController::failLoad(const std::string& message) {
  note(message);
  // populateFromDetail is not called on this path and hasFinishedLoading is left as it was, so a
  // subclass learns of the failure from detailData.
  detailData = errorDict(message);
  endLoad();
  showLoadFailure();
}

void AMDetailViewController::showLoadFailure() {
  if (!showsLoadFailure || !isViewLoaded()) return;
  // The notice sits in this screen's own view. A strong pointer in its retry action would let the
  // view keep its screen alive.
  std::weak_ptr<AMDetailViewController> weak = sharedAs<AMDetailViewController>();
  LoadFailureNotice::show(
      *view(),
      [weak] {
        if (auto self = weak.lock()) self->refreshData();
      },
      loadFailureTop());
}

void AMDetailViewController::endLoad() {
  if (activityIndicator) activityIndicator->stopAnimating();
  showRefreshButton();
  connectionURL.clear();
  // Without this, each later loadData, including a retry from the failure notice, would stop at
  // the check for an active download.
  activeDownload.reset();
}

void AMDetailViewController::connectionDidFinishLoading() {
  // Without a delivered result there is nothing to finish, and the load state stays untouched.
  if (!finished_) return;
  FeedResult& result = *finished_;
  if (auto failed = replyFailure(result, "No data in feed")) {
    failLoad(*failed);
    return;
  }
  platform::Value& reply = *result.reply;
  // Only the first element is used: of two rows with ids 7 and 8 the screen gets 7. An empty
  // array, a reply that is no array and an empty first object all count as no data.
  platform::Value* first = reply.is_array() && !reply.empty() ? &reply[0] : nullptr;
  if (first && first->is_object() && !first->empty()) {
    // Moved, not copied, so the reply held in finished_ no longer has this object afterwards.
    detailData = std::move(*first);
  } else {
    note("No data in feed");
    detailData = errorDict("No data in feed");
  }
  // The whole reply as text, on the way to the first screen: only when logged.
  if (logMessages) note("Connection finished loading: " + detailData.dump());
  // Comes before populateFromDetail, so a load started from there is not turned away as a second
  // one.
  endLoad();
  hasFinishedLoading = true;
  populateFromDetail();
  // Covers the "No data in feed" case above as well as an "error" key sent by the server. The
  // notice comes last, over a screen already filled.
  if (platform::find(detailData, "error")) showLoadFailure();
}

}  // namespace zv
