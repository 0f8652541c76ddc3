/*
 * Keeps track of the key window and puts a root controller's view at the back of a window, telling
 * the controller when it appears or leaves. A window starts hidden, so a root set before
 * makeKeyAndVisible hears of its appearance only from that call; on a visible window,
 * setRootViewController sends the callbacks itself.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {
// Held weakly: being key does not keep a window alive, and keyWindow() returns null once it is
// gone.
std::weak_ptr<Window>& keySlot() {
  static std::weak_ptr<Window> slot;
  return slot;
}
}  // namespace

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(Rect frame) : View(frame) {
  hidden = true;
  backgroundColor = Color::black();
}

Window::~Window() = default;

std::shared_ptr<Window> Window::keyWindow() { return keySlot().lock(); }

bool Window::isKeyWindow() const { return keySlot().lock().get() == this; }

void Window::makeKeyWindow() { keySlot() = std::static_pointer_cast<Window>(shared_from_this()); }

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  bool wasHidden = hidden;
  hidden = false;
  if (wasHidden && root_ && !root_->isAppeared()) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
  layoutIfNeeded();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  auto old = root_;
  root_ = std::move(controller);
  bool visible = !hidden;
  if (visible) {
    if (old) old->beginAppearanceTransition(false, false);
    if (root_) root_->beginAppearanceTransition(true, false);
  }
  // Checking isViewLoaded first avoids loading a view just to remove it; a view since moved
  // elsewhere is left there.
  if (old && old->isViewLoaded() && old->view()->superviewPointer() == this) old->view()->removeFromSuperview();
  if (root_) {
    auto v = root_->view();
    Rect f = root_->wantsFullScreenLayout ? bounds() : Screen::main().applicationFrame();
    v->setFrame(f);
    insertSubview(v, 0);
  }
  if (visible) {
    if (old) old->endAppearanceTransition();
    if (root_) root_->endAppearanceTransition();
  }
}

void Window::layoutSubviews() {
  std::vector<std::shared_ptr<View>> overlays;
  for (auto& s : subviews())
    if (s->overlayLevel() > 0) overlays.push_back(s);
  // Raising overlays in ascending order leaves the highest in front, and equal levels keep their
  // order: levels 2, 0, 1 end as 0, 1, 2.
  std::stable_sort(overlays.begin(), overlays.end(),
                   [](auto& a, auto& b) { return a->overlayLevel() < b->overlayLevel(); });
  for (auto& o : overlays) bringSubviewToFront(o.get());
}

}  // namespace platform
