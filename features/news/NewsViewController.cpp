/*
 * Runs the news screen: one table that shows stories, tweets or kept favourites, as newsType says.
 * When the screen appears it asks for the tab's settings, whose active key becomes searchWord and
 * starts a search through the clients in SharedData. Those clients fill the shared lists and
 * answer by notification, upon which the table is reloaded and the spinner or a notice updated.
 * Rows are built from the shared lists on demand, with icons fetched one by one and cached by
 * address. Since startActivity removes notices, a failure or empty notice has to be put up after
 * it.
 */
#include "features/news/NewsViewController.h"

#include "features/news/GoogleFeedParser.h"
#include "features/news/NewsDetailViewController.h"
#include "features/news/NewsRecords.h"
#include "features/news/SharedData.h"
#include "features/news/TwitterSearchApi.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/images/ImageQueues.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// The stored value may be a list of records, of which the first counts, or the record itself. An
// empty list or a missing value gives an empty object, so callers can look up keys without
// checking first.
platform::Value newsSettingsRecord() {
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  if (settings.is_array() && !settings.empty()) return settings[0];
  return settings.is_object() ? settings : platform::Value::object();
}

std::string newsSettingText(const platform::Value& settings, const char* key) {
  return platform::stringValue(settings, key);
}

}  // namespace

NewsViewController::NewsViewController() : SimplePullToRefreshController(kInterfaceFile) {}

// Downloads and the background loader may still be running and would report to this screen, so
// they are stopped here. The notification handlers hold weak pointers, and removing them keeps
// dead entries out of the centre.
NewsViewController::~NewsViewController() {
  for (auto& downloader : downloaderCache) downloader->cancelDownload();
  listings::dropLoader(backgroundImageView);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Builds in code the view that the base class asks for by name. The connections to the screen are
// made just when the owner is a NewsViewController; for another owner the bare views come back
// without data source or delegate.
std::shared_ptr<platform::View> NewsViewController::loadInterfaceFile(platform::Responder& owner) {
  const double width = platform::Device::isPad() ? 768 : 320;
  const double height = platform::Device::isPad() ? 911 : 367;
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, height), platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  table->rowHeight = NewsCell::kRowHeight;
  view->addSubview(table);

  auto bar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, width, 44));
  bar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  // A tap into the bar starts new words rather than editing the shown key.
  bar->textField()->clearsOnBeginEditing = true;
  bar->cancelButton()->setTitle(localizedString("Cancel"));
  // As the table's header the bar scrolls with the rows, which lets favs() move it out of sight
  // with a content offset.
  table->setTableHeaderView(bar);

  // The order of these titles is the order of the cases in loadDifferentResults; change both
  // together.
  auto segments = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{
      localizedString("News"), localizedString("Tweets"), localizedString("Favorites")});
  segments->setFrame(platform::Rect(0, 7, 220, 30));
  segments->segmentedControlStyle = platform::SegmentedControlStyle::Bar;
  // Chosen before the target below is attached, so the first selection cannot start a search. It
  // matches the kNews that initProcess sets.
  segments->setSelectedSegmentIndex(0);

  if (auto* screen = dynamic_cast<NewsViewController*>(&owner)) {
    screen->tblView = table;
    screen->searchBar = bar;
    screen->newsOptionSegements = segments;
    auto self = screen->sharedAs<NewsViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    bar->setDelegate(self);
    // The control stores this handler and the screen holds the control. Strong pointers here would
    // form a ring and neither would be freed.
    std::weak_ptr<NewsViewController> weak = self;
    std::weak_ptr<platform::SegmentedControl> weakSegments = segments;
    segments->addTarget(platform::ControlEvent::ValueChanged, [weak, weakSegments] {
      auto s = weak.lock();
      auto control = weakSegments.lock();
      if (s && control) s->loadDifferentResults(control->selectedSegmentIndex());
    });
  }
  return view;
}

