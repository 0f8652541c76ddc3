// Name-keyed broadcast on the main thread. Observers are held weakly: an
// observer that is gone is skipped and forgotten, never called.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

struct Notification {
  std::string name;
  const void* sender = nullptr;
  Value userInfo;
};

class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  // Calls fn for notifications of this name (from this sender, when one is
  // given) while observer lives.
  void addObserver(const std::shared_ptr<void>& observer, const std::string& name,
                   std::function<void(const Notification&)> fn, const void* sender = nullptr);
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);
  void post(const std::string& name, const void* sender = nullptr, Value userInfo = Value());
  std::size_t observerCount(const std::string& name);
  void removeAll();

 private:
  struct Entry {
    std::weak_ptr<void> observer;
    const void* key;
    std::string name;
    const void* sender;
    std::function<void(const Notification&)> fn;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace platform
