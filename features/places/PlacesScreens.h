// The screens of the places tabs (information pages, locations and the
// map), registered with the screen factory and the interface-file registry.
// The application calls it once at start-up, before the first tab screen is built.
#pragma once

namespace zv {

class PlacesScreens {
 public:
  PlacesScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
