// Camera frames for scanning (QR codes): while running, the next of the
// image files the runner or a test names is decoded and handed to the
// consumer on the main loop at each interval, round and round.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Image.h"

namespace platform {

class Timer;

class CameraFrameSource : public std::enable_shared_from_this<CameraFrameSource> {
 public:
  using FrameHandler = std::function<void(const std::shared_ptr<Image>& frame)>;

  static std::shared_ptr<CameraFrameSource> create();
  ~CameraFrameSource();

  // What the camera sees, for every source.
  static void setFrames(std::vector<std::filesystem::path> files);
  static bool isAvailable();

  // False without a camera or without frames to show.
  bool start(FrameHandler handler, Duration interval = Duration(0.5));
  void stop();
  bool isRunning() const { return timer_ != nullptr; }

 private:
  CameraFrameSource() = default;
  void tick();
  FrameHandler handler_;
  std::shared_ptr<Timer> timer_;
  std::size_t next_ = 0;
};

}  // namespace platform
