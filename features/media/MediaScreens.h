// The gallery, photo viewer and media tabs' screen classes and interface
// files, registered with the screen factory and the interface-file
// registry. The application calls it once at start-up, before the first
// tab screen is built.
#pragma once

namespace zv {

class MediaScreens {
 public:
  MediaScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
