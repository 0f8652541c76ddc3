/*
 * Sets up the inherited table for the podcast feed, builds the row cells in code, and keeps the
 * shared mini player's queue in step with the rows. Rows arrive in masterData; populateFromDetail
 * turns them into musicAlbums and starts the queue, both when a load finishes and when the screen
 * appears. A tap goes through didSelectRowAtIndexPath, which moves the selection, to
 * playSongAtIndexPath, which converts the table row to a queue index. The two numberings differ
 * once a row without audio comes first, so both sides use playlistEntry to decide what is
 * playable. Image results and player notifications reload the table, and populateCell redraws each
 * row from the screen's fields.
 */
#include "features/music/PodcastViewController.h"

#include "features/music/MusicPictures.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/Commons.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/RowLabel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/media/PlayerItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

using platform::Rect;
using platform::Value;

PodCastTableCell::PodCastTableCell() : TableViewCell(platform::TableViewCellStyle::Default, kInterfaceFile) {}

// Builds the cell for a 320-point width. The 72-point picture spans y 14 to 86, centred in the
// 100-point row, and the 20-point marker shares its centre (44, 50). The marker is added after the
// picture so that it is drawn over it.
std::shared_ptr<platform::View> PodCastTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<PodCastTableCell>();
  cell->setFrame(Rect(0, 0, 320, PodcastViewController::kRowHeight));
  const auto& content = cell->contentView();
  cell->cellImageView = std::make_shared<platform::ImageView>(Rect(8, 14, 72, 72));
  cell->cellImageView->contentMode = platform::ContentMode::ScaleAspectFill;
  cell->cellImageView->clipsToBounds = true;
  content->addSubview(cell->cellImageView);
  cell->cellPlaying = std::make_shared<platform::ImageView>(Rect(34, 40, 20, 20));
  content->addSubview(cell->cellPlaying);
  auto label = [&content](Rect frame, platform::Font font, int lines) {
    return addRowLabel(*content, frame, font, lines);
  };
  cell->lblTitle = label(Rect(88, 8, 224, 20), platform::Font::boldSystemFont(15), 1);
  cell->lblDesc = label(Rect(88, 30, 224, 44), platform::Font::systemFont(12), 3);
  cell->lblDate = label(Rect(88, 76, 224, 16), platform::Font::systemFont(11), 1);
  return cell;
}

void PodcastViewController::registerInterfaceFiles() {
  platform::LayoutRegistry::shared().add(PodCastTableCell::kInterfaceFile, PodCastTableCell::loadInterfaceFile);
}

PodcastViewController::PodcastViewController() : PullToRefreshTableViewController(kInterfaceFile) {}

PodcastViewController::~PodcastViewController() { playerObservers_.reset(); }

std::string PodcastViewController::podcastFeedURL() const {
  return ContentRequest::feedURL("rss", ContentRequest::standardArgs(tab_id));
}

// The single test of whether a row is playable. The queue and the index counting in
// playSongAtIndexPath both depend on it, so a change here keeps them in agreement. The summary
// travels under the player's "album" key.
std::optional<Value> PodcastViewController::playlistEntry(const Value& row) {
  if (!platform::isNonEmptyString(row, "audio")) return std::nullopt;
  return Value{{"previewUrl", platform::stringValue(row, "audio")},
               {"title", platform::stringValue(row, "title")},
               {"album", platform::stringValue(row, "summary")}};
}

// The settings come before the base class's viewDidLoad so that it finds them in place. tab_id
// must be set by then too, since the feed address is made from it here.
void PodcastViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = podcastFeedURL();
  useSections = false;
  masterTableCellClass = PodCastTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  defaultRowHeight = static_cast<unsigned>(kRowHeight);
  useFeedBackground = true;
  PullToRefreshTableViewController::viewDidLoad();
}

bool PodcastViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

// Both notifications lead to the same table reload. The callback holds the screen weakly, so a
// registration neither keeps it alive nor calls into it once it is gone.
void PodcastViewController::observePlayer() {
  playerObservers_ = std::make_shared<int>(0);
  std::weak_ptr<PodcastViewController> weak = sharedAs<PodcastViewController>();
  auto reload = [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->playerItemDidReachEnd();
  };
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(playerObservers_, platform::kPlayerItemDidPlayToEndTimeNotification, reload);
  center.addObserver(playerObservers_, kMusicTrackChangeNotification, reload);
}

// Also runs on a track change. It moves no selection: the reload makes populateCell draw the
// marker again from selectedIndexPath.
void PodcastViewController::playerItemDidReachEnd() {
  if (masterTableView) masterTableView->reloadData();
}

// --- the player's life

