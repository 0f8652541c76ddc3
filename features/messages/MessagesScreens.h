// The Messages tab's screen classes and interface files, registered
// with the screen factory and the interface-file registry. The application
// calls it once at start-up, before the first tab screen is built.
#pragma once

namespace zv {

class MessagesScreens {
 public:
  MessagesScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
