/*
 * One mutex guards the list in every method, and readers get copies, so a later append or clear
 * does not disturb what they hold.
 */
#include "server/RequestLog.h"

namespace zvserver {

void RequestLog::append(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::all() const {
  std::lock_guard lock(mutex_);
  // The copy is finished before the lock is released.
  return requests_;
}

std::vector<RecordedRequest> RequestLog::to(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

std::size_t RequestLog::size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace zvserver
