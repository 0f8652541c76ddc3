/*
 * Plays a shared list of image files to a handler, one per tick of a repeating timer. start()
 * checks for a camera and frames, then schedules the timer; each tick picks the next path, decodes
 * it and calls the handler. The list is shared by all sources under a mutex, while each source
 * keeps its own position.
 */
#include "platform/services/media/CameraFrameSource.h"

#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "platform/services/system/Device.h"

namespace platform {
namespace {

struct Frames {
  std::mutex mutex;
  std::vector<std::filesystem::path> files;
};
Frames& frames() {
  static Frames f;
  return f;
}

}  // namespace

std::shared_ptr<CameraFrameSource> CameraFrameSource::create() {
  // The constructor is private, so make_shared cannot be used. Shared ownership is required by
  // weak_from_this in start and shared_from_this in tick.
  return std::shared_ptr<CameraFrameSource>(new CameraFrameSource());
}

CameraFrameSource::~CameraFrameSource() { stop(); }

void CameraFrameSource::setFrames(std::vector<std::filesystem::path> files) {
  std::lock_guard lock(frames().mutex);
  frames().files = std::move(files);
}

bool CameraFrameSource::isAvailable() { return Device::hasCamera(); }

bool CameraFrameSource::start(FrameHandler handler, Duration interval) {
  // Ends a previous run first, so a restart that then returns false leaves the source stopped.
  stop();
  {
    std::lock_guard lock(frames().mutex);
    if (!isAvailable() || frames().files.empty()) return false;
  }
  handler_ = std::move(handler);
  next_ = 0;
  // The timer holds only a weak reference; a strong one would form a cycle and keep the source
  // from being destroyed.
  std::weak_ptr<CameraFrameSource> weak = weak_from_this();
  timer_ = Timer::scheduledTimer(interval, true, [weak](Timer&) {
    if (auto s = weak.lock()) s->tick();
  });
  return true;
}

void CameraFrameSource::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void CameraFrameSource::tick() {
  std::filesystem::path file;
  {
    std::lock_guard lock(frames().mutex);
    if (frames().files.empty()) return;
    // The path is copied so that decoding happens outside the lock. next_ keeps growing and wraps
    // by the remainder: with three files, a value of 4 gives the second file. An unreadable file
    // still uses up its tick.
    file = frames().files[next_++ % frames().files.size()];
  }
  auto image = Image::fromFile(file);
  if (!image) {
    logWarning("Camera: no picture in " + file.string());
    return;
  }
  auto keep = shared_from_this();  // the handler may stop and release the source
  if (handler_) handler_(image);
}

}  // namespace platform
