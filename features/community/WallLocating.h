// The position a wall screen posts with: the shared location finder's fixes
// until kFixesWanted have come, the latest kept. A screen that locates
// derives from this and hands itself to the finder as its delegate.
#pragma once
#include <optional>

#include "features/community/WallPostRequests.h"
#include "framework/location/MyCLController.h"

namespace zv {

class WallLocating : public MyCLControllerDelegate {
 public:
  // Position fixes taken before the updates stop.
  static constexpr int kFixesWanted = 5;

  // The device's latest position; none until the first fix.
  std::optional<WallPosition> position;
  int counter = 0;

  bool locationUpdate(const platform::Location& location) override;
  void locationError(const platform::Error& error) override;

 protected:
  // Lets the finder go, and stops its updates, if this screen still holds it.
  void releaseLocationFinder();
};

}  // namespace zv
