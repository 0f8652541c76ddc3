// Every test starts with no mini player and no shared music player.
#include "framework/media/LittleMediaPlayer.h"
#include "framework/media/MediaPlayerStreamer.h"
#include "testing/TestEnvironment.h"

namespace {
const bool appMiniPlayerResetRegistered = [] {
  zvtest::addPerTestReset([] {
    zv::LittleMediaPlayer::destroySharedInstance();
    zv::MediaPlayerStreamer::destroyStreamer();
  });
  return true;
}();
}  // namespace
