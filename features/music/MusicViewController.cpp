/*
 * Shows a feed of tracks as a table and keeps a player, an album bar and the app delegate's list
 * in step with it. A finished load arrives in the base's masterData; populateFromDetail moves its
 * rows into musicAlbums and points musicItems at the same list, and from then on the row methods
 * read musicItems. Choosing an album swaps musicItems for a filtered list and hands that to the
 * player. Player notifications come back here to move the playing mark between the visible rows.
 * musicPlayerWasHidden decides whether appearing, disappearing and destruction also drive the
 * player.
 */
#include "features/music/MusicViewController.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "features/music/MusicDetailViewController.h"
#include "features/music/MusicPictures.h"
#include "features/music/MusicTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/HttpExchange.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/media/MediaPlayerStreamer.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/ListRows.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/media/PlayerItem.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The list: the album bar along the top, the header picture under it
// (hidden until a feed names one), the table, and the loading cover.
std::shared_ptr<platform::View> buildMusicList(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto* screen = dynamic_cast<MusicViewController*>(&owner);
  // The views below are stored in the controller's own members, so an owner of another type gets
  // just the bare white view.
  if (!screen) return view;
  const double w = frame.width(), h = frame.height(), bar = MusicViewController::kAlbumBarHeight;
  screen->albumBar = std::make_shared<AlbumBar>(Rect(0, 0, w, bar));
  screen->albumBar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  // Starts with no height, but its origin under the bar matters: placeHeader keeps this x and y
  // and sets the width and height alone.
  screen->headerImage = std::make_shared<platform::ImageView>(Rect(0, bar, w, 0));
  screen->headerImage->hidden = true;
  screen->headerImage->contentMode = platform::ContentMode::ScaleToFill;
  // Room under the table for the player's bar and a little air.
  screen->masterTableView =
      std::make_shared<platform::TableView>(Rect(0, bar, w, h - bar - 24), platform::TableViewStyle::Plain);
  // In a 320 by 416 frame the table starts 416 - 44 - 24 = 348 high. Its height does not flex, so
  // it stays as set until populateFromDetail or placeHeader fixes the lasting frame.
  screen->masterTableView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  screen->loadingView = std::make_shared<platform::View>(Rect(0, 0, w, h));
  screen->loadingView->backgroundColor = platform::Color::white(0, 0.6);
  screen->loadingView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::WhiteLarge);
  spinner->setFrame(Rect(w / 2 - 20, h / 2 - 40, 40, 40));
  spinner->startAnimating();
  screen->loadingView->addSubview(spinner);
  auto caption = std::make_shared<platform::Label>(Rect(0, h / 2 + 4, w, 20));
  caption->text = localizedString("Loading...");
  caption->textColor = platform::Color::whiteColor();
  caption->backgroundColor = platform::Color::clear();
  caption->textAlignment = platform::TextAlignment::Center;
  caption->font = platform::Font::boldSystemFont(14);
  screen->loadingView->addSubview(caption);
  // The order sets the stacking: a later subview lies over an earlier one, so the cover goes in
  // last to lie over the table, the header and the bar.
  view->addSubview(screen->masterTableView);
  view->addSubview(screen->headerImage);
  view->addSubview(screen->albumBar);
  view->addSubview(screen->loadingView);
  return view;
}

}  // namespace

// The frames are starting sizes; the root view's flexible masks let it follow its container. The
// larger layout goes under the same name with "-iPad" added, the ending openRow also uses for the
// detail screen. The row layout is registered here because viewDidLoad names it as the table's
// cell class.
void MusicViewController::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(kInterfaceFile, [](platform::Responder& o) { return buildMusicList(o, Rect(0, 0, 320, 416)); });
  layouts.add(std::string(kInterfaceFile) + "-iPad",
              [](platform::Responder& o) { return buildMusicList(o, Rect(0, 0, 768, 960)); });
  layouts.add(MusicTableCell::kInterfaceFile, MusicTableCell::loadInterfaceFile);
}

