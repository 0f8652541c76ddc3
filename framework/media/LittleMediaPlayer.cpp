/*
 * Builds the mini player's bar, fetches its play list and plays the tracks through the audio
 * player held by MediaPlayerStreamer. The single instance lives in slot(). A list goes from
 * startLoading to playListArrived, which shows the bar and gives the tracks to the shell; a track
 * goes through playMusicInQueue, loadMusicWithURL and assetLoaded. From there notifications take
 * over: a ready item starts playing, and its end moves on to the next. Token members stand for the
 * registrations, so resetting one ends them. For an orderly end, releaseSharedInstance runs before
 * the slot is emptied.
 */
#include "framework/media/LittleMediaPlayer.h"

#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "framework/shell/AppShell.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/helpers/Commons.h"
#include "framework/content/ContentRequest.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/media/AudioSession.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

// Recursive, so that code run while the player is being made may ask for sharedInstance on the
// same thread; a plain mutex would lock up.
std::recursive_mutex& classMutex() {
  static std::recursive_mutex m;
  return m;
}

std::shared_ptr<platform::Image> resourceImage(const std::string& name) {
  auto dot = name.rfind('.');
  // "playIcon.png" is split into "playIcon" and "png". A name without a dot works too: substr(0,
  // npos) keeps all of it and the extension is empty.
  auto path = platform::Bundle::mainBundle()->pathForResource(name.substr(0, dot),
                                                              dot == std::string::npos ? "" : name.substr(dot + 1));
  return path ? platform::Image::fromFile(*path) : nullptr;
}

// The bar proper also answers for the volume pop-up above it while that shows.
class PlayerBarView : public platform::View {
 public:
  using View::View;
  // The pop-up's frame starts at y = -72, outside the bounds, so a plain bounds test would turn
  // its touches away. Hidden subviews are skipped, or a closed pop-up would take touches meant for
  // what lies beneath it.
  bool pointInside(platform::Point p) const override {
    if (bounds().contains(p)) return true;
    for (const auto& sub : subviews())
      if (!sub->hidden && sub->frame().contains(p)) return true;
    return false;
  }
};

std::shared_ptr<platform::Button> iconButton(platform::Rect frame, const char* image, const char* label) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->setImage(resourceImage(image));
  button->accessibilityLabel = label;
  return button;
}