void NewsViewController::viewDidLoad() {
  view();
  // In the tab bar layout the segments are the navigation item's title for good; in the other
  // layout viewWillAppear hands them to the shell.
  if (tabBarLayout() && newsOptionSegements) navigationItem()->titleView = newsOptionSegements;
  SimplePullToRefreshController::viewDidLoad();
  initProcess();
}

// Brings the screen to its starting state after the view has loaded: News, no words, no cached
// pictures. observeNews belongs here because viewDidUnload takes the observers away.
void NewsViewController::initProcess() {
  newsType = kNews;
  imageCache.clear();
  downloaderCache.clear();
  observeNews();
  if (searchBar) searchBar->setPlaceholder(localizedString("#Keyword"));
  searchWord.clear();
}

void NewsViewController::observeNews() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first makes the call repeatable: a view loaded twice would otherwise handle each
  // result twice.
  center.removeObserver(this);
  std::weak_ptr<NewsViewController> weak = sharedAs<NewsViewController>();
  // The results come from clients shared through SharedData and arrive whatever segment is
  // showing, so the handlers compare newsType before they put up a notice.
  auto observe = [&](const char* name, void (NewsViewController::*handler)()) {
    center.addObserver(sharedAs<NewsViewController>(), name, [weak, handler](const platform::Notification&) {
      if (auto self = weak.lock()) ((*self).*handler)();
    });
  };
  observe(kNotificationGoogleNewsGot, &NewsViewController::getNewsSuccess);
  observe(kNotificationGoogleNewsFailed, &NewsViewController::getNewsFailed);
  observe(kNotificationTweetsGot, &NewsViewController::getTweetsSuccess);
  observe(kNotificationTweetsFailed, &NewsViewController::getTweetsFailed);
}

// Runs again when the user comes back from a story, so the settings are asked for anew at each
// appearance, and their reply repeats the search for the active key.
void NewsViewController::viewWillAppear(bool animated) {
  SimplePullToRefreshController::viewWillAppear(animated);
  if (!tabBarLayout()) {
    auto title = std::make_shared<platform::View>(
        platform::Rect(platform::Device::isPad() ? 290 : 88, 0, 161, 44));
    title->backgroundColor = platform::Color::clear();
    title->clipsToBounds = false;
    if (newsOptionSegements) title->addSubview(newsOptionSegements);
    if (auto shell = appDelegate()) shell->addNavigationTitleView(title);
  }
  // After the showing has finished.
  std::weak_ptr<NewsViewController> weak = sharedAs<NewsViewController>();
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->startNewsRequest();
  });
}

void NewsViewController::startNewsRequest() {
  FeedRequest request;
  request.url = ContentRequest::feedURL("news", ContentRequest::standardArgs(tab_id));
  std::weak_ptr<NewsViewController> weak = sharedAs<NewsViewController>();
  // A new showing replaces the request under way: one reply per showing.
  newsConnection.fromNetwork(std::move(request), [weak](const FeedResult& result) {
    if (auto self = weak.lock()) self->newsReplied(result);
  });
  // Besides the spinner this takes down a notice left by an earlier failure, so a retry starts on
  // a clean page.
  startActivity();
}

void NewsViewController::newsReplied(const FeedResult& result) {
  // Comes first, because parseJSON may start the spinner again for the search that follows.
  stopActivity();
  if (!result.ok()) {
    // Dropped, an error page or a cut reply: without the settings there is
    // nothing to search, so the page says so where the stories would be.
    showLoadFailure();
    return;
  }
  const platform::Value& reply = *result.reply;
  // Stricter than parseJSON: an empty record such as [{}] counts as a failure too. A record whose
  // services are both inactive passes, and the page then waits for the user's own words.
  if (!reply.is_array() || reply.empty() || !reply[0].is_object() || reply[0].empty()) {
    // {} or an error object where the settings record belongs: as blank a
    // page as a cut reply, said the same way.
    showLoadFailure();
    return;
  }
  // From here on a tap on the failure notice repeats the search and not the settings request.
  // Refused replies leave the flag as it was.
  settingsArrived_ = true;
  parseJSON(reply);
}

