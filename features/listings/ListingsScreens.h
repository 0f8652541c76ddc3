// The menu, events, RSS and web links tabs' screen classes and interface
// files, registered with the screen factory and the interface-file
// registry. The application calls it once at start-up, before the first
// tab screen is built.
#pragma once

namespace zv {

class ListingsScreens {
 public:
  ListingsScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
