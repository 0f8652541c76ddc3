// How the parent bases and the web view screen present and dismiss modal
// screens in either layout: the grid container takes them when one is
// active; otherwise the screen acts itself, the platform way. Stateless.
#pragma once
#include <memory>

namespace platform {
class ViewController;
}  // namespace platform

namespace zv {

class ContainerModalRouting {
 public:
  ContainerModalRouting() = delete;

  // Offers controller to the shell's presentModelViewInMasterContainer; when
  // that leaves it to the caller, screen presents it, always animated.
  static void present(platform::ViewController& screen, const std::shared_ptr<platform::ViewController>& controller);
  // Offers the dismissal to dismissModelViewInMasterContainer; when that
  // leaves it to the caller, dismisses what screen (through the containers
  // holding it) presents, or screen itself when it was presented.
  static void dismiss(platform::ViewController& screen, bool animated);
  // The platform-way half of dismiss, for callers that have asked the shell already.
  static void dismissItself(platform::ViewController& screen, bool animated);
};

}  // namespace zv
