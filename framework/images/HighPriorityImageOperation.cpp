#include "framework/images/HighPriorityImageOperation.h"

#include "framework/images/ImageQueues.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace zv {

HighPriorityImageOperation::HighPriorityImageOperation(std::string url,
                                                       std::shared_ptr<platform::TableViewCell> rowCell,
                                                       std::optional<platform::IndexPath> rowPath,
                                                       const std::shared_ptr<Relay>& relay)
    : AMRemoteImageOperation(std::move(url), std::move(rowCell), rowPath, relay, &Relay::take), relay_(relay) {}

HighPriorityImageOperation::~HighPriorityImageOperation() {
  // Covers an operation cancelled before it ever ran; the last owner may be
  // a worker thread, and the object store is read on the main thread only.
  if (!relay_->settled) platform::RunLoop::main().post([relay = relay_] { relay->settleUndelivered(); });
}

void HighPriorityImageOperation::main() {
  AMRemoteImageOperation::main();
  // Queued after the delivery, if there is one, so it sees whether the
  // target got the result.
  platform::RunLoop::main().post([relay = relay_] { relay->settleUndelivered(); });
}

void HighPriorityImageOperation::Relay::take(const AMRemoteImageResult& result) {
  if (forward(result)) {
    settled = true;
    return;
  }
  platform::logInfo("Trapped deallocated target");
  settleUndelivered();
}

void HighPriorityImageOperation::Relay::settleUndelivered() {
  if (settled.exchange(true)) return;
  ImageQueues::resumeLowPriorityQueue();
}

}  // namespace zv