// Lays the bar out for one width and, when the owner is a LittleMediaPlayer, connects the buttons
// to it; another owner gets the view without actions. The player's methods later reach the parts
// through the view's fields.
std::shared_ptr<platform::View> buildBar(platform::Responder& owner, double width) {
  using platform::Rect;
  const double h = LittleMediaPlayer::kBarHeight;
  auto view = std::make_shared<LittleMediaPlayerView>(Rect(0, 0, width, h));
  view->playerBarView = std::make_shared<PlayerBarView>(Rect(0, 0, width, h));
  view->playerBarView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(view->playerBarView);
  auto& bar = view->playerBarView;

  view->backgroundImageView = std::make_shared<platform::ImageView>(Rect(0, 0, width, h));
  view->backgroundImageView->backgroundColor = platform::Color::white(0.15, 0.9);
  view->backgroundImageView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  bar->addSubview(view->backgroundImageView);

  view->backwordButton = iconButton(Rect(4, 0, 20, h), "backwardIcon.png", "Previous");
  // Play and pause take the same place, and showPlayButton shows one and hides the other.
  view->playButton = iconButton(Rect(26, 0, 20, h), "playIcon.png", "Play");
  view->pauseButton = iconButton(Rect(26, 0, 20, h), "pauseIcon.png", "Pause");
  view->forwardButton = iconButton(Rect(48, 0, 20, h), "forwardIcon.png", "Next");
  for (auto& b : {view->backwordButton, view->playButton, view->pauseButton, view->forwardButton}) bar->addSubview(b);

  // At a width of 320 this is 220. The title then runs from 72 to 216, and time, progress, volume
  // and collapse start at 220, 250, 276 and 298.
  const double right = width - 100;  // time, progress, volume and collapse
  view->musicTitleLabel = std::make_shared<platform::Label>(Rect(72, 0, right - 76, h));
  view->musicTitleLabel->font = platform::Font::systemFont(11);
  view->musicTitleLabel->textColor = platform::Color::whiteColor();
  view->musicTitleLabel->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  bar->addSubview(view->musicTitleLabel);
  view->musicTimeLabel = std::make_shared<platform::Label>(Rect(right, 0, 30, h));
  view->musicTimeLabel->font = platform::Font::systemFont(10);
  view->musicTimeLabel->textColor = platform::Color::whiteColor();
  view->musicTimeLabel->text = "0:00";
  bar->addSubview(view->musicTimeLabel);
  view->musicTimeProgress = std::make_shared<CustomProgressBar>(Rect(right + 30, 6, 24, 8));
  bar->addSubview(view->musicTimeProgress);
  view->volumeIconButton = iconButton(Rect(right + 56, 0, 20, h), "soundIcon.png", "Volume");
  bar->addSubview(view->volumeIconButton);
  auto close = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(width - 22, 0, 20, h));
  close->setTitle("<");
  close->accessibilityLabel = "Collapse";
  bar->addSubview(close);
  // These keep their distance from the right edge, so a wider bar gives the extra width to the
  // title and the background.
  for (auto& v : std::initializer_list<std::shared_ptr<platform::View>>{view->musicTimeLabel, view->musicTimeProgress,
                                                                          view->volumeIconButton, close})
    v->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;

  // The volume track's usable height is 50 points from 6 points down.
  view->volumeBarView = std::make_shared<platform::View>(Rect(right + 52, -72, 28, 72));
  view->volumeBarView->backgroundColor = platform::Color::white(0.15, 0.9);
  view->volumeBarView->layer.cornerRadius = 5;
  view->volumeBarView->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  // The 6 and the 50 return as plain numbers in touchesMovedInVolumeBar and updateVolumeBar, so
  // the three places have to change together.
  view->volumeBack = std::make_shared<platform::ImageView>(Rect(11, 6, 6, 50));
  view->volumeBack->image = resourceImage("player_vol_back.png");
  // The level as it stands at full volume: 10 + 46 = 56, the lower end of the track.
  view->volumeBlue = std::make_shared<platform::ImageView>(Rect(11, 10, 6, 46));
  view->volumeBlue->image = resourceImage("player_vol_blue.png");
  view->adjustButton = iconButton(Rect(7, 6, 14, 14), "player_knob.png", "Volume knob");
  for (auto& v : std::initializer_list<std::shared_ptr<platform::View>>{view->volumeBack, view->volumeBlue,
                                                                          view->adjustButton})
    view->volumeBarView->addSubview(v);
  bar->addSubview(view->volumeBarView);

  auto* player = dynamic_cast<LittleMediaPlayer*>(&owner);
  if (!player) return view;
  // viewDidLoad works on playerView and btnClose, so both are set while the layout is being built.
  player->playerView = view;
  player->btnClose = close;
  // The player owns the view and the view its buttons, so a strong pointer inside an action would
  // keep the player alive for good.
  std::weak_ptr<LittleMediaPlayer> weak = player->sharedAs<LittleMediaPlayer>();
  auto wire = [&weak](const std::shared_ptr<platform::Button>& b, void (LittleMediaPlayer::*action)()) {
    b->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  wire(view->playButton, &LittleMediaPlayer::play);
  wire(view->pauseButton, &LittleMediaPlayer::pause);
  wire(view->backwordButton, &LittleMediaPlayer::prev);
  wire(view->forwardButton, &LittleMediaPlayer::next);
  wire(close, &LittleMediaPlayer::close);
  wire(view->volumeIconButton, &LittleMediaPlayer::clickVolumeButton);
  // A finger moving over the open volume pop-up (on the knob or the track)
  // sets the volume where it is.
  std::weak_ptr<platform::View> volumeBar = view->volumeBarView;
  view->volumeBarView->addGestureRecognizer(
      std::make_shared<platform::PanGestureRecognizer>([weak, volumeBar](platform::GestureRecognizer& pan) {
        auto self = weak.lock();
        auto bar = volumeBar.lock();
        if (self && bar) self->touchesMovedInVolumeBar(pan.locationInView(bar.get()));
      }));
  return view;
}

}  // namespace

PlaybackFailure PlaybackFailure::unplayable() {
  return {localizedString("Item cannot be played"),
          localizedString("The assets tracks were loaded, but could not be made playable."), kMiniPlayerErrorDomain, 0};
}

// --- the shared instance

std::shared_ptr<LittleMediaPlayer>& LittleMediaPlayer::slot() {
  static std::shared_ptr<LittleMediaPlayer> instance;
  return instance;
}

// The interface names lead to functions that build the bar at a starting width. The frame set
// later gives the real width, and the autoresizing masks carry the parts along.
void LittleMediaPlayer::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(kInterfaceFile, [](platform::Responder& owner) { return buildBar(owner, 320); });
  layouts.add(kTabletInterfaceFile, [](platform::Responder& owner) { return buildBar(owner, 768); });
}

std::string LittleMediaPlayer::musicListAddress(long long tabId) {
  return ContentRequest::feedURL(
      "music_list", ContentRequest::standardArgs(tabId, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg));
}

// The first call makes the player. A later call with an address sets the frame and asks for the
// list again but leaves hidenCloseBtn as it was; without an address it returns the player
// unchanged and ignores the frame.
std::shared_ptr<LittleMediaPlayer> LittleMediaPlayer::sharedInstanceWithURL(const std::optional<std::string>& url,
                                                                            platform::Rect frame,
                                                                            bool hidenCloseView) {
  std::lock_guard lock(classMutex());
  auto& instance = slot();
  if (!instance) {
    if (!platform::LayoutRegistry::shared().contains(kInterfaceFile)) registerInterfaceFiles();
    instance = std::make_shared<LittleMediaPlayer>(platform::Screen::main().isPad() ? kTabletInterfaceFile
                                                                                    : kInterfaceFile);
    if (url) instance->startLoading(*url);
    instance->viewFrame = frame;
    instance->hidenCloseBtn = hidenCloseView;
  } else if (url) {
    instance->viewFrame = frame;
    instance->startLoading(*url);
  }
  return instance;
}