void NewsViewController::showLoadFailure() {
  if (!isViewLoaded() || !tblView) return;
  // Under the search bar, which stays usable, and over the rows an earlier
  // load left, which move down under it.
  LoadFailureNotice::showRetryingOverRows(*this, *tblView, [](NewsViewController& self) {
    // Before any usable record has come there is no key to search for, so the settings must be
    // fetched again; afterwards searchWord holds what to repeat.
    if (self.settingsArrived_)
      self.refreshNews();
    else
      self.startNewsRequest();
  });
}

// Answers false for the favourites, which have a notice of their own in sayWhenNoFavourites.
bool NewsViewController::shownListIsEmpty() const {
  auto state = SharedData::getInstance();
  if (newsType == kNews) return state->articles.empty();
  if (newsType == kTweets) return state->tweets.empty();
  return false;
}

// Takes the background and the keys from the first record, then picks one key and searches for it.
// A service that is inactive or missing leaves its stored key unchanged. When neither is active
// the method ends without a search and without locking the bar.
void NewsViewController::parseJSON(const platform::Value& reply) {
  if (!reply.is_array() || reply.empty() || !reply[0].is_object()) return;  // no settings record
  const platform::Value& record = reply[0];
  std::string background = platform::stringValue(record, "background");
  if (!background.empty()) {
    auto frame = view()->frame();
    backgroundImageView = std::make_shared<AsyncImageView>(platform::Rect(0, 0, frame.width(), frame.height()), false);
    // Delegate and tag are set before loading starts, because finishedLoadingAnImage checks the
    // tag and must be reachable when the picture arrives.
    backgroundImageView->delegate = sharedAs<NewsViewController>();
    backgroundImageView->tag = kBackgroundTag;
    backgroundImageView->highPirorityQueue = true;
    backgroundImageView->loadImageFromURL(background);
  }
  bool googleActive = false;
  if (const platform::Value* google = platform::find(record, "google"); google && google->is_object()) {
    if (platform::intValue(*google, "active") > 0) {
      googleActive = true;
      googleKey = platform::stringValue(*google, "key");
    }
  }
  bool twitterActive = false;
  if (const platform::Value* twitter = platform::find(record, "twitter"); twitter && twitter->is_object()) {
    if (platform::intValue(*twitter, "active") >= 1) {
      twitterActive = true;
      twitterKey = platform::stringValue(*twitter, "key");
    }
  }
  // The tweets stay tweets of the hashtag when the reply comes while they show.
  const std::string* key = nullptr;
  if (newsType == kTweets && twitterActive)
    key = &twitterKey;
  else if (googleActive)
    key = &googleKey;
  else if (twitterActive)
    key = &twitterKey;
  if (!key) return;
  const std::string shown = *key;
  if (searchBar) searchBar->setText(shown);
  lockSearchBar(true);
  if (key == &twitterKey && newsType == kNews) {
    // Only the hashtag is set: its tweets are fetched, not news stories for
    // it, ready for the Tweets segment.
    if (tblView) tblView->scrollEnabled = true;
    searchWord = shown;
    startActivity();
    // The answer arrives in getTweetsSuccess while News is showing; the tweets are stored for
    // later and no "nothing found" notice appears for them.
    SharedData::getInstance()->tApiRequester->searchWithKeyword(searchWord);
    return;
  }
  searchOnInternetWithKeyword(shown);
}

// The table's own colour has to be clear or it would hide the picture behind the rows. Dropping
// the delegate makes this a single event for each image view.
void NewsViewController::finishedLoadingAnImage(AsyncImageView& imageView) {
  if (imageView.tag != kBackgroundTag || !tblView) return;
  tblView->backgroundColor = platform::Color::clear();
  tblView->setBackgroundView(imageView.myImageView);
  imageView.delegate.reset();
}

void NewsViewController::loadDifferentResults(int segment) {
  switch (segment) {
    case 0:
      news();
      break;
    case 1:
      tweets();
      break;
    case 2:
      favs();
      break;
    default:
      break;
  }
}

