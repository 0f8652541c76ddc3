/*
 * Keeps a list of observers under a mutex and calls the matching ones in the order they were
 * added. post picks its targets under the lock but calls them without it, so a callback may add,
 * remove or post itself. Entries whose observer has died are dropped by post and observerCount.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const std::shared_ptr<void>& observer, const std::string& name,
                                     std::function<void(const Notification&)> fn, const void* sender) {
  std::lock_guard lock(mutex_);
  // The plain address is kept beside the weak pointer so that removal can compare it without
  // locking the observer.
  entries_.push_back(Entry{observer, observer.get(), name, sender, std::move(fn)});
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.key == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.key == observer && e.name == name; });
}

void NotificationCenter::post(const std::string& name, const void* sender, Value userInfo) {
  // Holds each observer strongly, so none dies during the round. One added by a callback waits for
  // the next post.
  std::vector<std::pair<std::shared_ptr<void>, std::function<void(const Notification&)>>> targets;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [](const Entry& e) { return e.observer.expired(); });
    for (const auto& e : entries_) {
      if (e.name != name) continue;
      // A null sender in the entry accepts any poster.
      if (e.sender && e.sender != sender) continue;
      if (auto live = e.observer.lock()) targets.emplace_back(std::move(live), e.fn);
    }
  }
  Notification n{name, sender, std::move(userInfo)};
  for (auto& [observer, fn] : targets) {
    // An observer removed by an earlier one in this round is not called.
    bool stillThere;
    {
      std::lock_guard lock(mutex_);
      // Checked again just before each call, by address and name.
      stillThere = std::any_of(entries_.begin(), entries_.end(),
                               [&, key = observer.get()](const Entry& e) { return e.key == key && e.name == name; });
    }
    if (stillThere) fn(n);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [](const Entry& e) { return e.observer.expired(); });
  return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

void NotificationCenter::removeAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace platform