std::shared_ptr<LittleMediaPlayer> LittleMediaPlayer::sharedInstance() {
  std::lock_guard lock(classMutex());
  return slot();
}

void LittleMediaPlayer::destroySharedInstance() {
  // Declared outside the locked block, so the player is released after the lock has ended and its
  // destructor does not run while classMutex is held by this call.
  std::shared_ptr<LittleMediaPlayer> gone;
  {
    std::lock_guard lock(classMutex());
    gone = std::move(slot());
    slot().reset();
  }
}

// Playback and observers are let go first, then the bar leaves its superview, then the slot is
// emptied; the local pointer keeps the player alive throughout. The isViewLoaded test avoids
// building a view only to remove it.
void LittleMediaPlayer::tearDownSharedInstance() {
  auto player = sharedInstance();
  if (!player) return;
  player->releaseSharedInstance();
  if (player->isViewLoaded()) player->view()->removeFromSuperview();
  destroySharedInstance();
}

LittleMediaPlayer::LittleMediaPlayer(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

// Cleans up whatever releaseSharedInstance has not: after a release the tokens are null, so the
// streamer is not destroyed a second time.
LittleMediaPlayer::~LittleMediaPlayer() {
  if (pendingAsset_) pendingAsset_->cancelLoading();
  if (moviePlayer_) moviePlayer_->stop();
  if (timeObserver_)
    if (auto p = timeObserverPlayer_.lock()) p->removeTimeObserver(*timeObserver_);
  // Not released before it went: the shared player it started stops with it.
  if (itemEndToken_ || playerTokens_) MediaPlayerStreamer::destroyStreamer();
}

void LittleMediaPlayer::startLoading(const std::string& url) {
  feedURL = url;
  // A list on its way is not cut short by a second request.
  if (feedLoad.isLoading()) return;
  // The load is this player's member and ends with it: no call reaches a gone player.
  feedLoad.fromNetwork({url, 0, {}, std::nullopt}, [this](const FeedResult& result) {
    // A failed or empty reply leaves no list.
    if (!result.ok() || !result.reply->is_array()) return;
    // Elements that are not objects are dropped, so the rows passed on can be read by key.
    std::vector<platform::Value> rows;
    for (const auto& element : *result.reply)
      if (element.is_object()) rows.push_back(element);
    playListArrived(rows);
  });
}

// --- screen

void LittleMediaPlayer::loadView() {
  // The interface file's bar is the whole view: no list table.
  ViewController::loadView();
}

void LittleMediaPlayer::viewDidLoad() {
  ViewController::viewDidLoad();
  if (playerView) {
    if (playerView->volumeBarView) playerView->volumeBarView->hidden = true;
    if (playerView->backgroundImageView) playerView->backgroundImageView->layer.cornerRadius = 5.0;
  }
  updateVolumeBar();
  // Loading the view empties the list, so playListArrived has to call view() before it stores the
  // tracks.
  playList = platform::Value::array();
  currentMusicIndex_ = 0;
  // The flag is looked at here, as the view loads, so it has to be set before view() is first
  // called.
  if (btnClose && hidenCloseBtn) btnClose->hidden = true;
  // A colour that came before the view existed was only remembered by setTintColor; now there are
  // parts to paint.
  if (tintColor_) setTintColor(*tintColor_);
  updatePlayPauseButtons();
}

void LittleMediaPlayer::viewDidUnload() {
  // The periodic callback writes to the bar's label and progress, so it ends when the view goes.
  removeTimeObserver();
  ViewController::viewDidUnload();
}

bool LittleMediaPlayer::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return platform::Screen::main().isPad() && platform::Device::isPortrait(orientation);
}

// --- the play list

void LittleMediaPlayer::playListArrived(const std::vector<platform::Value>& rows) {
  if (rows.empty()) return;
  const platform::Value* tint = platform::find(rows[0], "tint");
  // The first row must have the key, or there is no bar and no playback. Its value may be empty,
  // in which case the colours stay as they are.
  if (!tint) return;
  // This flag lets the home place the bar and lets showMusicPlayer show or hide it.
  platform::UserDefaults::standard().setBool(kMusicOnFrontKey, true);

  auto bar = view();
  bar->setFrame(viewFrame);
  auto window = appDelegate() ? appDelegate()->window() : nullptr;
  if (!window) window = platform::Window::keyWindow();
  auto orientation = platform::Device::orientation();
  if (platform::Screen::main().isPad() && platform::Device::isPortrait(orientation)) {
    // Held either way up, the screens stay upright on this platform, so the
    // bar does too, just above the tab bar: turned by half a circle it lay
    // upside down over the status bar.
    platform::Rect frame = bar->frame();
    double windowHeight = window ? window->frame().height() : platform::Screen::main().bounds().height();
    // A window 1024 high, an offset of 45 and a bar 20 high give y = 959, the same place
    // placeMiniPlayerBar finds from a home 1004 high.
    frame = platform::Rect(frame.x(), windowHeight - yPositionOfMusicBar - kBarHeight, frame.width(), frame.height());
    bar->transform = platform::AffineTransform::identity();
    bar->setFrame(frame);
  }
  // In from the window's right edge.
  platform::Rect target = bar->frame();
  double windowWidth = window ? window->frame().width() : platform::Screen::main().bounds().width();
  // Moved past the edge before it joins the window, so it does not appear at its target before the
  // slide begins.
  bar->setFrame(platform::Rect(windowWidth, target.y(), target.width(), target.height()));
  bar->tag = kBarTag;
  if (window) window->addSubview(bar);
  platform::View::animate(0.4, [bar, target] { bar->setFrame(target); });

  std::string hex = platform::stringValue(*tint);
  if (!hex.empty()) setTintColor(Commons::colorWithHexString(hex));

  platform::Value list = platform::Value::array();
  for (const auto& row : rows) list.push_back(row);
  const platform::SharedValue tracks(std::move(list));
  if (auto shell = appDelegate()) {
    // The home's remote-control handler steps through the shell's list, and false here sends it to
    // the music branch instead of the podcast one.
    shell->podcastMusicPlayerList = false;
    shell->masterDataOfMusic = tracks;
  }
  setPlayList(tracks);
  playMusicQueue();
}

