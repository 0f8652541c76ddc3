/*
 * Places a controller's view beside an anchor and takes it down again. Both public present calls
 * turn their anchor into window coordinates and end in present, which picks a side, clamps the
 * frame and adds a PopoverView to the window. A set view_ means the popover is showing. Taps come
 * back from that view to userTapOutside, the one path that consults the delegate before it closes
 * through dismissPopover.
 */
#include "platform/ui/PopoverController.h"

#include <algorithm>
#include <functional>

#include "platform/ui/BarButtonView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {
  if (content_) popoverContentSize = content_->contentSizeForViewInPopover;
}

// The window also holds the view, so dropping view_ alone would leave it on screen.
PopoverController::~PopoverController() {
  if (view_) {
    view_->onTapOutside = nullptr;
    view_->removeFromSuperview();
  }
}

void PopoverController::setContentViewController(std::shared_ptr<ViewController> content, bool) {
  if (isPopoverVisible()) dismissPopover(false);
  content_ = std::move(content);
}

void PopoverController::presentFromRect(Rect rect, const std::shared_ptr<View>& view, unsigned arrows, bool animated) {
  auto window = view ? view->window() : nullptr;
  // A view outside a window falls back to the key window; with no view at all, rect is taken as
  // window coordinates already.
  if (!window) window = Window::keyWindow();
  Rect anchor = view ? view->convertRect(rect, window.get()) : rect;
  present(anchor, window, arrows, animated);
}

void PopoverController::presentFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, unsigned arrows,
                                                 bool animated) {
  auto window = Window::keyWindow();
  // Used when the item has no view in the key window: the top right corner, x from 724 to 768 on a
  // screen 768 wide.
  Rect anchor(Screen::main().bounds().width() - 44, 0, 44, 44);
  // Anchor at the item's view when it is on screen.
  std::function<std::shared_ptr<View>(const std::shared_ptr<View>&)> find = [&](const std::shared_ptr<View>& v) {
    if (auto b = std::dynamic_pointer_cast<BarButtonView>(v); b && b->item() == item) return v;
    if (item && item->customView == v) return v;
    for (auto& s : v->subviews())
      if (auto hit = find(s)) return hit;
    return std::shared_ptr<View>();
  };
  if (window && item) {
    if (auto v = find(window)) anchor = v->convertRect(v->bounds(), window.get());
  }
  present(anchor, window, arrows, animated);
}

void PopoverController::present(Rect anchor, const std::shared_ptr<View>& window, unsigned arrows, bool animated) {
  if (!content_) return;
  if (view_) dismissPopover(false);
  Rect area = window ? window->bounds() : Screen::main().bounds();
  Size s{std::min(popoverContentSize.width, area.width() - 20), std::min(popoverContentSize.height, area.height() - 40)};
  Rect f;
  // The first allowed side wins, in the order below, above, right, left, so Any places the content
  // below. The gap of 13 leaves 5 points between the anchor and PopoverView's frame, which reaches
  // 8 past the content.
  if (arrows & PopoverArrowDirectionUp) f = Rect(anchor.midX() - s.width / 2, anchor.maxY() + 13, s.width, s.height);
  else if (arrows & PopoverArrowDirectionDown) f = Rect(anchor.midX() - s.width / 2, anchor.minY() - 13 - s.height, s.width, s.height);
  else if (arrows & PopoverArrowDirectionLeft) f = Rect(anchor.maxX() + 13, anchor.midY() - s.height / 2, s.width, s.height);
  else f = Rect(anchor.minX() - 13 - s.width, anchor.midY() - s.height / 2, s.width, s.height);
  // std::clamp needs a lower bound no greater than its upper one, which the max ensures.
  f.origin.x = std::clamp(f.x(), area.x() + 10, std::max(area.x() + 10, area.maxX() - 10 - s.width));
  f.origin.y = std::clamp(f.y(), area.y() + 20, std::max(area.y() + 20, area.maxY() - 10 - s.height));
  contentFrame_ = f;

  view_ = std::make_shared<PopoverView>();
  view_->setFrame(area);
  // The controller owns the view and the view owns this closure, so a strong pointer here would
  // keep both alive for good.
  std::weak_ptr<PopoverController> weak = weak_from_this();
  view_->onTapOutside = [weak] {
    if (auto self = weak.lock()) self->userTapOutside();
  };
  content_->beginAppearanceTransition(true, animated);
  view_->setContent(content_->view(), f);
  if (window) {
    window->addSubview(view_);
    window->layoutIfNeeded();
  }
  content_->endAppearanceTransition();
}

void PopoverController::dismissPopover(bool animated) {
  if (!view_) return;
  // Cleared before the content's callbacks run, so they see the popover as closed and a nested
  // dismiss returns at once.
  auto view = std::move(view_);
  view_.reset();
  if (content_) content_->beginAppearanceTransition(false, animated);
  view->onTapOutside = nullptr;
  if (content_ && content_->isViewLoaded()) content_->view()->removeFromSuperview();
  view->removeFromSuperview();
  if (content_) content_->endAppearanceTransition();
}

void PopoverController::userTapOutside() {
  if (!view_) return;
  // The delegate may drop the owner's last reference; this keeps the controller alive until the
  // end. It needs a controller held by a shared_ptr.
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->popoverControllerShouldDismissPopover(*this)) return;
  dismissPopover(true);
  if (auto d = delegate()) d->popoverControllerDidDismissPopover(*this);
}

}  // namespace platform
