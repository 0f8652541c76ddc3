#include "features/music/MusicScreens.h"

#include "features/music/MusicDetailViewController.h"
#include "features/music/MusicViewController.h"
#include "features/music/PodcastVideoPlayerViewController.h"
#include "features/music/PodcastViewController.h"
#include "features/music/YoutubeViewController.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/services/system/Device.h"
#include "platform/ui/NavigationController.h"

namespace zv {

void MusicScreens::registerScreens() {
  using Tab = TabScreenRegistry::Tab;
  TabScreenRegistry::add<MusicViewController>([](MusicViewController& screen, const Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    // The podcasts give the app-wide player back to this tab's list.
    tab.root.musicControllerTabId = tab.tab_id();
  });
  TabScreenRegistry::add<PodcastViewController>(
      [](PodcastViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  TabScreenRegistry::add<YoutubeViewController>(
      [](YoutubeViewController& screen, const Tab& tab) { screen.tab_id = static_cast<int>(tab.tab_id()); });
  // A descriptor naming the video player sets nothing on it.
  TabScreenRegistry::add<PodcastVideoPlayerViewController>();
  // A podcast's video episode plays on the video player, whose bar holds Done.
  LittleMediaPlayer::setMovieScreenMaker([](const std::string& address) -> std::shared_ptr<platform::ViewController> {
    auto player = std::make_shared<PodcastVideoPlayerViewController>();
    // The film is sized from the screen's interface file: the tablet's on a tablet.
    if (platform::Device::isPad())
      player->layoutName = std::string(PodcastVideoPlayerViewController::kInterfaceFile) + "-iPad";
    player->urlToLoad = address;
    return std::make_shared<platform::NavigationController>(player);
  });
  MusicViewController::registerInterfaceFiles();
  PodcastViewController::registerInterfaceFiles();
  PodcastVideoPlayerViewController::registerInterfaceFiles();
  YoutubeViewController::registerInterfaceFiles();
  MusicDetailViewController::registerInterfaceFiles();
  // The track and video pages embed the fan wall, with its interface files.
  FanWallViewController::registerInterfaceFiles();
}

}  // namespace zv