MusicViewController::MusicViewController() : PullToRefreshTableViewController(kInterfaceFile) {}

// A player shared by the whole app outlives this screen, so the teardown stops early unless this
// screen made the player. The bar leaves its superview before the instance is destroyed, and
// isViewLoaded is asked first so that a view is not built just to be removed.
MusicViewController::~MusicViewController() {
  if (headerExchange_) headerExchange_->cancel();
  playerObservers_.reset();
  if (!musicPlayerWasHidden) return;
  if (auto player = LittleMediaPlayer::sharedInstance()) {
    player->releaseSharedInstance();
    if (player->isViewLoaded()) player->view()->removeFromSuperview();
    LittleMediaPlayer::destroySharedInstance();
  }
}

// Reads tab_id at the time of the call. viewDidLoad stores the result in feedURL, so tab_id has to
// be set before the view loads.
std::string MusicViewController::musicFeedURL() const {
  return ContentRequest::feedURL(
      "music_list", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg));
}

void MusicViewController::viewDidLoad() {
  // These settings are in place before the base's viewDidLoad is called further down, so whatever
  // it starts from them already sees this screen's feed, cell class and row height.
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = musicFeedURL();
  useSections = false;
  masterTableCellClass = MusicTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  defaultRowHeight = static_cast<unsigned>(MusicTableCell::kRowHeight);
  useFeedBackground = true;
  setTitle("Music");
  isExistHeaderImage = false;
  observePlayer();
  // The cover stays up until populateFromDetail or didFailWithError hides it; a new way for a load
  // to end has to hide it as well.
  if (loadingView) {
    loadingView->hidden = false;
    view()->bringSubviewToFront(loadingView.get());
  }
  useTextColours = true;
  useAlternatingBackgroundColours = true;
  if (albumBar) {
    // Handed over as a weak reference: the screen owns the bar, so a strong one back would keep
    // both alive.
    albumBar->delegate = weakAs<AlbumBarDelegate>();
    setAlbumBarColor(Commons::colorWithHexString(music::settingsValue("NavigationBarColor")));
    albumBar->textColor = evenRowTextColour;
    albumBar->highlightedTextColor = oddRowTextColour;
  }
  PullToRefreshTableViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

// The shared int is a token whose value is never read. Holding it means the screen is listening,
// so a second call does nothing, and resetting it in viewDidDisappear lets viewDidAppear register
// afresh. The handlers hold the screen weakly, so a notification that comes after its end is
// ignored.
void MusicViewController::observePlayer() {
  if (playerObservers_) return;
  playerObservers_ = std::make_shared<int>(0);
  std::weak_ptr<MusicViewController> weak = sharedAs<MusicViewController>();
  auto reload = [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->playerItemDidReachEnd();
  };
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(playerObservers_, platform::kPlayerItemDidPlayToEndTimeNotification, reload);
  center.addObserver(playerObservers_, kMusicTrackChangeNotification, reload);
}

void MusicViewController::setAlbumBarColor(const platform::Color& colour) {
  if (albumBar) albumBar->backgroundColor = colour;
}

bool MusicViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

std::optional<double> MusicViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                               platform::IndexPath indexPath) {
  // The message row is as tall as its message needs.
  if (tableIsEmpty) return PullToRefreshTableViewController::heightForRowAtIndexPath(tableView, indexPath);
  return MusicTableCell::kRowHeight;
}

// Tells where the rows live. After a load masterData is {[a, b]} and the answer is false; once
// populateFromDetail has emptied that inner list it is {[]} and the answer is true. An empty table
// answers false, which leaves its message row to the base. Row counts and items both ask here, so
// they agree on the source.
bool MusicViewController::rowsInSharedList() const {
  return !tableIsEmpty && (masterData.empty() || masterData.front().empty());
}

