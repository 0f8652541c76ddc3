// Plays one video address full screen with the platform's movie player,
// a spinner until the video can play, and closes itself when the user taps
// Done or the video ends; a video that can't be played closes it too, and
// an alert says so. The mini player's bar hides meanwhile. Given no
// address (a tab descriptor sets none), it shows nothing to play and Done
// still closes it.
#pragma once
#include <memory>
#include <string>

#include "platform/services/media/MoviePlayer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class PodcastVideoPlayerViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(PodcastVideoPlayerViewController, ViewController)
  static constexpr const char* kInterfaceFile = "PodcastVideoPlayerViewController";

  PodcastVideoPlayerViewController();
  ~PodcastVideoPlayerViewController() override;
  static void registerInterfaceFiles();

  // Set before the view loads.
  std::string urlToLoad;
  std::shared_ptr<platform::MoviePlayer> video;
  std::shared_ptr<platform::ActivityIndicatorView> movieActivityIndicatorView;

  void viewDidLoad() override;
  void playMovieAtURL(const std::string& url);
  void moviePlayerLoadStateDidChange(const platform::MoviePlayer* player);
  // failed: the player could not play the video.
  void moviePlayBackDidFinish(const platform::MoviePlayer* player, bool failed = false);
  // Done, or the end of the video.
  void unLoadWebView();
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

 private:
  static void showMiniPlayer(bool visible);
  std::shared_ptr<int> loadStateWatch_, finishWatch_;
};

}  // namespace zv
