/*
 * Plays items by advancing the run loop's clock and checks positions, notifications, timers and
 * failures. Media come from generated silent waves, declared lengths or a local HTTP server, so
 * the expected durations are known beforehand. One test sends an interruption to four kinds of
 * player at once, and the last reads a duration from MP4 bytes put together by hand.
 */
#include "platform/services/media/AudioPlayer.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/media/AudioFilePlayer.h"
#include "platform/services/media/AudioSession.h"
#include "platform/services/media/MoviePlayer.h"
#include "platform/services/media/StreamPlayer.h"
#include "platform/services/media/WavFile.h"
#include "platform/services/testing/LocalHttpServer.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

Data wavOfSeconds(double seconds) {
  // One channel at 8000 samples a second, so 4 seconds make 32000 zero samples.
  PcmBuffer pcm{8000, 1, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 8000), 0)};
  return WavFile::encode(pcm);
}

// Runs the loop until loading has succeeded or failed. A false result means that neither happened
// within the patience allowed.
bool waitForStatus(const std::shared_ptr<PlayerItem>& item) {
  return RunLoop::main().runUntil([&] { return item->status() != PlayerItem::Status::Unknown; }, zvtest::kPatience);
}

TEST(AudioPlayer, PlaysAnItemToItsEndOnTheClock) {
  fs::path file = AppFolders::documents() / "track.wav";
  ASSERT_TRUE(files::writeAtomically(file, wavOfSeconds(4)));
  auto item = PlayerItem::create(file.string());
  auto player = AudioPlayer::create(item);
  int statusPosts = 0, endPosts = 0, rateChanges = 0;
  auto token = std::make_shared<int>();
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(
      token, kPlayerItemStatusDidChangeNotification, [&](const Notification&) { ++statusPosts; }, item.get());
  center.addObserver(
      token, kPlayerItemDidPlayToEndTimeNotification, [&](const Notification&) { ++endPosts; }, item.get());
  center.addObserver(
      token, kAudioPlayerRateDidChangeNotification, [&](const Notification&) { ++rateChanges; }, player.get());
  std::vector<double> ticks;
  // With one-second intervals the first 1.5 seconds of playing give a single tick.
  int observer = player->addPeriodicTimeObserver(Duration(1.0), [&](double t) { ticks.push_back(t); });

  player->play();  // before the item is ready: it starts once it is
  ASSERT_TRUE(waitForStatus(item));
  EXPECT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
  EXPECT_EQ(item->duration(), 4.0);
  EXPECT_EQ(statusPosts, 1);

  RunLoop::main().advance(1.5s);
  EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
  // The count includes the end task and the observer's timer. Pausing must remove both, hence the
  // 2 taken off below.
  const std::size_t whilePlaying = RunLoop::main().pendingTimerCount();
  player->pause();
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), whilePlaying - 2) << "a paused player wakes nobody";
  RunLoop::main().advance(5s);
  EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
  // Seeking while paused moves the position but starts nothing; play() then runs from 3.0.
  player->seekToTime(3.0);
  player->play();
  // One second of the item is left, so this passes the end and the position stops at 4.0. The
  // second tick falls due at the same moment as the end, and reschedule() starts the observer
  // timers before it posts the end task.
  RunLoop::main().advance(2s);
  EXPECT_EQ(endPosts, 1);
  EXPECT_EQ(player->rate(), 0);
  EXPECT_DOUBLE_EQ(player->currentTime(), 4.0);
  EXPECT_EQ(rateChanges, 4);    // play, pause, play, end
  EXPECT_EQ(ticks.size(), 2u);  // one tick before the pause, one after the seek
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), whilePlaying - 2) << "nor does one at its end";
  player->removeTimeObserver(observer);
  player->seekToTime(0);
  player->play();
  // With the observer removed, three more seconds of playing must leave the ticks at two.
  RunLoop::main().advance(3s);
  EXPECT_EQ(ticks.size(), 2u);
}

TEST(AudioPlayer, ReplacingTheItemStartsTheNewOneWhereItIs) {
  MediaAsset::declare("http://music.test/a.mp3", MediaInfo::lasting(10));
  MediaAsset::declare("http://music.test/b.mp3", MediaInfo::lasting(20));
  auto a = PlayerItem::create("http://music.test/a.mp3");
  auto player = AudioPlayer::create(a);
  player->play();
  RunLoop::main().advance(2s);
  auto b = PlayerItem::create("http://music.test/b.mp3");
  // The rate carries over while the position belongs to each item: b starts at its own 0 and
  // reaches 3.0, and a stays at 2.0.
  player->replaceCurrentItemWithPlayerItem(b);
  RunLoop::main().advance(3s);
  EXPECT_EQ(player->currentItem(), b);
  EXPECT_DOUBLE_EQ(player->currentTime(), 3.0);
  EXPECT_DOUBLE_EQ(a->currentTime(), 2.0);
  EXPECT_EQ(b->duration(), 20.0);
}