// Choosing the current segment again does nothing. Otherwise newsType is set before the reload,
// because the row count and the cells depend on it; the stories of the last search show at once
// while the new search runs. A key from the settings replaces the words in use, and without one
// the words of the other segment are searched here.
void NewsViewController::news() {
  if (newsType == kNews) return;
  clearNotices();
  newsType = kNews;
  reloadTable();
  if (searchBar) searchBar->setPlaceholder(localizedString("#Keyword"));
  scrollToTop();
  lockSearchBar(false);
  if (!googleKey.empty()) searchWord = googleKey;
  // The search the favourites' bar left blank comes back with its list.
  if (searchBar) searchBar->setText(searchWord);
  // Blank words are not searched on a switch, unlike the return key, which asks for the front
  // page.
  if (!searchWord.empty()) SharedData::getInstance()->googleFeedParser->getGoogleNewsFeedWithKeyword(searchWord);
}

// Works as news() does, with the hashtag in place of the google key and with the spinner running
// during the search.
void NewsViewController::tweets() {
  if (newsType == kTweets) return;
  clearNotices();
  newsType = kTweets;
  reloadTable();
  scrollToTop();
  if (searchBar) searchBar->setPlaceholder(localizedString("#hashtag"));
  lockSearchBar(false);
  if (!twitterKey.empty()) searchWord = twitterKey;
  if (searchBar) searchBar->setText(searchWord);
  if (!searchWord.empty()) {
    SharedData::getInstance()->tApiRequester->searchWithKeyword(searchWord);
    startActivity();
  }
}

void NewsViewController::favs() {
  if (newsType == kFavs) return;
  clearNotices();
  newsType = kFavs;
  lockSearchBar(true);
  // Scrolls by exactly the bar's height, so the first favourite sits at the top and the locked bar
  // is out of sight.
  if (tblView && searchBar) tblView->setContentOffset(platform::Point{0, searchBar->frame().height()});
  // The favourites are no search's answer: the bar shows none while they do.
  if (searchBar) searchBar->setText("");
  // Read from the database at each entry, so stories added on the detail screen in the meantime
  // appear. The reload and the notice below both depend on this list.
  SharedData::getInstance()->favorites = DBModel::getAllNewsData();
  reloadTable();
  sayWhenNoFavourites();
}

// Called after each change of the list: it puts the notice up at zero and takes it down otherwise.
// The offset keeps the notice below the search bar.
void NewsViewController::sayWhenNoFavourites() {
  if (!isViewLoaded() || newsType != kFavs) return;
  if (SharedData::getInstance()->favoritesCount() == 0)
    EmptyListNotice::show(*view(), kNoFavourites, searchBar ? searchBar->frame().height() : 0);
  else
    EmptyListNotice::hide(*view());
}

void NewsViewController::searchOnInternetWithKeyword(const std::string& keyword) {
  // Undoes the scroll lock that editing in the bar may have set.
  if (tblView) tblView->scrollEnabled = true;
  searchWord = keyword;
  // On News even an empty keyword is passed on, which brings the front page. On Tweets an empty
  // one ends here, with searchWord already emptied. On the favourites the word is stored and
  // nothing is asked.
  if (newsType == kNews) {
    startActivity();
    SharedData::getInstance()->googleFeedParser->getGoogleNewsFeedWithKeyword(searchWord);
  } else if (newsType == kTweets) {
    if (searchWord.empty()) return;
    startActivity();
    SharedData::getInstance()->tApiRequester->searchWithKeyword(searchWord);
  }
}

void NewsViewController::refreshData() { refreshNews(); }

// Repeats the current search, both for a refresh and for a tap on the failure notice. Without
// words it just redraws the rows.
void NewsViewController::refreshNews() {
  if (searchWord.empty()) {
    reloadTable();
    return;
  }
  startActivity();
  if (newsType == kTweets) {
    SharedData::getInstance()->tApiRequester->searchWithKeyword(searchWord);
  } else if (newsType == kNews) {
    SharedData::getInstance()->googleFeedParser->getGoogleNewsFeedWithKeyword(searchWord);
  } else {
    // startActivity above has removed the favourites' notice as well, so it is put back after the
    // spinner stops.
    stopActivity();
    reloadTable();
    sayWhenNoFavourites();
  }
}