int MusicViewController::numberOfRowsInSection(platform::TableView& tableView, int section) {
  // Until a load's rows have moved into the shared list, the base shows them where they are.
  if (!rowsInSharedList() || section != 0)
    return PullToRefreshTableViewController::numberOfRowsInSection(tableView, section);
  return static_cast<int>(musicItems.size());
}

// The pointer leads into musicItems, so it should not be kept across a load or an album choice,
// which replace that list. A row outside the list gives null, and callers check for it.
const Value* MusicViewController::itemAt(const platform::TableView& tableView, platform::IndexPath indexPath) const {
  if (!rowsInSharedList()) return PullToRefreshTableViewController::itemAt(tableView, indexPath);
  if (indexPath.section != 0 || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= musicItems.size())
    return nullptr;
  return &musicItems[static_cast<std::size_t>(indexPath.row)];
}

// --- the player's life

void MusicViewController::viewDidAppear(bool animated) {
  PullToRefreshTableViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  if (shell) shell->podcastMusicPlayerList = false;
  // Heard again after a visit elsewhere, so the rows keep following the player.
  observePlayer();
  // False until a load has found rows and the player is not app-wide, so an appearance before that
  // leaves the player alone.
  if (musicPlayerWasHidden)
    if (auto player = LittleMediaPlayer::sharedInstance()) {
      auto bar = player->view();
      const Rect shown = view()->frame();
      // Another tab (the podcasts) may have taken the bar into its own view.
      if (bar->superviewPointer() != view().get()) view()->addSubview(bar);
      bar->setFrame(Rect(shown.x(), shown.height() - LittleMediaPlayer::kBarHeight, shown.width(),
                         LittleMediaPlayer::kBarHeight));
      // Three ways to go on: hand the list over again, restart the current track, or simply
      // resume. leftSinceShown_ keeps a first appearance out of the first two, which exist to
      // repair what happened while the screen was away.
      if (leftSinceShown_ && player->playList != handedList_) {
        // Another tab played its own list meanwhile: this tab's list plays again.
        if (shell) shell->masterDataOfMusic = handedList_;
        player->setPlayList(handedList_);
        player->playMusicQueue();
      } else if (leftSinceShown_ && !MediaPlayerStreamer::sharedInstance()->player()) {
        // Leaving let the stream go; the track it was on starts again.
        player->playMusicInQueue(player->currentMusicIndex());
      } else {
        player->play();
      }
    }
  leftSinceShown_ = false;
  if (shell && shell->olderVersionOfApp())
    if (auto root = rootController()) root->hideAdView();
}

void MusicViewController::viewDidDisappear(bool animated) {
  PullToRefreshTableViewController::viewDidDisappear(animated);
  if (musicPlayerWasHidden)
    if (auto player = LittleMediaPlayer::sharedInstance()) {
      // Paused before the instance is released. viewDidAppear copes with the stream being gone by
      // starting the current track again.
      player->pause();
      const Rect shown = view()->frame();
      player->view()->setFrame(Rect(shown.x(), shown.height() - LittleMediaPlayer::kBarHeight, shown.width(),
                                    LittleMediaPlayer::kBarHeight));
      player->releaseSharedInstance();
    }
  // Set whether or not this screen drives a player; viewDidAppear reads it and then clears it.
  leftSinceShown_ = true;
  playerObservers_.reset();
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->showAdView();
}

// --- loading

void MusicViewController::connectionDidFinishLoading() {
  // The base goes first because populateFromDetail takes the rows out of masterData, and the
  // base's own handling must be done with them by then.
  PullToRefreshTableViewController::connectionDidFinishLoading();
  populateFromDetail();
}

void MusicViewController::didFailWithError(const platform::Error& error) {
  PullToRefreshTableViewController::didFailWithError(error);
  // The base's message row shows the failure; the cover must not hide it.
  if (loadingView) loadingView->hidden = true;
}

