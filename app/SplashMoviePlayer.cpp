/*
 * Reads a movie's length from its MP4 boxes and keeps time for it: the view is plain black and
 * playback is one delayed task on the main run loop. create() turns the file into seconds, play()
 * posts the end, and stop() cancels it. endTask_ ties them together, being nonzero exactly while
 * an end is pending.
 */
#include "app/SplashMoviePlayer.h"

#include <cstdint>
#include <string_view>

#include "platform/foundation/AppFolders.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace zv {
namespace {

// The caller makes sure that at + width stays within bytes. The unsigned cast stops a byte of 0x80
// or more from sign-extending over the higher ones; 00 00 02 58 gives 600.
std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The payload of the first box of this type among the boxes in bytes.
std::optional<std::string_view> findBox(std::string_view bytes, std::string_view type) {
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    std::uint64_t size = bigEndian(bytes, at, 4);
    std::size_t header = 8;
    // A size of 1 means the real size is the 64-bit number after the type, so the payload starts
    // at 16 instead of 8; a size of 0 means the box runs to the end.
    if (size == 1) {
      if (at + 16 > bytes.size()) return std::nullopt;
      size = bigEndian(bytes, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = bytes.size() - at;
    }
    // Comparing with what remains avoids overflow in at + size, and a size below the header would
    // wrap the payload length.
    if (size < header || size > bytes.size() - at) return std::nullopt;
    if (bytes.substr(at + 4, 4) == type) return bytes.substr(at + header, size - header);
    at += size;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> SplashMoviePlayer::mp4Duration(const platform::Data& data) {
  auto moov = findBox(data, "moov");
  if (!moov) return std::nullopt;
  auto mvhd = findBox(*moov, "mvhd");
  if (!mvhd || mvhd->empty()) return std::nullopt;
  // Version 1 stores two 8-byte times after the 4 bytes of version and flags, so the timescale is
  // at 4 + 16 = 20; otherwise the times take 4 bytes each, giving 12.
  const bool wide = (*mvhd)[0] == 1;
  const std::size_t timescaleAt = wide ? 20 : 12;
  const std::size_t durationWidth = wide ? 8 : 4;
  if (mvhd->size() < timescaleAt + 4 + durationWidth) return std::nullopt;
  std::uint64_t timescale = bigEndian(*mvhd, timescaleAt, 4);
  std::uint64_t duration = bigEndian(*mvhd, timescaleAt + 4, durationWidth);
  if (timescale == 0) return std::nullopt;
  // A duration of 1500 at a timescale of 600 is 2.5 seconds.
  return static_cast<double>(duration) / static_cast<double>(timescale);
}

std::shared_ptr<SplashMoviePlayer> SplashMoviePlayer::create(const std::filesystem::path& file) {
  auto bytes = platform::files::read(file);
  if (!bytes) return nullptr;
  auto seconds = mp4Duration(*bytes);
  if (!seconds) return nullptr;
  return std::make_shared<SplashMoviePlayer>(*seconds);
}

SplashMoviePlayer::SplashMoviePlayer(double durationSeconds)
    : duration_(durationSeconds), view_(std::make_shared<platform::View>(platform::Screen::main().bounds())) {
  view_->backgroundColor = platform::Color::black();
  view_->accessibilityLabel = "Splash video";
}

SplashMoviePlayer::~SplashMoviePlayer() { stop(); }

void SplashMoviePlayer::play() {
  if (endTask_) return;
  // The pending task must not keep the player alive. shared_from_this() needs a player already
  // owned by a shared_ptr, as create() returns it.
  std::weak_ptr<SplashMoviePlayer> weak = shared_from_this();
  endTask_ = platform::RunLoop::main().postAfter(platform::Duration(duration_), [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the callback, so that isPlaying() is already false there and the callback may
    // call play() again.
    self->endTask_ = 0;
    if (self->playbackDidFinish) self->playbackDidFinish();
  });
}

void SplashMoviePlayer::stop() {
  if (endTask_) platform::RunLoop::main().cancel(endTask_);
  endTask_ = 0;
}

}  // namespace zv