// Also arrives when another segment is showing. The reload then redraws that segment's rows, and
// the notice is left alone because the type does not match.
void NewsViewController::getNewsSuccess() {
  reloadTable();
  stopActivity();
  sayWhenNothingFound(kNews);
}
// A failed search says so once, above the rows of the earlier search,
// which stay.
void NewsViewController::getNewsFailed() {
  stopActivity();
  // A News search that fails after the user has moved on must not put its notice over tweets or
  // favourites.
  if (newsType == kNews) showLoadFailure();
}
// Serves the tweets fetched in advance too: while News is showing, the list is filled quietly and
// stays ready for the segment.
void NewsViewController::getTweetsSuccess() {
  stopActivity();
  reloadTable();
  sayWhenNothingFound(kTweets);
}
void NewsViewController::getTweetsFailed() {
  stopActivity();
  if (newsType == kTweets) showLoadFailure();
}

// The type is the kind of search that answered. With stories showing, an empty answer for tweets
// says nothing. Without search words an empty list is no failed search, so the notice is hidden.
void NewsViewController::sayWhenNothingFound(unsigned type) {
  if (!isViewLoaded() || newsType != type) return;
  if (shownListIsEmpty() && !searchWord.empty())
    EmptyListNotice::show(*view(), "No results were found.", searchBar ? searchBar->frame().height() : 0);
  else
    EmptyListNotice::hide(*view());
}

// The observers go along with the view; the next viewDidLoad registers them again through
// initProcess.
void NewsViewController::viewDidUnload() {
  newsOptionSegements.reset();
  SimplePullToRefreshController::viewDidUnload();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Counts come straight from the shared lists, so a change to them needs a reloadTable before the
// table agrees again.
int NewsViewController::numberOfRowsInSection(platform::TableView&, int) {
  auto state = SharedData::getInstance();
  switch (newsType) {
    case kNews:
      return static_cast<int>(state->articles.size());
    case kTweets:
      return static_cast<int>(state->tweets.size());
    case kFavs:
      return static_cast<int>(state->favoritesCount());
    default:
      return 0;
  }
}

std::shared_ptr<platform::TableViewCell> NewsViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                  platform::IndexPath indexPath) {
  if (refreshingDownloadData) doneLoading();
  // There are two reuse pools. The favourites share the tweets' one, even for kept stories,
  // because both get the pale blue selection view below and story cells do not.
  cellIdentifierToLoad = newsType == kNews ? "ArticleCellIdentifier" : "TweetCellIdentifier";
  auto cell = std::dynamic_pointer_cast<NewsCell>(table.dequeueReusableCell(cellIdentifierToLoad));
  if (!cell) {
    cell = std::dynamic_pointer_cast<NewsCell>(platform::LayoutRegistry::shared().load(NewsCell::kInterfaceFile, *this));
    if (!cell) return std::make_shared<platform::TableViewCell>();
    if (newsType != kNews) {
      auto selected = std::make_shared<platform::View>(cell->bounds());
      selected->backgroundColor = platform::Color::rgba(190 / 255.0, 221 / 255.0, 231 / 255.0);
      cell->setSelectedBackgroundView(selected);
    }
  }
  cell->selectionStyle = platform::TableViewCellSelectionStyle::Blue;

  auto state = SharedData::getInstance();
  const auto row = static_cast<std::size_t>(indexPath.row);
  std::string pictureUrl;
  // The row is checked against the list because the shared lists can change after the table has
  // counted them. A row past the end keeps an empty picture address and starts no download.
  if (newsType == kNews && row < state->articles.size()) {
    cell->setArticle(state->articles[row]);
    pictureUrl = state->articles[row]->thumbnailUrl;
  } else if (newsType == kTweets && row < state->tweets.size()) {
    cell->setTweet(state->tweets[row]);
    pictureUrl = state->tweets[row]->photoUrl;
  } else if (newsType == kFavs && row < state->favoritesCount()) {
    const auto& favourite = (*state->favorites)[row];
    // Favourites mix stories and tweets, so the type of the object itself decides how the cell is
    // filled.
    if (auto article = std::dynamic_pointer_cast<GoogleNewsData>(favourite)) {
      cell->setArticle(article);
      pictureUrl = article->thumbnailUrl;
    } else if (auto tweet = std::dynamic_pointer_cast<Tweet>(favourite)) {
      cell->setTweet(tweet);
      pictureUrl = tweet->photoUrl;
    }
  }

  if (auto it = imageCache.find(pictureUrl); it != imageCache.end()) {
    cell->thumbImageView->image = it->second;
  } else {
    // A reused cell still holds the picture of its former row, which must not show while the new
    // one loads.
    cell->thumbImageView->image = nullptr;
    if (!pictureUrl.empty()) {
      auto downloader = std::make_shared<IconDownloader>();
      downloader->iconUrl = pictureUrl;
      downloader->indexPathInTableView = indexPath;
      downloader->delegate = sharedAs<NewsViewController>();
      downloader->startDownload();
      // Keeps the downloader alive until its answer comes and lets the destructor cancel it.
      downloaderCache.push_back(downloader);
    }
  }

  const bool odd = indexPath.row % 2 == 0;  // rows 0, 2, 4 ... take the "odd" colour
  auto settings = newsSettingsRecord();
  auto background = std::make_shared<platform::View>(cell->frame());
  background->backgroundColor =
      Commons::colorWithHexString(newsSettingText(settings, odd ? "OddRowColor" : "EvenRowColor"));
  // With a background picture the row colours let some of it through; 0.7 applies as soon as the
  // image view exists, even before the picture has arrived.
  background->alpha = backgroundImageView ? 0.7 : 1.0;
  cell->setBackgroundView(background);
  if (platform::boolValue(settings, "UseTextColors")) {
    auto colour = Commons::colorWithHexString(newsSettingText(settings, odd ? "OddRowTextColor" : "EvenRowTextColor"));
    for (const auto& label : {cell->titleLabel, cell->authorDateLabel, cell->contentLabel, cell->thumbAuthorLabel,
                              cell->pubDateLabel})
      label->textColor = colour;
    // The clock icon is tinted to match the text. If the bundle or the file is missing, the cell
    // keeps the icon it has.
    if (auto bundle = platform::Bundle::mainBundle())
      if (auto path = bundle->pathForResource("ic_clock", "png"))
        if (auto clock = platform::Image::fromFile(*path))
          cell->clockImageView->image = Commons::imageWithOverlayColor(colour, clock);
  }
  return cell;
}

