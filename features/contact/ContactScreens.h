// The mailing-list, e-mail-a-photo and score-card tabs: screen classes and
// interface files, registered with the screen factory. The application
// calls it once at start-up, before the first tab screen is built.
#pragma once

namespace zv {

class ContactScreens {
 public:
  ContactScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