void LittleMediaPlayer::placeForRotation(platform::InterfaceOrientation orientation, bool containerOpen,
                                         double rootHeight) {
  // Calling view() would build the bar, so a player whose view is not loaded is left alone.
  if (!isViewLoaded()) return;
  auto bar = view();
  platform::Rect f = bar->frame();
  // Upside down is placed as upright: the screens do not turn over here,
  // and a bar turned alone lay upside down over the status bar.
  if (orientation == platform::InterfaceOrientation::Portrait ||
      orientation == platform::InterfaceOrientation::PortraitUpsideDown) {
    bar->transform = platform::AffineTransform::identity();
    double windowHeight = bar->window() ? bar->window()->frame().height() : platform::Screen::main().bounds().height();
    // With a container open the bar takes the window's last 20 points. Otherwise it stands the
    // offset above the root's bottom edge, for example 1004 - 45 = 959. Landscape does not come
    // this far and keeps the frame as it was.
    bar->setFrame(platform::Rect(f.x(), containerOpen ? windowHeight - kBarHeight : rootHeight - yPositionOfMusicBar,
                                 f.width(), f.height()));
  }
}

void LittleMediaPlayer::setPlayList(platform::SharedValue tracks) {
  // A value that is not an array is replaced by an empty one, and the index goes back to 0 so that
  // it cannot point past the end of a shorter list.
  playList = tracks.is_array() ? std::move(tracks) : platform::SharedValue();
  currentMusicIndex_ = 0;
}

void LittleMediaPlayer::showMusicPlayer(bool visible) {
  // Tested before view() is called, which would otherwise build the bar just to hide it.
  if (!platform::UserDefaults::standard().boolForKey(kMusicOnFrontKey)) return;
  view()->hidden = !visible;
}

// --- tracks

void LittleMediaPlayer::playMusicInQueue(int index) {
  // As unsigned, -1 becomes a huge number, so this one test turns away negative indexes, those
  // past the end and any index into an empty list.
  if (static_cast<unsigned>(index) >= playList.size()) return;
  currentMusicIndex_ = index;
  // The home's Next and Previous count from the shell's index, so it has to follow each track
  // chosen here.
  if (auto shell = appDelegate()) shell->selectedIndexOfMusic = index;
  const platform::Value track = playList[static_cast<std::size_t>(index)];
  const platform::Value* address = platform::find(track, "previewUrl");
  std::string url = address ? platform::stringValue(*address) : "";
  // ".mp4" anywhere in the address makes the track a film, so a query after the file name does no
  // harm. A film leaves the music title alone and posts no track change.
  if (address && url.find(".mp4") != std::string::npos) {
    showPlayButton(false);
    playMovie(url);
    return;
  }
  if (playerView && playerView->musicTitleLabel)
    playerView->musicTitleLabel->text =
        platform::stringValue(track, "title") + ", " + platform::stringValue(track, "album");
  if (address) loadMusicWithURL(url);
  // Sent once the track is chosen: its load may still be running or may fail later, and a track
  // without an address is announced too.
  platform::NotificationCenter::defaultCenter().post(kMusicTrackChangeNotification, this);
}

void LittleMediaPlayer::nextMusicInQueue() {
  if (playList.empty()) return;
  int count = static_cast<int>(playList.size());
  // Wraps round at the end: with three tracks, (2 + 1) % 3 = 0.
  currentMusicIndex_ = (currentMusicIndex_ + 1) % count;
  playMusicInQueue(currentMusicIndex_);
}

void LittleMediaPlayer::prevMusicInQueue() {
  if (playList.empty()) return;
  int count = static_cast<int>(playList.size());
  // The count is added first because % on a negative number gives a negative result. From track 0
  // of three, (0 + 3 - 1) % 3 = 2, the last track; the home's Previous button stays on the first
  // track instead.
  currentMusicIndex_ = (currentMusicIndex_ + count - 1) % count;
  playMusicInQueue(currentMusicIndex_);
}

