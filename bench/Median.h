// The middle of a set of timings (the mean of the two middle ones for an
// even count): what the pairs compare, so one slow moment moves nothing.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace zvbench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace zvbench
