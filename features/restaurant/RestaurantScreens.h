// The screens of restaurant table booking (the restaurant list, the form,
// its choosers, the times, the guest's details and the confirmation),
// registered with the screen factory and the interface-file registry. The
// application calls it once at start-up, before the first tab screen is built.
#pragma once

namespace zv {

class RestaurantScreens {
 public:
  RestaurantScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