namespace {
// Empty until setMovieScreenMaker fills it, and while it is empty playMovie puts a bare movie view
// into a host view.
LittleMediaPlayer::MovieScreenMaker& movieScreenMaker() {
  static LittleMediaPlayer::MovieScreenMaker maker;
  return maker;
}
}  // namespace

void LittleMediaPlayer::setMovieScreenMaker(MovieScreenMaker maker) { movieScreenMaker() = std::move(maker); }

void LittleMediaPlayer::playMovie(const std::string& address) {
  // moviePlayer_ and movieToken_ hold one film at a time, so the earlier film's view and observers
  // go before a new one is made.
  if (moviePlayer_) movieExitedFullscreen();
  auto shell = appDelegate();
  auto root = shell ? std::dynamic_pointer_cast<platform::ViewController>(shell->rootViewController()) : nullptr;
  if (movieScreenMaker()) {
    // A bare movie view has no Done and stays when the film fails: the
    // film's own screen can always be left.
    auto window = platform::Window::keyWindow();
    auto presenter = root ? root : window ? window->rootViewController() : nullptr;
    // With no presenter, or a maker that returns null, the film falls through to the movie view
    // below.
    if (auto screen = presenter ? movieScreenMaker()(address) : nullptr) {
      ContainerModalRouting::present(*presenter, screen);
      return;
    }
  }
  auto movie = platform::MoviePlayer::create(address);
  moviePlayer_ = movie;
  // In the grid layout the master screen holds the film; the tab-bar layout
  // has no master, so the root screen does.
  std::shared_ptr<platform::View> host;
  if (shell) {
    if (auto master = shell->gridMasterViewController()) host = master->view();
    if (!host && root) host = root->view();
    if (!host) host = shell->window();
  }
  // The last resort when the shell offers no view. If there is no key window either, the film is
  // still made and started, only without being added to a view.
  if (!host) host = platform::Window::keyWindow();
  auto movieView = movie->view();
  if (host) {
    movieView->setFrame(host->bounds());
    host->addSubview(movieView);
  }
  // Both registrations below share this token and end together. Naming the movie as sender keeps
  // another film's notifications from taking this one away.
  movieToken_ = std::make_shared<int>(0);
  std::weak_ptr<LittleMediaPlayer> weak = sharedAs<LittleMediaPlayer>();
  platform::NotificationCenter::defaultCenter().addObserver(
      movieToken_, platform::kMoviePlayerDidExitFullscreenNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->movieExitedFullscreen();
      },
      movie.get());
  // The end of the film, or its failure, takes it away too.
  platform::NotificationCenter::defaultCenter().addObserver(
      movieToken_, platform::kMoviePlayerPlaybackDidFinishNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->movieExitedFullscreen();
      },
      movie.get());
  // Started only after the observers are in place, so a film that fails at once is still taken
  // down.
  movie->setFullscreen(true, true);
  movie->prepareToPlay();
  movie->play();
}

void LittleMediaPlayer::movieExitedFullscreen() {
  // The token and moviePlayer_ are cleared before stop(), so if stopping posts the finish
  // notification, a second call finds nothing left to do.
  movieToken_.reset();
  if (!moviePlayer_) return;
  auto movie = std::move(moviePlayer_);
  moviePlayer_.reset();
  movie->view()->removeFromSuperview();
  movie->stop();
}

// --- the stream

std::shared_ptr<platform::AudioPlayer> LittleMediaPlayer::player() const {
  return MediaPlayerStreamer::sharedInstance()->player();
}

void LittleMediaPlayer::loadMusicWithURL(const std::string& address) {
  // Escaped as UTF-8 (legal characters and escapes kept), so titles in any
  // language still make an address.
  std::string escaped = platform::encodeIllegalCharacters(address);
  auto parsed = platform::Url::parse(escaped);
  if (!parsed || parsed->scheme.empty()) return;
  auto asset = platform::MediaAsset::create(escaped);
  pendingAsset_ = asset;
  std::weak_ptr<LittleMediaPlayer> weak = sharedAs<LittleMediaPlayer>();
  // The player holds the loading track; the completion only looks it up, so
  // a player that goes (or a newer track) lets the load end with it.
  std::weak_ptr<platform::MediaAsset> loading = asset;
  asset->loadValuesAsynchronously([weak, loading] {
    auto self = weak.lock();
    auto asset = loading.lock();
    if (self && asset) self->assetLoaded(asset);
  });
}

