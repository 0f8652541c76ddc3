// The home tab and the two calculators: screen classes and interface files,
// registered with the screen factory. The application calls it once at
// start-up, before the first tab screen is built.
#pragma once

namespace zv {

class HomeScreens {
 public:
  HomeScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