void PodcastViewController::viewDidAppear(bool animated) {
  PullToRefreshTableViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  if (shell && shell->olderVersionOfApp())
    if (auto root = rootController()) root->hideAdView();
  // Whatever the player held is stopped and emptied before the podcast's own list goes in.
  if (auto player = LittleMediaPlayer::sharedInstance()) {
    player->pause();
    player->setPlayList(Value::array());
  }
  observePlayer();
  if (shell) shell->podcastMusicPlayerList = true;
  // On a return to the screen the rows are already here, so the first episode starts again. Before
  // the first load has finished this does nothing, and connectionDidFinishLoading makes the call
  // that counts.
  populateFromDetail();
}

void PodcastViewController::viewDidDisappear(bool animated) {
  PullToRefreshTableViewController::viewDidDisappear(animated);
  auto player = LittleMediaPlayer::sharedInstance();
  if (player) {
    player->pause();
    player->setPlayList(Value::array());
  }
  playerObservers_.reset();
  // The bar's frame is read before the player is asked for again, so the music list's player gets
  // the same place. A player whose view isn't loaded gives an empty Rect.
  if (music::playerIsAppWide()) {
    // The app-wide player goes back to the music tab's list.
    Rect frame = player && player->isViewLoaded() ? player->view()->frame() : Rect();
    auto root = rootController();
    player = LittleMediaPlayer::sharedInstanceWithURL(
        LittleMediaPlayer::musicListAddress(root ? root->musicControllerTabId : 0), frame, true);
    if (music::settingsValue("moreButtonNavigation") == "YES" && player) player->yPositionOfMusicBar = 0;
  }
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->showAdView();
}

// --- loading

void PodcastViewController::connectionDidFinishLoading() {
  // The base class goes first, because populateFromDetail reads the rows and the tableIsEmpty
  // flag.
  PullToRefreshTableViewController::connectionDidFinishLoading();
  populateFromDetail();
}

// Rebuilds the queue from the first section, the only one used as useSections is off. With audio
// in rows 0, 1 and 3 of four, musicAlbums gets three entries and row 3 sits at index 2. The guard
// makes rows.front() valid below.
void PodcastViewController::populateFromDetail() {
  if (tableIsEmpty || masterData.empty() || masterData.front().empty()) return;
  const auto& rows = masterData.front();
  const Value& first = rows.front();
  iconImageURL = platform::stringValue(first, "icon");
  musicAlbums = Value::array();
  for (const auto& row : rows)
    if (auto entry = playlistEntry(row)) musicAlbums.push_back(*entry);
  if (!musicAlbums.empty()) {
    // Without an app-wide player this screen hosts the bar itself, along the bottom edge of its
    // view.
    if (!music::playerIsAppWide()) {
      auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), true);
      const Rect shown = view()->frame();
      auto bar = player->view();
      bar->setFrame(Rect(shown.x(), shown.height() - LittleMediaPlayer::kBarHeight, shown.width(),
                         LittleMediaPlayer::kBarHeight));
      bar->tag = LittleMediaPlayer::kBarTag;
      view()->addSubview(bar);
    }
    if (auto player = LittleMediaPlayer::sharedInstance()) {
      player->setPlayList(Value::array());
      player->setPlayList(musicAlbums);
      player->playMusicQueue();
    }
  }
  // Asked for afresh because a feed without audio creates no player above, and there may be none.
  // The tint is read from the first row only.
  if (auto player = LittleMediaPlayer::sharedInstance())
    player->setTintColor(Commons::colorWithHexString(platform::stringValue(first, "tint")));
  // The list opens on its first episode, the one that plays: scrolled to
  // the second row it would show the first without its title.
  if (rows.size() >= 2 && masterTableView)
    masterTableView->scrollToRowAtIndexPath({0, 0}, platform::TableViewScrollPosition::Top, false);
}

// --- rows

void PodcastViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const Value& item,
                                         platform::IndexPath indexPath) {
  // A cell being filled during a refresh is taken as the sign that the rows are in, and ends the
  // refresh.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<PodCastTableCell>(cell);
  if (!row) return;
  row->userInteractionEnabled = true;
  row->selectionStyle = platform::TableViewCellSelectionStyle::Blue;
  row->lblTitle->text = platform::stringValue(item, "title");
  row->lblDesc->text = platform::stringValue(item, "summary");
  row->lblDate->text = platform::stringValue(item, "subtitle");
  // A reused cell starts from the interface file's places, unmarked.
  row->cellPlaying->image = nullptr;
  // The last branch below moves the labels, so a reused cell needs its frames back. The 96 is the
  // 88 left of the text plus 8 at the right: a 320-point row gives 224.
  row->lblTitle->setFrame(Rect(88, 8, row->frame().width() - 96, 20));
  row->lblDesc->setFrame(Rect(88, 30, row->frame().width() - 96, 44));
  row->lblDate->setFrame(Rect(88, 76, row->frame().width() - 96, 16));
  const std::string picture = platform::stringValue(item, "imageurl");
  if (!picture.empty() && !errorDownloadingImage) {
    // The marker is set in this branch only; rows taking the other branches keep it cleared.
    row->cellPlaying->image =
        selectedIndexPath && *selectedIndexPath == indexPath ? music::resourcePicture(kPlayingMarker) : nullptr;
    row->cellImageView->image = cachedImageForURL(picture, cell, indexPath);
  } else if (!iconImageURL.empty()) {
    // Asks for one more table reload when the next image result arrives. This branch also serves
    // rows with no picture of their own, even if no download has failed.
    readloadEverythingAgain = true;
    row->cellImageView->image = cachedImageForURL(iconImageURL, cell, indexPath);
  } else if (errorDownloadingImage && !picture.empty()) {
    readloadEverythingAgain = true;
    const std::string icon = music::settingsValue("RSSIcon");
    row->cellImageView->image = icon.empty() ? nullptr : cachedImageForURL(icon, cell, indexPath);
  } else {
    row->cellImageView->image = nullptr;
    // With no picture the texts start at x 5 and leave 5 at the right, so a 320-point row gives
    // 310. Height and vertical place stay.
    const double width = row->frame().width() - 10;
    for (auto& label : {row->lblTitle, row->lblDesc, row->lblDate}) {
      Rect f = label->frame();
      label->setFrame(Rect(5, f.y(), width, f.height()));
    }
  }
  row->accessoryType = platform::TableViewCellAccessoryType::None;
}

void PodcastViewController::didFinishLoadingImageWithResult(const AMRemoteImageResult& result) {
  if (result.data && result.image) {
    PullToRefreshTableViewController::didFinishLoadingImageWithResult(result);
  } else {
    // Nothing here sets this back, so one failed picture switches the rows for the rest of the
    // screen's life.
    errorDownloadingImage = true;
    if (masterTableView) masterTableView->reloadData();
  }
  if (readloadEverythingAgain) {
    // Cleared before the reload, since populateCell may set it again while the rows are redrawn.
    readloadEverythingAgain = false;
    if (masterTableView) masterTableView->reloadData();
  }
}

void PodcastViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  if (tableIsEmpty) {
    PullToRefreshTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
    return;
  }
  // Before any tap the first row counts as the previous one, as its place is where a list normally
  // starts playing.
  const platform::IndexPath previous = selectedIndexPath.value_or(platform::IndexPath{0, 0});
  if (selectedIndexPath) {
    if (*selectedIndexPath != indexPath) selectedIndexPath = indexPath;
  } else {
    selectedIndexPath = indexPath;
    // A first tap on row 0 equals the assumed previous row, so the reload below is skipped and
    // this direct marking is what shows it.
    if (auto cell = std::dynamic_pointer_cast<PodCastTableCell>(tableView.cellForRowAtIndexPath(indexPath)))
      cell->cellPlaying->image = music::resourcePicture(kPlayingMarker);
  }
  // The selection is already updated here, so a reload set off by the track change marks the new
  // row.
  playSongAtIndexPath(indexPath);
  if (previous.row != indexPath.row)
    tableView.reloadRowsAtIndexPaths({previous, indexPath}, platform::TableViewRowAnimation::Fade);
}

void PodcastViewController::playSongAtIndexPath(platform::IndexPath indexPath) {
  const Value* row = listings::rowAt(*this, indexPath);
  if (!row) return;
  if (auto shell = appDelegate()) {
    Value sections = Value::array();
    for (const auto& section : masterData) {
      Value rows = Value::array();
      for (const auto& r : section) rows.push_back(r);
      sections.push_back(rows);
    }
    // Handed over before the audio check, so a row without audio is recorded too while the current
    // episode plays on. The index is the table row, not the queue index.
    shell->masterDataOfMusic = sections;
    shell->selectedIndexOfMusic = indexPath.row;
  }
  if (!playlistEntry(*row)) return;
  // The episode's place among the playable rows: rows without audio are not in the list.
  int episode = 0;
  const auto& section = masterData[static_cast<std::size_t>(indexPath.section)];
  // With audio in rows 0, 1 and 3, a tap on row 3 counts rows 0 and 1, skips row 2 and plays queue
  // index 2.
  for (int i = 0; i < indexPath.row; ++i)
    if (playlistEntry(section[static_cast<std::size_t>(i)])) ++episode;
  auto player = LittleMediaPlayer::sharedInstance();
  if (!player) return;
  // Set again so that the index just counted refers to this list, whatever the player held before.
  player->setPlayList(musicAlbums);
  // The tab's own navigation controller takes the title (its tab shows it);
  // inside another's (the More list) only the bar over the screen does: the
  // screen's title is its row in the More list, which keeps the tab's name.
  const std::string heading = "Podcast - " + platform::stringValue(*row, "title");
  auto navigation = navigationController();
  if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this)
    navigation->setTitle(heading);
  else
    navigationItem()->title = heading;
  player->playMusicInQueue(episode);
}

}  // namespace zv