// Sets the picture on the row that asked for it, then caches it by address. The cache has to be
// filled before the reload, since rows rebuilt without the entry would start the same download
// again. The reload also serves other rows with the same picture and corrects a row whose content
// changed meanwhile.
void NewsViewController::iconDownloaderDidLoadIndex(IconDownloader& downloader, platform::IndexPath indexPath) {
  if (tblView)
    if (auto cell = std::dynamic_pointer_cast<NewsCell>(tblView->cellForRowAtIndexPath(indexPath)))
      cell->thumbImageView->image = downloader.iconImage;
  imageCache[downloader.iconUrl] = downloader.iconImage;
  reloadTable();
}

void NewsViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) {
  // On a phone the story covers the list, so the highlight is dropped at once; on a tablet the row
  // stays marked.
  if (!platform::Device::isPad()) table.deselectRowAtIndexPath(indexPath, true);
  auto detail = std::make_shared<NewsDetailViewController>();
  auto state = SharedData::getInstance();
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (newsType == kNews && row < state->articles.size()) {
    detail->news = state->articles[row];
    // In the detail screen 0 means a story and 1 a tweet, and the matching member, news or tweet,
    // is filled with it.
    detail->newsType = 0;
  } else if (newsType == kTweets && row < state->tweets.size()) {
    detail->tweet = state->tweets[row];
    detail->newsType = 1;
  } else if (newsType == kFavs && row < state->favoritesCount()) {
    const auto& favourite = (*state->favorites)[row];
    if (auto tweet = std::dynamic_pointer_cast<Tweet>(favourite)) {
      detail->tweet = tweet;
      detail->newsType = 1;
    } else {
      detail->news = std::dynamic_pointer_cast<GoogleNewsData>(favourite);
      detail->newsType = 0;
    }
  } else {
    // A row that no longer exists in its list opens nothing.
    return;
  }
  listings::openScreen(*this, detail);
  // Passes null when there is no background, or the image loaded so far.
  detail->setbackgroundImage(backgroundImageView && backgroundImageView->myImageView
                                 ? backgroundImageView->myImageView->image
                                 : nullptr);
}

