// The two shared image download queues the application delegate puts into
// the object store at launch: ordinary picture loads (2 at a time) and the
// pictures a user waits for, which hold the ordinary ones back while they
// load. Class operations only; main thread, as every object store reader.
#pragma once
#include <memory>

#include "platform/foundation/OperationQueue.h"

namespace zv {

class ImageQueues {
 public:
  ImageQueues() = delete;

  static constexpr const char* kLowPriorityQueue = "kLowPriorityQueue";
  static constexpr const char* kHighPriorityQueue = "kHighPriorityQueue";

  // Null until the application delegate has made them.
  static std::shared_ptr<platform::OperationQueue> lowPriorityQueue();
  static std::shared_ptr<platform::OperationQueue> highPriorityQueue();

  // Idempotent; nothing happens without the queue.
  static void suspendLowPriorityQueue();
  static void resumeLowPriorityQueue();
};

}  // namespace zv
