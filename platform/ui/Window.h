// The root of the visible tree: holds the root view controller's view and,
// in front of it, presented screens, popovers, sheets and alerts. One window
// is the key window; motion events that nobody handles end here, where an
// app's window subclass picks up the shake.
#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace platform {

class ViewController;

class Window : public View {
 public:
  ZV_CLASS_NAME(Window, View)
  // Fills the screen.
  Window();
  explicit Window(Rect frame);
  ~Window() override;

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // The controller's view fills the application frame (the screen, for
  // controllers that want the full screen); it appears when the window is visible.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  static std::shared_ptr<Window> keyWindow();

  // Keeps overlays in front, by level.
  void layoutSubviews() override;

 private:
  std::shared_ptr<ViewController> root_;
};

}  // namespace platform
