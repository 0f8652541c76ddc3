// The voice recording tab, registered with the screen factory and the
// interface-file registry. The application calls it once at start-up,
// before the first tab screen is built.
#pragma once

namespace zv {

class VoiceScreens {
 public:
  VoiceScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