TEST(AudioPlayer, ItemFailsForUnplayableOrMissingMedia) {
  MediaAsset::declare("http://music.test/drm.m4p", MediaInfo::unplayable());
  struct Case {
    std::string url;
    int code;
  } cases[] = {
      {"http://music.test/drm.m4p", kMediaErrorNotPlayable},
      {(AppFolders::documents() / "absent.wav").string(), kMediaErrorFileNotFound},
      {"ftp://example.com/x.wav", kMediaErrorUnsupportedFormat},
      {"not a url", kMediaErrorUnsupportedFormat},
  };
  // Each kind of bad source must end as Failed with its own error code and without a duration,
  // instead of staying Unknown.
  for (const auto& c : cases) {
    auto item = PlayerItem::create(c.url);
    ASSERT_TRUE(waitForStatus(item)) << c.url;
    EXPECT_EQ(item->status(), PlayerItem::Status::Failed) << c.url;
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->code, c.code) << c.url;
    EXPECT_FALSE(item->duration());
  }
}

TEST(AudioPlayer, ReadsDurationsOfWavesServedOverHttp) {
  servicestest::LocalHttpServer server;
  server.serve("/song.wav", wavOfSeconds(2), "audio/x-wav");
  // These bytes are not real audio, so no length can be read from them and the item still becomes
  // ready with the default of 42.
  server.serve("/song.mp3", std::string(500, 'x'), "audio/mpeg");
  server.serve("/gone.wav", "missing", "text/plain", 404);
  server.start();
  MediaAsset::setDefaultDuration(42);

  struct Case {
    std::string path;
    PlayerItem::Status status;
    double duration;
  } cases[] = {
      {"/song.wav", PlayerItem::Status::ReadyToPlay, 2.0},
      {"/song.mp3", PlayerItem::Status::ReadyToPlay, 42.0},  // no header to read: the default
      {"/gone.wav", PlayerItem::Status::Failed, 0},
  };
  for (const auto& c : cases) {
    auto item = PlayerItem::create(server.url(c.path));
    ASSERT_TRUE(waitForStatus(item)) << c.path;
    EXPECT_EQ(item->status(), c.status) << c.path;
    // A failed item has no duration, which value_or turns into the 0 its row expects.
    EXPECT_EQ(item->duration().value_or(0), c.duration) << c.path;
  }
}

TEST(AudioPlayer, ACallPausesEveryKindOfPlayer) {
  // Sixty seconds is far more than the ten that pass here, so no player can stop merely by
  // reaching its end.
  MediaAsset::declare("http://music.test/a.mp3", MediaInfo::lasting(60));
  fs::path file = AppFolders::tmp() / "rec.wav";
  ASSERT_TRUE(files::writeAtomically(file, wavOfSeconds(60)));
  auto audio = AudioPlayer::create(PlayerItem::create("http://music.test/a.mp3"));
  auto queue = AudioFilePlayer::create();
  ASSERT_FALSE(queue->prepare(file));
  auto stream = StreamPlayer::create("http://music.test/a.mp3");
  auto movie = MoviePlayer::create("http://music.test/a.mp3");
  audio->play();
  ASSERT_FALSE(queue->start());
  stream->start();
  movie->play();
  RunLoop::main().advance(5s);
  ASSERT_TRUE(stream->isPlaying());
  ASSERT_EQ(movie->playbackState(), MoviePlaybackState::Playing);

  AudioSession::shared().beginInterruption();
  // The clock goes on for five more seconds: a player that missed the interruption would stand at
  // 10, not 5.
  RunLoop::main().advance(5s);
  EXPECT_EQ(audio->rate(), 0);
  EXPECT_DOUBLE_EQ(audio->currentTime(), 5);
  EXPECT_TRUE(queue->isPaused());
  EXPECT_DOUBLE_EQ(queue->currentTime(), 5);
  EXPECT_TRUE(stream->isPaused());
  EXPECT_EQ(movie->playbackState(), MoviePlaybackState::Paused);
  AudioSession::shared().endInterruption();  // resuming is the listeners' choice
  EXPECT_EQ(audio->rate(), 0);
}

TEST(MediaAsset, ReadsTheDurationOfAnMp4File) {
  // An MP4 box is a four-byte big-endian size, a four-letter type and the body. The size counts
  // its own eight header bytes, so a body of two bytes gives 10.
  auto box = [](const std::string& type, const Data& body) {
    Data out;
    std::uint32_t size = static_cast<std::uint32_t>(8 + body.size());
    for (int i = 3; i >= 0; --i) out += static_cast<char>(size >> (8 * i));
    return out + type + body;
  };
  auto be32 = [](std::uint32_t v) {
    Data out;
    for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  // After the version and flags come creation time, modification time, timescale and duration.
  // 4500 units at 600 a second make the 7.5 seconds expected below; the zeros stand in for the
  // remaining fields.
  Data mvhd = Data(4, '\0') + be32(0) + be32(0) + be32(600) + be32(4500) + Data(80, '\0');
  Data mp4 = box("ftyp", "isom\0\0\0\0isom") + box("free", "xx") + box("moov", box("mvhd", mvhd));
  // A missing duration becomes -1, so it shows up as a failed comparison.
  EXPECT_DOUBLE_EQ(MediaAsset::durationOfBytes(mp4).value_or(-1), 7.5);
  // Thirty bytes end before the mvhd box, so there is no duration to find and the result must be
  // empty, not a guess.
  EXPECT_FALSE(MediaAsset::durationOfBytes(mp4.substr(0, 30)));
  EXPECT_FALSE(MediaAsset::durationOfBytes("plain text"));
}

}  // namespace
}  // namespace platform
