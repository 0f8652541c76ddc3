// The contact tabs' screen classes (call us, directions, tell a friend)
// and their interface files, registered with the screen factory and the
// interface-file registry. Called once at start-up.
#pragma once

namespace zv {

class ContactScreens {
 public:
  ContactScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
