// Shows a content controller in a floating frame in front of the window (on
// tablets), anchored at a rectangle or a bar button item. The presenter owns
// the popover controller; it owns its view and content, and a popover whose
// controller goes away goes with it.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PopoverControllerDelegate.h"
#include "platform/ui/PopoverView.h"
#include "platform/ui/ViewController.h"

namespace platform {

enum PopoverArrowDirection : unsigned {
  PopoverArrowDirectionUp = 1 << 0,
  PopoverArrowDirectionDown = 1 << 1,
  PopoverArrowDirectionLeft = 1 << 2,
  PopoverArrowDirectionRight = 1 << 3,
  PopoverArrowDirectionAny = 0xF,
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
 public:
  explicit PopoverController(std::shared_ptr<ViewController> content);
  ~PopoverController();

  const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
  void setContentViewController(std::shared_ptr<ViewController> content, bool animated = false);
  void setDelegate(const std::shared_ptr<PopoverControllerDelegate>& d) { delegate_ = d; }
  std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }

  // rect is in view's coordinates; the content goes beside it on a side the
  // arrow directions allow, kept inside the window.
  void presentFromRect(Rect rect, const std::shared_ptr<View>& view, unsigned arrowDirections, bool animated);
  void presentFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, unsigned arrowDirections, bool animated);
  // Programmatic: the delegate is not told.
  void dismissPopover(bool animated);
  bool isPopoverVisible() const { return view_ != nullptr; }
  const std::shared_ptr<PopoverView>& popoverView() const { return view_; }
  // A tap outside the content: asks the delegate, dismisses, tells it.
  void userTapOutside();

  Size popoverContentSize;
  // Where the content was placed (window coordinates) while visible.
  Rect contentFrame() const { return contentFrame_; }

 private:
  void present(Rect anchor, const std::shared_ptr<View>& windowView, unsigned arrows, bool animated);

  std::shared_ptr<ViewController> content_;
  std::weak_ptr<PopoverControllerDelegate> delegate_;
  std::shared_ptr<PopoverView> view_;
  Rect contentFrame_;
};

}  // namespace platform
