/*
 * Turns the device by recording the new orientation, then telling the controllers on the key
 * window's screen. One pass gathers those controllers, a second asks each whether it takes the
 * orientation, and the two rounds of callbacks run on that fixed list.
 */
#include "platform/services/system/DeviceRotation.h"

#include <memory>
#include <vector>

#include "platform/services/system/Device.h"
#include "platform/ui/RotationListener.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The controllers on screen, outermost first: each one's modal screen,
// else the children its container shows.
void onScreen(const std::shared_ptr<ViewController>& c, std::vector<std::shared_ptr<ViewController>>& out) {
  if (!c) return;
  out.push_back(c);
  if (auto modal = c->modalViewController()) {
    onScreen(modal, out);
    return;
  }
  for (auto& child : c->visibleChildren()) onScreen(child, out);
}

}  // namespace

std::optional<InterfaceOrientation> parseOrientation(const std::string& name) {
  if (name == "portrait") return InterfaceOrientation::Portrait;
  if (name == "upside-down") return InterfaceOrientation::PortraitUpsideDown;
  if (name == "landscape-left") return InterfaceOrientation::LandscapeLeft;
  if (name == "landscape-right") return InterfaceOrientation::LandscapeRight;
  return std::nullopt;
}

// The new orientation is stored first, so a controller that reads it while answering or in a
// callback sees the new value. It stays changed without a key window.
int rotateDevice(InterfaceOrientation orientation, double duration) {
  InterfaceOrientation from = Device::orientation();
  Device::setOrientation(orientation);
  auto window = Window::keyWindow();
  if (!window) return 0;
  std::vector<std::shared_ptr<ViewController>> shown;
  onScreen(window->rootViewController(), shown);
  // Holding shared pointers keeps these controllers alive even if a callback takes one off screen.
  std::vector<std::shared_ptr<ViewController>> turning;
  for (auto& c : shown)
    if (c->shouldAutorotateToInterfaceOrientation(orientation)) turning.push_back(c);
  for (auto& c : turning)
    if (auto* listener = dynamic_cast<RotationListener*>(c.get()))
      listener->willRotateToInterfaceOrientation(orientation, duration);
  // Runs only after every will call is done.
  for (auto& c : turning)
    if (auto* listener = dynamic_cast<RotationListener*>(c.get())) listener->didRotateFromInterfaceOrientation(from);
  return static_cast<int>(turning.size());
}

}  // namespace platform
