// The grid home's music side: where the home starts the mini player, puts
// its bar back when the home shows and moves it out of an opened screen's
// way. The bar itself is the framework's GridHomeMusicBar; the home hands it
// its view and the menu's measures each time, since the menu can be rebuilt.
#include "app/ZAHomeViewController.h"

#include "app/RootViewController.h"
#include "framework/media/GridHomeMusicBar.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

namespace {

std::shared_ptr<GridHomeMusicBar> musicBarFor(ZAHomeViewController& home, std::shared_ptr<GridHomeMusicBar>& bar) {
  if (!bar) bar = GridHomeMusicBar::create();
  bar->homeView = home.view();
  bar->yPositionOfMusicBar = home.yPositionOfMusicBar;
  bar->musicControllerTabId = home.musicControllerTabId;
  return bar;
}

}  // namespace

void ZAHomeViewController::startMusicBar() {
  auto bar = musicBarFor(*this, musicBar_);
  bar->startMiniPlayer(platform::UserDefaults::standard().objectForKey(kSettings));
  bar->becomeRemoteControlReceiver();
}

void ZAHomeViewController::placeMusicBar() {
  if (musicBar_) musicBarFor(*this, musicBar_)->placeMiniPlayerBar();
}

void ZAHomeViewController::adjustLittleMediaPlayerFrame() {
  if (!musicBar_) return;
  musicBarFor(*this, musicBar_)
      ->adjustLittleMediaPlayerFrame(containerMasterViewController && containerMasterViewController->isViewLoaded()
                                         ? containerMasterViewController->view()
                                         : nullptr);
}

}  // namespace zv
