// The loyalty tabs' screen classes and interface files, registered with the
// screen factory and the interface-file registry: the loyalty list (which
// opens the stamp card) and the QR scanner tab. The application calls it
// once at start-up, before the first tab screen is built.
#pragma once

namespace zv {

class LoyaltyScreens {
 public:
  LoyaltyScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
