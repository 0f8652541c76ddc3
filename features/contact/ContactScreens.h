// The contact tabs (mailing list, e-mail a photo, score card, call us,
// directions, tell a friend): screen classes and interface files,
// registered with the screen factory and the interface-file registry. The
// application calls it once at start-up, before the first tab screen is
// built.
#pragma once

namespace zv {

class ContactScreens {
 public:
  ContactScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
