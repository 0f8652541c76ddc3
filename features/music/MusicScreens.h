// The music, podcast and video tabs' screen classes and interface files,
// registered with the screen factory and the interface-file registry. The
// application calls it once at start-up, before the first tab is built.
#pragma once

namespace zv {

class MusicScreens {
 public:
  MusicScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
