// The appointment-reservation tab and the screens it leads to: screen
// classes, the booking screens opened by name and the interface files,
// registered with the screen factory and the interface-file registry. The
// application calls it once at start-up, before the first tab screen is
// built.
#pragma once

namespace zv {

class BookingScreens {
 public:
  BookingScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
