// The device screen the layouts are made for: bounds in points, scale and
// the interface idiom. One process-wide value, set by the runner (--device)
// and by tests; the services layer keeps the full device profile.
#pragma once
#include "platform/ui/Geometry.h"
#include "platform/ui/InterfaceIdiom.h"

namespace platform {

class Screen {
 public:
  static Screen& main();

  // Phone: 320 x 480; tablet: 768 x 1024. Scale stays as set.
  void setIdiom(UserInterfaceIdiom idiom);
  UserInterfaceIdiom idiom() const { return idiom_; }
  bool isPad() const { return idiom_ == UserInterfaceIdiom::Pad; }

  Rect bounds() const { return bounds_; }
  void setBounds(Rect bounds) { bounds_ = bounds; }
  // Bounds less the status bar when it shows.
  Rect applicationFrame() const;
  double scale = 1;
  bool statusBarHidden = false;
  static constexpr double kStatusBarHeight = 20;

  // Back to a phone at scale 1 with the status bar showing.
  void reset();

 private:
  UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
  Rect bounds_{0, 0, 320, 480};
};

}  // namespace platform