bool NewsViewController::canEditRowAtIndexPath(platform::TableView&, platform::IndexPath) { return newsType == kFavs; }

// Deletes by localid in the database and then by position in memory. Both are needed: without the
// first the row would return when the favourites are next loaded, and without the second it would
// stay on screen now.
void NewsViewController::commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle style,
                                            platform::IndexPath indexPath) {
  if (style != platform::TableViewCellEditingStyle::Delete || newsType != kFavs) return;
  auto state = SharedData::getInstance();
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= state->favoritesCount()) return;
  auto favourite = (*state->favorites)[row];
  DBModel::deleteFrom(favourite->localid);
  state->favorites->erase(state->favorites->begin() + static_cast<std::ptrdiff_t>(row));
  reloadTable();
  sayWhenNoFavourites();
}

void NewsViewController::searchBarTextDidBeginEditing(platform::SearchBar&) {
  if (!tblView || !searchBar) return;
  // The overlay is made at the first edit and then shown or hidden. It lives inside the table, and
  // a tap on it ends the search through searchCancelled.
  if (!searchCancelViewController) {
    searchCancelViewController = std::make_shared<SearchCancelViewController>();
    searchCancelViewController->delegate = sharedAs<NewsViewController>();
    tblView->addSubview(searchCancelViewController->view());
  }
  auto overlay = searchCancelViewController->view();
  overlay->hidden = false;
  tblView->scrollEnabled = searchBar->text().empty();
  auto frame = view()->frame();
  // Starts below the bar, so the text field stays reachable, and is measured anew at each edit
  // because the view's size may have changed.
  overlay->setFrame(platform::Rect(0, searchBar->frame().height(), frame.width(), frame.height()));
}

// Follows the typing before the return key is pressed, so a refresh or a change of segment already
// works with the new words.
void NewsViewController::textDidChange(platform::SearchBar&, const std::string& searchText) { searchWord = searchText; }

void NewsViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) {
  bar.resignFirstResponder();
  // Hidden before the search starts, so the overlay does not lie over the incoming rows.
  if (searchCancelViewController) searchCancelViewController->view()->hidden = true;
  searchOnInternetWithKeyword(bar.text());
}

// Puts back what beginning an edit changed, the keyboard, the scrolling and the overlay, and
// starts no search.
void NewsViewController::searchCancelled() {
  if (searchBar) searchBar->resignFirstResponder();
  if (tblView) tblView->scrollEnabled = true;
  if (searchCancelViewController) searchCancelViewController->view()->hidden = true;
}

void NewsViewController::clearNotices() {
  // Both notices hang on the screen's view, so before it has loaded there is nothing to take down.
  if (!isViewLoaded()) return;
  LoadFailureNotice::hide(*view());
  EmptyListNotice::hide(*view());
}

void NewsViewController::startActivity() {
  // Runs even when there is no indicator, so old notices go whenever new work begins.
  clearNotices();
  if (!activityIndicator) return;
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
}

void NewsViewController::stopActivity() {
  if (activityIndicator) activityIndicator->stopAnimating();
}

void NewsViewController::lockSearchBar(bool locked) {
  if (searchBar) searchBar->userInteractionEnabled = !locked;
}

void NewsViewController::scrollToTop() {
  if (tblView) tblView->setContentOffset(platform::Point{0, 0});
}

void NewsViewController::reloadTable() {
  if (tblView) tblView->reloadData();
}

}  // namespace zv
