// Scrolling a long list in the benchmarks: ten screens from its middle,
// laid out as drawn at each, and what the screen holds meanwhile.
#pragma once
#include <algorithm>
#include <cstddef>

#include "platform/ui/ScrollView.h"

namespace zvbench {

inline std::size_t viewsUnder(const platform::View& view) {
  std::size_t n = 0;
  for (const auto& sub : view.subviews()) n += 1 + viewsUnder(*sub);
  return n;
}

// Ten screens of scroll from its middle, root laid out at each; the most
// count() gave at any of them.
template <class Count>
std::size_t scrollTenScreens(platform::ScrollView& scroll, platform::View& root, Count count) {
  const double page = scroll.bounds().height();
  const double middle = std::max(0.0, scroll.contentSize.height / 2 - 5 * page);
  std::size_t most = 0;
  for (int step = 0; step < 10; ++step) {
    scroll.setContentOffset(platform::Point{0, middle + step * page});
    root.layoutIfNeeded();
    most = std::max(most, static_cast<std::size_t>(count()));
  }
  return most;
}

}  // namespace zvbench