void LittleMediaPlayer::assetLoaded(const std::shared_ptr<platform::MediaAsset>& asset) {
  // A track started since then wins.
  if (asset != pendingAsset_) return;
  pendingAsset_.reset();
  if (asset->status() == platform::MediaAsset::Status::Failed) {
    reportFailure(PlaybackFailure::from(asset->error().value_or(platform::Error{})));
    return;
  }
  if (!asset->isPlayable()) {
    reportFailure(PlaybackFailure::unplayable());
    return;
  }
  // Does nothing for the very first track, when there is no player yet; the observer is then added
  // by itemStatusChanged once the item is ready.
  addTimeObserver();
  setPlayPauseButtonsEnabled(true);

  auto streamer = MediaPlayerStreamer::sharedInstance();
  // The old item's registrations end before the new item is set, since its end would otherwise
  // still call playerItemDidReachEnd and skip a track. An item set by the home's music bar is not
  // observed here, and stopObservingItemStatus ignores it.
  if (streamer->playerItem()) {
    stopObservingItemStatus(streamer->playerItem().get());
    itemEndToken_.reset();
  }
  auto item = platform::PlayerItem::create(asset);
  streamer->setPlayerItem(item);
  streamer->addObserver(sharedAs<PlayerItemStatusObserver>());
  std::weak_ptr<LittleMediaPlayer> weak = sharedAs<LittleMediaPlayer>();
  auto& center = platform::NotificationCenter::defaultCenter();
  itemStatusToken_ = std::make_shared<int>(0);
  observedItem_ = item.get();
  center.addObserver(
      itemStatusToken_, platform::kPlayerItemStatusDidChangeNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->itemStatusChanged();
      },
      item.get());
  // The end and the metadata registrations share this token. The status has one of its own because
  // stopObservingItemStatus must be able to end it alone.
  itemEndToken_ = std::make_shared<int>(0);
  center.addObserver(
      itemEndToken_, platform::kPlayerItemDidPlayToEndTimeNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->playerItemDidReachEnd();
      },
      item.get());
  center.addObserver(
      itemEndToken_, platform::kPlayerItemTimedMetadataDidChangeNotification,
      [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->timedMetadataChanged(static_cast<const platform::PlayerItem*>(n.sender));
      },
      item.get());
  // Set when the previous track ended; a new item begins at its start, so the next play() has no
  // need to rewind.
  seekToZeroBeforePlay = false;
  // For an item that is not ready yet, this takes off the time observer and disables the buttons
  // enabled above; the ready status turns both on again.
  itemStatusChanged();  // the initial value

  // The player is made once and kept, so observePlayer runs only for a player created here; later
  // tracks just replace its item.
  if (!streamer->player()) {
    auto player = platform::AudioPlayer::create(item);
    streamer->setPlayer(player);
    observePlayer(player);
  }
  if (streamer->player()->currentItem() != item) {
    streamer->player()->replaceCurrentItemWithPlayerItem(item);
    updatePlayPauseButtons();
  }
  // Set back by hand, because updateTimeDisplay leaves the bar alone until the new item has a
  // usable duration.
  if (playerView && playerView->musicTimeProgress) playerView->musicTimeProgress->setProgress(0);
}

// These registrations follow the player, not an item, so they outlast a change of track and end
// with playerTokens_. The two calls at the end take in the state the player already has.
void LittleMediaPlayer::observePlayer(const std::shared_ptr<platform::AudioPlayer>& player) {
  playerTokens_ = std::make_shared<int>(0);
  std::weak_ptr<LittleMediaPlayer> weak = sharedAs<LittleMediaPlayer>();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(
      playerTokens_, platform::kAudioPlayerCurrentItemDidChangeNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->playerCurrentItemChanged();
      },
      player.get());
  center.addObserver(
      playerTokens_, platform::kAudioPlayerRateDidChangeNotification,
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->playerRateChanged();
      },
      player.get());
  playerCurrentItemChanged();
  playerRateChanged();
}

void LittleMediaPlayer::stopObservingItemStatus(const platform::PlayerItem* item) {
  // Null stands for whichever item is observed. observedItem_ is used only for comparison and is
  // not followed, so it does not keep the item alive.
  if (item && item != observedItem_) return;
  itemStatusToken_.reset();
  observedItem_ = nullptr;
}

void LittleMediaPlayer::itemStatusChanged() {
  updatePlayPauseButtons();
  auto item = MediaPlayerStreamer::sharedInstance()->playerItem();
  // The buttons are refreshed in any case, but only the item registered here may start playback or
  // raise an alert; the streamer can also hold an item from the home's music bar.
  if (!item || item.get() != observedItem_) return;
  switch (item->status()) {
    case platform::PlayerItem::Status::Failed:
      reportFailure(PlaybackFailure::from(item->error().value_or(platform::Error{})));
      break;
    case platform::PlayerItem::Status::ReadyToPlay:
      if (playerView && playerView->musicTimeProgress) playerView->musicTimeProgress->hidden = false;
      setPlayPauseButtonsEnabled(true);
      addTimeObserver();
      if (auto p = player()) p->play();
      break;
    case platform::PlayerItem::Status::Unknown:
      removeTimeObserver();
      updateTimeDisplay();
      setPlayPauseButtonsEnabled(false);
      break;
  }
}

void LittleMediaPlayer::timedMetadataChanged(const platform::PlayerItem* item) {
  auto p = player();
  // Metadata from an item the player has already left must not lock the buttons of the present
  // one.
  if (!item || !p || p->currentItem().get() != item) return;
  for (const auto& entry : item->timedMetadata()) {
    if (entry.key != platform::kMetadataID3GeneralEncapsulatedObject) continue;
    // A stream with a link of its own (an advertisement) cannot be paused.
    auto url = entry.value.find("url");
    // A link disables the buttons and an empty "url" enables them again, so the stream itself
    // marks where the advertisement ends. An entry without that key changes nothing.
    if (url != entry.value.end()) setPlayPauseButtonsEnabled(url->second.empty());
  }
}

