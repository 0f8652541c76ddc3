// A picture download for the high-priority queue. The low-priority queue is
// held back while it loads and whoever takes the result resumes it; when the
// download ends without reaching its target (cancelled, or the target has
// gone) the operation resumes it itself, so ordinary loads never stall.
// Owned by the queue and whoever keeps it to cancel it.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/images/AMRemoteImageOperation.h"

namespace zv {

class HighPriorityImageOperation : public AMRemoteImageOperation {
 public:
  // The target is held weakly, as by every download.
  template <class T>
  static std::shared_ptr<HighPriorityImageOperation> create(std::string url,
                                                            std::shared_ptr<platform::TableViewCell> rowCell,
                                                            std::optional<platform::IndexPath> rowPath,
                                                            const std::shared_ptr<T>& target,
                                                            void (T::*action)(const AMRemoteImageResult&)) {
    auto relay = std::make_shared<Relay>();
    relay->forward = [weak = std::weak_ptr<T>(target), action](const AMRemoteImageResult& result) {
      auto t = weak.lock();
      if (!t) return false;
      (t.get()->*action)(result);
      return true;
    };
    return std::shared_ptr<HighPriorityImageOperation>(
        new HighPriorityImageOperation(std::move(url), std::move(rowCell), rowPath, relay));
  }
  ~HighPriorityImageOperation() override;

  void main() override;

 private:
  // Stands between the operation and its real target to learn whether the
  // result reached it.
  struct Relay {
    std::function<bool(const AMRemoteImageResult&)> forward;
    std::atomic<bool> settled{false};
    void take(const AMRemoteImageResult& result);
    // Resumes the low-priority queue unless the result has reached the target.
    void settleUndelivered();
  };

  HighPriorityImageOperation(std::string url, std::shared_ptr<platform::TableViewCell> rowCell,
                             std::optional<platform::IndexPath> rowPath, const std::shared_ptr<Relay>& relay);

  std::shared_ptr<Relay> relay_;
};

}  // namespace zv
