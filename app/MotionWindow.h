// The application window. It turns a shake that no screen handled into the
// "DeviceShaken" notification, on which the application delegate reloads.
// Owned by the application delegate.
#pragma once
#include "platform/ui/Window.h"

namespace zv {

inline const char* const kDeviceShaken = "DeviceShaken";

class MotionWindow : public platform::Window {
 public:
  ZV_CLASS_NAME(MotionWindow, Window)
  using Window::Window;

  // A shake posts kDeviceShaken with this window as sender; any other motion
  // does nothing, and the motion goes no further.
  void motionEnded(platform::MotionEvent event) override;
};

}  // namespace zv