void LittleMediaPlayer::playerCurrentItemChanged() {
  auto p = player();
  if (!p || !p->currentItem()) setPlayPauseButtonsEnabled(false);
  else updatePlayPauseButtons();
}

void LittleMediaPlayer::playerItemDidReachEnd() {
  showPlayButton(true);
  // If the next track cannot be loaded, the finished one stays in the player, and play() must
  // rewind it before it can be heard again.
  seekToZeroBeforePlay = true;
  nextMusicInQueue();
}

// --- time display

void LittleMediaPlayer::addTimeObserver() {
  auto p = player();
  if (!p || !p->currentItem()) return;
  auto duration = p->currentItem()->duration();
  // No observer until the item is ready.
  if (!duration) return;
  // Taken off only when a new one is sure to follow, so the early returns keep the old observer
  // and a repeated call does not leave two.
  removeTimeObserver();
  // As often as the bar moves a pixel (half a point at 2x), but no more
  // than a few times a second, and each second at least for the time's text.
  double interval = kLongestTimeStep;
  double width = playerView && playerView->musicTimeProgress ? playerView->musicTimeProgress->bounds().width() : 0;
  // Half the duration divided by the width: 180 seconds on a bar 24 points wide give 0.5 * 180 /
  // 24 = 3.75 seconds, before the limits below are applied. An endless stream or a bar without
  // width keeps the longest step, which also avoids a division by zero.
  if (std::isfinite(*duration) && width > 0) interval = 0.5 * *duration / width;
  interval = std::clamp(interval, kShortestTimeStep, kLongestTimeStep);
  std::weak_ptr<LittleMediaPlayer> weak = sharedAs<LittleMediaPlayer>();
  timeObserver_ = p->addPeriodicTimeObserver(platform::Duration(interval), [weak](double) {
    if (auto self = weak.lock()) self->updateTimeDisplay();
  });
  // An observer has to be removed from the player that issued it, and by then the streamer may
  // hold another or none. The pointer is weak so that it does not keep an old player alive.
  timeObserverPlayer_ = p;
}

void LittleMediaPlayer::removeTimeObserver() {
  if (!timeObserver_) return;
  if (auto p = timeObserverPlayer_.lock()) p->removeTimeObserver(*timeObserver_);
  timeObserver_.reset();
  timeObserverPlayer_.reset();
}

void LittleMediaPlayer::updateTimeDisplay() {
  auto p = player();
  if (!p || !p->currentItem()) return;
  auto duration = p->currentItem()->duration();
  // With an unknown, infinite or zero duration, the text and the bar keep their last values and
  // the division below is not reached.
  if (!duration || !std::isfinite(*duration) || *duration <= 0) return;
  double current = p->currentTime();
  int whole = static_cast<int>(std::floor(current));
  char text[32];
  // Minutes are not carried into hours: 75.9 seconds show as "1:15" and 3725 seconds as "62:05".
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  if (!playerView) return;
  // The observer can fire several times within one second, so the label is written only when its
  // text differs.
  if (playerView->musicTimeLabel && playerView->musicTimeLabel->text != text) playerView->musicTimeLabel->text = text;
  if (playerView->musicTimeProgress) playerView->musicTimeProgress->setProgress(static_cast<float>(current / *duration));
}

// --- buttons

void LittleMediaPlayer::showPlayButton(bool showPlay) {
  if (!playerView) return;
  if (playerView->playButton) playerView->playButton->hidden = !showPlay;
  if (playerView->pauseButton) playerView->pauseButton->hidden = showPlay;
}

void LittleMediaPlayer::updatePlayPauseButtons() {
  auto streamer = MediaPlayerStreamer::sharedInstance();
  auto p = streamer->player();
  // The player's rate decides, not the last button pressed, so a pause from the remote control
  // shows here too. No player counts as paused.
  showPlayButton(!(p && p->rate() != 0));
}

void LittleMediaPlayer::setPlayPauseButtonsEnabled(bool enabled) {
  if (!playerView) return;
  if (playerView->playButton) playerView->playButton->enabled = enabled;
  if (playerView->pauseButton) playerView->pauseButton->enabled = enabled;
}

// Neither the list nor the index moves on, so the failed track stays selected. Only play and pause
// are disabled, and the arrows can still leave the track.
void LittleMediaPlayer::reportFailure(const PlaybackFailure& failure) {
  removeTimeObserver();
  updateTimeDisplay();
  setPlayPauseButtonsEnabled(false);
  auto alert = std::make_shared<platform::AlertView>(failure.description, failure.failureReason, nullptr, "OK");
  alert->show();
}

// --- actions

void LittleMediaPlayer::play() {
  auto p = player();
  if (p) {
    if (seekToZeroBeforePlay) {
      seekToZeroBeforePlay = false;
      p->seekToTime(0);
    }
    p->play();
  }
  showPlayButton(false);
}