// Turns a finished load into what the screen shows and plays. With no rows it just lifts the
// cover, so musicAlbums, musicItems and the player stay as the previous load left them. Otherwise
// the order matters: ownership of the player is settled first, then the rows move, then the player
// and the album bar are given the moved list.
void MusicViewController::populateFromDetail() {
  if (tableIsEmpty || masterData.empty() || masterData.front().empty()) {
    if (loadingView) loadingView->hidden = true;
    return;
  }
  // A copy, not a reference: the row is moved out of masterData below, and "tint" is still read
  // from it after that.
  const Value first = masterData.front().front();
  const bool appWide = music::playerIsAppWide();
  musicPlayerWasHidden = false;
  if (!appWide) {
    musicPlayerWasHidden = true;
    LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), true);
  }
  const std::string header = platform::stringValue(first, "header");
  isExistHeaderImage = !header.empty();
  const Rect shown = view()->frame();
  const double width = std::trunc(shown.width()), height = std::trunc(shown.height());
  if (isExistHeaderImage) {
    showHeader(header, width, height);
  } else {
    if (headerImage) headerImage->hidden = true;
    // A height of 0 marks a table not yet placed. Recording the frame stops the next reload from
    // adding 4 again: 348 becomes 352 once and stays there.
    if (tableFrame.height() <= 0 && masterTableView) {
      Rect t = masterTableView->frame();
      masterTableView->setFrame(Rect(t.x(), t.y(), t.width(), t.height() + 4));
      tableFrame = masterTableView->frame();
    }
  }

  // The rows move into the one list the app and the player share; the rows
  // read it from there.
  Value list = Value::array();
  for (auto& track : masterData.front()) list.push_back(std::move(track));
  // The emptied inner list is the sign rowsInSharedList looks for. The outer list keeps its one
  // entry, and without this clear the rows would be read from values already moved away.
  masterData.front().clear();
  masterData.front().shrink_to_fit();
  musicAlbums = platform::SharedValue(std::move(list));
  // Both names stand for the whole list again, so a reload made while an album is chosen returns
  // the rows to all tracks.
  musicItems = musicAlbums;
  const platform::SharedValue& tracks = musicAlbums;
  auto shell = appDelegate();
  if (shell) {
    shell->podcastMusicPlayerList = false;
    shell->masterDataOfMusic = tracks;
  }
  auto player = LittleMediaPlayer::sharedInstance();
  // An app-wide player is not given the list here, so loading this tab does not interrupt what it
  // plays; the app delegate has the list in either case.
  if (!musicAlbums.empty() && musicPlayerWasHidden && player) {
    auto bar = player->view();
    bar->setFrame(Rect(shown.x(), height - LittleMediaPlayer::kBarHeight, width, LittleMediaPlayer::kBarHeight));
    bar->tag = LittleMediaPlayer::kBarTag;
    view()->addSubview(bar);
    handListToPlayer(tracks);
  }
  const std::string tint = platform::stringValue(first, "tint");
  if (!tint.empty() && player) player->setTintColor(Commons::colorWithHexString(tint));

  updateView();
  if (loadingView) loadingView->hidden = true;
  if (refreshingDownloadData && masterTableView && musicAlbums.size() >= 2)
    masterTableView->scrollToRowAtIndexPath({0, 1}, platform::TableViewScrollPosition::Top, false);
}

// handedList_ is recorded even when there is no player. viewDidAppear compares it with the
// player's own list to learn whether another tab has taken the player over, so lists given to the
// player for this tab should pass through here.
void MusicViewController::handListToPlayer(const platform::SharedValue& tracks) {
  handedList_ = tracks;
  if (auto player = LittleMediaPlayer::sharedInstance()) {
    player->setPlayList(tracks);
    player->playMusicQueue();
  }
}

