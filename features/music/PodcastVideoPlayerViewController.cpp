/*
 * Plays one movie from urlToLoad on a black screen and hides the mini player's bar meanwhile.
 * viewDidLoad starts the movie, so the address has to be set before the view loads. Two
 * notifications drive the rest: the first playable load state removes the spinner, and the end of
 * playback closes the screen. The Done button and the end of playback both go through
 * unLoadWebView, which dismisses the screen and brings the bar back.
 */
#include "features/music/PodcastVideoPlayerViewController.h"

#include "framework/content/StringsBundle.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

using platform::Rect;

void PodcastVideoPlayerViewController::registerInterfaceFiles() {
  auto build = [](platform::Responder&, Rect frame) {
    auto view = std::make_shared<platform::View>(frame);
    view->backgroundColor = platform::Color::black();
    view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
    return view;
  };
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(kInterfaceFile, [build](platform::Responder& o) { return build(o, Rect(0, 0, 320, 460)); });
  layouts.add(std::string(kInterfaceFile) + "-iPad",
              [build](platform::Responder& o) { return build(o, Rect(0, 0, 768, 1004)); });
}

PodcastVideoPlayerViewController::PodcastVideoPlayerViewController() : ViewController(kInterfaceFile) {}

// Both watches are dropped before the movie is paused and stopped, so the handlers are no longer
// registered while it winds down.
PodcastVideoPlayerViewController::~PodcastVideoPlayerViewController() {
  loadStateWatch_.reset();
  finishWatch_.reset();
  if (video) {
    video->pause();
    video->stop();
  }
}

bool PodcastVideoPlayerViewController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

// Does nothing without a player, and asks isViewLoaded first so that hiding the bar does not cause
// its view to be built.
void PodcastVideoPlayerViewController::showMiniPlayer(bool visible) {
  if (auto player = LittleMediaPlayer::sharedInstance(); player && player->isViewLoaded())
    player->view()->hidden = !visible;
}

void PodcastVideoPlayerViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // Comes before the spinner is added, so that the spinner lies over the movie's view.
  if (!urlToLoad.empty()) playMovieAtURL(urlToLoad);
  movieActivityIndicatorView =
      std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  movieActivityIndicatorView->hidesWhenStopped = true;
  view()->addSubview(movieActivityIndicatorView);
  const Rect all = view()->bounds();
  movieActivityIndicatorView->setCenter(platform::Point{all.midX(), all.midY()});
  // Nothing to wait for without an address.
  if (video)
    movieActivityIndicatorView->startAnimating();
  else
    movieActivityIndicatorView.reset();
  std::weak_ptr<PodcastVideoPlayerViewController> weak = sharedAs<PodcastVideoPlayerViewController>();
  // The screen owns this button through its navigation item; a strong reference in the action
  // would make a cycle and keep the screen alive.
  auto done = std::make_shared<platform::BarButtonItem>("Done", platform::BarButtonItemStyle::Done, [weak] {
    if (auto self = weak.lock()) self->unLoadWebView();
  });
  navigationItem()->leftBarButtonItem = done;
}

void PodcastVideoPlayerViewController::playMovieAtURL(const std::string& url) {
  video = platform::MoviePlayer::create(url);
  std::weak_ptr<PodcastVideoPlayerViewController> weak = sharedAs<PodcastVideoPlayerViewController>();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Each notification has its own token because they end at different times: the load watch goes
  // once the movie is playable, while this one must last until playback finishes. Both are
  // registered before prepareToPlay or play, so an early notification is not missed, and both are
  // limited to this movie as the sender.
  finishWatch_ = std::make_shared<int>(0);
  center.addObserver(
      finishWatch_, platform::kMoviePlayerPlaybackDidFinishNotification,
      [weak](const platform::Notification& n) {
        const bool failed = platform::intValue(n.userInfo, platform::kMoviePlayerPlaybackDidFinishReasonUserInfoKey) ==
                            static_cast<int>(platform::MovieFinishReason::PlaybackError);
        if (auto self = weak.lock())
          self->moviePlayBackDidFinish(static_cast<const platform::MoviePlayer*>(n.sender), failed);
      },
      video.get());
  loadStateWatch_ = std::make_shared<int>(0);
  center.addObserver(
      loadStateWatch_, platform::kMoviePlayerLoadStateDidChangeNotification,
      [weak](const platform::Notification& n) {
        if (auto self = weak.lock())
          self->moviePlayerLoadStateDidChange(static_cast<const platform::MoviePlayer*>(n.sender));
      },
      video.get());
  // Just this branch puts the movie's view on the screen, which is why moviePlayBackDidFinish
  // makes the same check before removing it. A 320 by 460 frame gives the movie 320 by 480.
  if (video->supportsFullscreen()) {
    video->controlStyle = platform::MovieControlStyle::None;
    video->prepareToPlay();
    video->shouldAutoplay = true;
    view()->addSubview(video->view());
    video->setFullscreen(true, true);
    const Rect all = view()->frame();
    video->view()->setFrame(Rect(0, 0, all.width(), all.height() + 20));
  } else {
    video->play();
  }
  // Undone in unLoadWebView; another way of closing the screen would have to show the bar again
  // itself.
  showMiniPlayer(false);
}

void PodcastVideoPlayerViewController::moviePlayerLoadStateDidChange(const platform::MoviePlayer* player) {
  // Playable, whatever else the state says: a player that is ready to play
  // through at once reports both, and the spinner must not outlast it.
  if (!video || player != video.get() || !(video->loadState() & platform::kMovieLoadStatePlayable)) return;
  // One playable report is enough: dropping the token ends the watch, and later changes of state
  // no longer come here.
  loadStateWatch_.reset();
  if (movieActivityIndicatorView) movieActivityIndicatorView->stopAnimating();
  movieActivityIndicatorView.reset();
}

// Giving up the watch first means the end is handled once. The alert comes after the screen has
// been told to close, and just for a playback error; a movie that ran to its end closes without a
// message.
void PodcastVideoPlayerViewController::moviePlayBackDidFinish(const platform::MoviePlayer* player, bool failed) {
  finishWatch_.reset();
  if (video && player == video.get() && video->supportsFullscreen()) video->view()->removeFromSuperview();
  unLoadWebView();
  if (failed)
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("This video can't be played."),
                                          nullptr, localizedString("OK"))
        ->show();
}

// The shell is asked to dismiss first. Without a shell, or when its call returns true, the screen
// dismisses itself here. The status bar and the mini player's bar are restored in either case.
void PodcastVideoPlayerViewController::unLoadWebView() {
  platform::Application::shared().setStatusBarHidden(false);
  auto shell = appDelegate();
  if (!shell || shell->dismissModelViewInMasterContainer(true)) {
    // Presented inside its own navigation controller, that one is what goes.
    auto navigation = navigationController();
    if (navigation && navigation->presentingViewController())
      navigation->dismissModalViewController(true);
    else
      dismissModalViewController(true);
  }
  showMiniPlayer(true);
}

}  // namespace zv
