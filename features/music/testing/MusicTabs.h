// The music folder's screen tests: the feature-tab harness for a business of
// their own, short tones the stand-in serves as tracks and episodes, and a
// look at what the shared player plays.
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "features/music/MusicScreens.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/media/MediaPlayerStreamer.h"
#include "framework/testing/FeatureTabs.h"

namespace zvtest {

class MusicTabs : public FeatureTabs {
 protected:
  MusicTabs() : FeatureTabs("musictest", zv::MusicScreens::registerScreens) {}

  // A tenth of a second of tone at 8 kHz, 8-bit mono, served at /media/<name>.
  std::string addTone(const std::string& name, double hertz = 440) {
    std::filesystem::create_directories(fixtures.path() / "static" / "media");
    const std::uint32_t samples = 800;
    std::string wave = "RIFF";
    auto put32 = [&wave](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) wave.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&wave](std::uint16_t v) {
      wave.push_back(static_cast<char>(v & 0xff));
      wave.push_back(static_cast<char>(v >> 8));
    };
    put32(36 + samples);
    wave += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    wave += "data";
    put32(samples);
    for (std::uint32_t i = 0; i < samples; ++i)
      wave.push_back(static_cast<char>(static_cast<unsigned char>(128 + 60 * std::sin(2 * M_PI * hertz * i / 8000.0))));
    std::ofstream(fixtures.path() / "static" / "media" / name, std::ios::binary) << wave;
    return server->baseUrl() + "/media/" + name;
  }

  // The address the shared player holds now ("" for none).
  static std::string playingAddress() {
    auto item = zv::MediaPlayerStreamer::sharedInstance()->playerItem();
    return item ? item->asset()->url() : "";
  }
  // Waits until the shared player plays address.
  bool plays(const std::string& address) {
    return runUntil([&] {
      auto player = zv::MediaPlayerStreamer::sharedInstance()->player();
      auto item = player ? player->currentItem() : nullptr;
      return playingAddress() == address && item && item->status() == platform::PlayerItem::Status::ReadyToPlay &&
             player->rate() > 0;
    });
  }
  // The titles of a play list, in order.
  static std::vector<std::string> titlesOf(const platform::Value& list) {
    std::vector<std::string> titles;
    if (list.is_array())
      for (const auto& entry : list) titles.push_back(platform::stringValue(entry, "title"));
    return titles;
  }
  void setSettings(platform::Value record) { platform::UserDefaults::standard().setObject("settings", record); }
};

}  // namespace zvtest