void MusicViewController::showHeader(const std::string& address, double width, double height) {
  // A reload may come while the last picture is still on its way; cancelling it keeps an old
  // picture from being placed over the new header.
  if (headerExchange_) headerExchange_->cancel();
  headerExchange_.reset();
  auto url = platform::Url::parse(address);
  // An address that does not parse, or is neither http nor https, takes the same path as a failed
  // download, so the table's frame is still recorded.
  if (!url || (url->scheme != "http" && url->scheme != "https")) {
    placeHeader(nullptr, width, height);
    return;
  }
  platform::UrlRequest request;
  request.url = address;
  request.timeout = platform::Duration(kHeaderTimeoutSeconds);
  request.deadline = platform::Duration(kHeaderTimeoutSeconds);
  request.maxBodyBytes = 10ull * 1024 * 1024;
  // Asked for without waiting: the list and the player do not wait on the
  // picture, and a reload while a track plays never holds the main thread
  // on the network.
  std::weak_ptr<MusicViewController> weak = sharedAs<MusicViewController>();
  headerExchange_ = HttpExchange::start(std::move(request), [weak, width, height](const HttpResult& reply) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the picture is decoded and placed, so headerOnItsWay turns false for a failed
    // reply as well as a good one.
    self->headerExchange_.reset();
    std::shared_ptr<platform::Image> picture;
    if (reply.succeeded() && !reply.body.empty()) picture = platform::Image::fromData(reply.body);
    self->placeHeader(picture, width, height);
  });
}

// Fits the picture to the given width and moves the table below it. The check on the width also
// guards the division: a picture 0 wide counts as none. A 640 by 200 picture on a 320 by 416
// screen becomes 320 by 100 at y 44, and the table then starts at 144 with 416 - 100 - 44 = 272 of
// height, ending at the screen's bottom.
void MusicViewController::placeHeader(const std::shared_ptr<platform::Image>& picture, double width, double height) {
  if (!picture || picture->size().width <= 0) {
    // No bytes, no header: the list keeps the frame it has.
    if (headerImage) headerImage->hidden = true;
    if (tableFrame.height() <= 0 && masterTableView) tableFrame = masterTableView->frame();
    return;
  }
  if (!headerImage) return;
  headerImage->hidden = false;
  headerImage->image = picture;
  const Rect h = headerImage->frame();
  const platform::Size size = picture->size();
  headerImage->setFrame(Rect(h.x(), h.y(), width, size.height * width / size.width));
  // Later pictures resize the header alone; the table keeps the frame recorded the first time.
  if (tableFrame.height() <= 0 && masterTableView) {
    const Rect t = masterTableView->frame();
    const Rect placed = headerImage->frame();
    const double bar = albumBar ? albumBar->frame().height() : 0;
    masterTableView->setFrame(
        Rect(t.x(), placed.y() + placed.height(), t.width(), height - placed.height() - bar));
    tableFrame = masterTableView->frame();
  }
}

// --- rows

void MusicViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const Value& item,
                                       platform::IndexPath indexPath) {
  // A cell being filled shows that the table is asking for rows again, so a pull to refresh is
  // wound up here and the list goes back to its top.
  if (refreshingDownloadData) {
    doneLoadingTableViewData();
    if (masterTableView) masterTableView->scrollToRowAtIndexPath({0, 0}, platform::TableViewScrollPosition::Top, true);
  }
  auto row = std::dynamic_pointer_cast<MusicTableCell>(cell);
  if (!row) return;
  row->setMusicData(item);
  row->setIndexRow(indexPath.row);
  // Tracks are matched by "previewUrl", not by row number, so two rows with the same address are
  // both marked.
  if (indexPath.section == 0)
    if (const Value* playing = playingItem())
      row->musicPlaying(platform::stringValue(item, "previewUrl") == platform::stringValue(*playing, "previewUrl"));
  row->accessoryType = platform::TableViewCellAccessoryType::None;
}

