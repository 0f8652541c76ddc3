// Scrolling a long list in the benchmarks: ten screens from its middle,
// the whole screen laid out and drawn at each (as a device draws what it
// shows), and what the screen holds meanwhile.
#pragma once
#include <algorithm>
#include <cstddef>

#include "platform/render/Renderer.h"
#include "platform/ui/ScrollView.h"

namespace zvbench {

inline std::size_t viewsUnder(const platform::View& view) {
  std::size_t n = 0;
  for (const auto& sub : view.subviews()) n += 1 + viewsUnder(*sub);
  return n;
}

// Ten screens of scroll from its middle, root (the screen's whole view)
// laid out and drawn at each; the most count() gave at any of them.
template <class Count>
std::size_t scrollTenScreens(platform::ScrollView& scroll, platform::View& root, Count count) {
  const double page = scroll.bounds().height();
  const double middle = std::max(0.0, scroll.contentSize.height / 2 - 5 * page);
  std::size_t most = 0;
  const platform::Renderer renderer(2);
  for (int step = 0; step < 10; ++step) {
    scroll.setContentOffset(platform::Point{0, middle + step * page});
    root.layoutIfNeeded();
    renderer.render(root);
    most = std::max(most, static_cast<std::size_t>(count()));
  }
  return most;
}

}  // namespace zvbench