void LittleMediaPlayer::pause() {
  if (auto p = player()) p->pause();
  showPlayButton(true);
}

void LittleMediaPlayer::prev() {
  // The old track would otherwise be heard until the new one has loaded. Playback starts again in
  // itemStatusChanged when the new item is ready.
  pause();
  prevMusicInQueue();
}

void LittleMediaPlayer::next() {
  pause();
  nextMusicInQueue();
}

void LittleMediaPlayer::close() {
  if (auto shell = appDelegate(); shell && shell->premiumDesignEnabled) return;
  auto bar = view();
  platform::Rect f = bar->frame();
  // Each press switches sides: a bar 320 wide at x = 0 goes to 30 - 320 = -290, which leaves its
  // last 30 points in sight with the collapse button among them. A bar at a negative x comes back
  // to 0.
  double x = f.x() < 0 ? 0 : 30 - f.width();
  platform::View::animate(0.5, [bar, f, x] {
    bar->setFrame(platform::Rect(x, f.y(), f.width(), f.height()));
    bar->alpha = x < 0 ? 0.5 : 1.0;
  });
}

void LittleMediaPlayer::clickVolumeButton() {
  if (playerView && playerView->volumeBarView) playerView->volumeBarView->hidden = !playerView->volumeBarView->hidden;
  // The volume may have changed elsewhere while the pop-up was closed, so the knob is placed anew
  // at each press.
  updateVolumeBar();
}

void LittleMediaPlayer::touchesMovedInVolumeBar(platform::Point point) {
  // The point is in the pop-up's own coordinates, and d is the distance below the track's top,
  // from 0 for the loudest to 50 for silence. y = 31 gives d = 25 and a volume of 0.5; y = 3 gives
  // 1 and y = 60 gives 0.
  double d = point.y < 6 ? 0 : point.y > 56 ? 50 : std::trunc(point.y - 6);
  platform::AudioSession::shared().setMusicVolume(1 - d / 50);
  updateVolumeBar();
}

void LittleMediaPlayer::updateVolumeBar() {
  if (!playerView || !playerView->adjustButton || !playerView->volumeBlue || !playerView->volumeBack) return;
  double v = platform::AudioSession::shared().musicVolume();
  auto& knob = playerView->adjustButton;
  platform::Rect k = knob->frame();
  // The reverse of touchesMovedInVolumeBar: volume 1 puts the knob's top at 6, 0.5 at 31 and 0 at
  // 56.
  knob->setFrame(platform::Rect(k.x(), (1 - v) * 50 + 6, k.width(), k.height()));
  platform::Rect track = playerView->volumeBack->frame();
  platform::Rect level = playerView->volumeBlue->frame();
  // The level begins 4 points below the knob's top and ends with the track: at volume 0.5 it
  // starts at 35 and is 56 - 35 = 21 high.
  double y = knob->frame().y() + 4;
  playerView->volumeBlue->setFrame(platform::Rect(level.x(), y, level.width(), track.y() + track.height() - y));
}

void LittleMediaPlayer::setTintColor(const platform::Color& colour) {
  tintColor_ = colour;
  if (!isViewLoaded() || !playerView) return;
  if (playerView->backgroundImageView) playerView->backgroundImageView->backgroundColor = colour;
  // The colour passed in paints only the background; the icons, the title and the volume level
  // take the stored button colour.
  platform::Color buttonColour = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  auto tinted = [&buttonColour](const char* name) {
    // The picture is read from its resource each time, so a new colour is not laid over an already
    // tinted one.
    return Commons::imageWithOverlayColor(buttonColour, resourceImage(name));
  };
  if (playerView->playButton) playerView->playButton->setImage(tinted("playIcon.png"));
  if (playerView->pauseButton) playerView->pauseButton->setImage(tinted("pauseIcon.png"));
  if (playerView->volumeIconButton) playerView->volumeIconButton->setImage(tinted("soundIcon.png"));
  if (playerView->backwordButton) playerView->backwordButton->setImage(tinted("backwardIcon.png"));
  if (playerView->forwardButton) playerView->forwardButton->setImage(tinted("forwardIcon.png"));
  if (playerView->musicTitleLabel) playerView->musicTitleLabel->textColor = buttonColour;
  if (playerView->volumeBlue) playerView->volumeBlue->image = tinted("player_vol_blue.png");
}

// --- teardown

void LittleMediaPlayer::releaseSharedInstance() {
  // pause() and removeTimeObserver come first because both need the audio player, which is reached
  // through the streamer destroyed at the end.
  pause();
  removeTimeObserver();
  // With both tokens gone, the end of the item or a change in the player no longer calls back into
  // this object during the rest of the teardown.
  itemEndToken_.reset();
  playerTokens_.reset();
  // A track still loading holds itself until it reports: stop it here.
  if (pendingAsset_) pendingAsset_->cancelLoading();
  pendingAsset_.reset();
  // The observer was registered with this streamer, so it is taken off before the streamer itself
  // goes.
  MediaPlayerStreamer::sharedInstance()->removeObserver();
  MediaPlayerStreamer::destroyStreamer();
}

}  // namespace zv