void MusicViewController::openRow(platform::IndexPath indexPath) {
  const Value* row = masterTableView ? itemAt(*masterTableView, indexPath) : nullptr;
  // A tap with no item behind it opens nothing.
  if (!row) return;
  auto detail = std::make_shared<MusicDetailViewController>();
  detail->layoutName = platform::Device::isPad() ? std::string(MusicDetailViewController::kInterfaceFile) + "-iPad"
                                                 : MusicDetailViewController::kInterfaceFile;
  detail->trackId = platform::stringValue(*row, "id");
  detail->setTitle("Music");
  detail->tab_id = tab_id;
  listings::openScreen(*this, detail);
}

// The player's index counts within the list it was given, so it fits the rows while both use
// musicItems. An index of 7 with 5 rows falls back to row 0, and with no rows at all itemAt gives
// null.
const Value* MusicViewController::playingItem() {
  auto player = LittleMediaPlayer::sharedInstance();
  if (!player || !masterTableView) return nullptr;
  const int k = player->currentMusicIndex();
  const int rows = numberOfRowsInSection(*masterTableView, 0);
  return itemAt(*masterTableView, {0, k >= 0 && k < rows ? k : 0});
}

void MusicViewController::playerItemDidReachEnd() {
  if (!masterTableView) return;
  // A track change moves the playing mark and nothing else in the rows, so
  // the rows on screen have their marks set again: filling them again looked
  // up each row's texts and pictures, twice a change (its end and the next
  // track's start each tell), on a thread woken for it.
  if (tableIsEmpty || refreshingDownloadData || !rowsInSharedList()) {
    masterTableView->reloadData();
    return;
  }
  const Value* playing = playingItem();
  if (!playing) return;
  const std::string playingAddress = platform::stringValue(*playing, "previewUrl");
  for (const auto& path : masterTableView->indexPathsForVisibleRows()) {
    if (path.section != 0) continue;
    auto row = std::dynamic_pointer_cast<MusicTableCell>(masterTableView->cellForRowAtIndexPath(path));
    const Value* item = itemAt(*masterTableView, path);
    if (row && item) row->musicPlaying(platform::stringValue(*item, "previewUrl") == playingAddress);
  }
}

// --- albums

void MusicViewController::updateView() {
  std::vector<std::string> names{localizedString("All Tracks")};
  // Names met so far, so a list of one album a track is not searched once a track.
  std::unordered_set<std::string> named{names.front()};
  for (const auto& track : musicAlbums) {
    const Value* album = platform::find(track, "album");
    if (!album || album->is_null()) continue;
    std::string name = platform::stringValue(*album);
    if (name.empty() || !named.insert(name).second) continue;
    names.push_back(std::move(name));
  }
  if (albumBar) albumBar->setAlbums(std::move(names));
}

// The index is a place in the bar's names, where 0 is the whole list. With "All Tracks", A, B,
// index 2 keeps the tracks whose album is B. An index outside the names changes nothing.
void MusicViewController::selectedAlbum(int index) {
  auto shell = appDelegate();
  if (tableIsEmpty) return;
  if (index == 0) {
    musicItems = musicAlbums;
  } else {
    const auto* names = albumBar ? &albumBar->albums() : nullptr;
    if (!names || !*names || index < 0 || index >= static_cast<int>((*names)->size())) return;
    const std::string name = (**names)[static_cast<std::size_t>(index)];
    // An album's tracks are the one copy besides the whole list, and only while it is chosen.
    Value kept = Value::array();
    for (const auto& track : musicAlbums)
      if (platform::stringValue(track, "album") == name) kept.push_back(track);
    musicItems = platform::SharedValue(std::move(kept));
  }
  // musicItems is already replaced here, so the app delegate, the player and the reloaded rows all
  // receive the same list, and the player's index matches the row numbers.
  if (shell) {
    shell->podcastMusicPlayerList = false;
    shell->masterDataOfMusic = musicItems;
  }
  handListToPlayer(musicItems);
  updateView();
  if (masterTableView) masterTableView->reloadData();
}

}  // namespace zv
