// The stand-in server's record of every request, in arrival order. Written by
// the server's connection threads, read by tests on the main thread.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "server/RecordedRequest.h"

namespace zvserver {

class RequestLog {
 public:
  void append(RecordedRequest request);
  std::vector<RecordedRequest> all() const;
  // Requests whose path is exactly path.
  std::vector<RecordedRequest> to(const std::string& path) const;
  std::size_t size() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace zvserver
