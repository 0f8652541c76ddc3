// The events manager's screens and interface files.
#pragma once

namespace zv {

class EventsScreens {
 public:
  static void registerScreens();
};

}  // namespace zv
