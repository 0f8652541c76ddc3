/*
 * Keeps a stack of child controllers and shows the last one's view between the bar and the
 * toolbar. Pushing, popping and replacing share one path: edit stack_, call transition with the
 * former top, release whatever left, then call stackDidChange. transition reads the new top from
 * stack_, so the stack must be changed before it runs. Frames are set in layoutContent, which the
 * container view's layout callback also runs.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/ContainerView.h"
#include "platform/ui/Screen.h"

namespace platform {

NavigationController::NavigationController()
    : bar_(std::make_shared<NavigationBar>()), toolbar_(std::make_shared<Toolbar>()) {}

// A null root, or one that already has a parent, is ignored and the stack starts empty.
NavigationController::NavigationController(const std::shared_ptr<ViewController>& root) : NavigationController() {
  if (root && !root->parentPointer()) {
    stack_.push_back(root);
    root->setParentViewController(this);
  }
}

// Children are shared and may outlive this controller, so their link back is cleared here. A child
// that names another parent is left alone.
NavigationController::~NavigationController() {
  for (auto& c : stack_)
    if (c->parentPointer() == this) c->setParentViewController(nullptr);
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& c) { c->setParentViewController(this); }

// Runs after transition, so a leaving screen still has its parent during its disappearance calls.
// Asking isViewLoaded first avoids loading a view just to remove it.
void NavigationController::release(const std::shared_ptr<ViewController>& c) {
  if (c->parentPointer() == this) c->setParentViewController(nullptr);
  if (c->isViewLoaded() && c->view()->superviewPointer() == view().get()) c->view()->removeFromSuperview();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (top && top->modalViewController()) return top->modalViewController();
  return top;
}

void NavigationController::loadView() {
  auto v = std::make_shared<ContainerView>(Screen::main().applicationFrame());
  // This controller owns both the view and the bar, so a strong capture in their callbacks would
  // form a cycle and keep all of them alive.
  std::weak_ptr<NavigationController> weak = weakAs<NavigationController>();
  v->onLayout = [weak] {
    if (auto self = weak.lock()) self->layoutContent();
  };
  bar_->onBack = [weak] {
    if (auto self = weak.lock()) self->popViewController(true);
  };
  // Must come before layoutContent, which returns early while no view is loaded.
  setView(v);
  v->addSubview(bar_);
  v->addSubview(toolbar_);
  if (auto top = topViewController()) v->insertSubview(top->view(), 0);
  layoutContent();
}

void NavigationController::viewWillAppear(bool animated) {
  // shown_ turns true only in viewDidAppear, so the first showing tells the delegate both calls
  // and later ones, such as a return from a modal screen, tell it nothing here.
  if (shown_) return;
  auto d = delegate();
  if (auto top = topViewController(); d && top) d->willShowViewController(*this, *top, animated);
}

void NavigationController::viewDidAppear(bool animated) {
  if (shown_) return;
  shown_ = true;
  auto d = delegate();
  if (auto top = topViewController(); d && top) d->didShowViewController(*this, *top, animated);
}

// Items go in stack order, so the bar's last item belongs to the top screen and the one before it
// supplies the back button.
void NavigationController::syncBar() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& c : stack_) items.push_back(c->navigationItem());
  bar_->setItems(std::move(items));
  if (auto top = topViewController()) toolbar_->setItems(top->toolbarItems);
}

void NavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  syncBar();
  Rect b = view()->bounds();
  // In a 320 by 460 view with only the bar shown, top is 44 and the screen gets Rect(0, 44, 320,
  // 416).
  double top = 0, bottom = b.height();
  bar_->hidden = barHidden_;
  if (!barHidden_) {
    bar_->setFrame(Rect(0, 0, b.width(), NavigationBar::kHeight));
    top = NavigationBar::kHeight;
  }
  toolbar_->hidden = toolbarHidden_;
  if (!toolbarHidden_) {
    toolbar_->setFrame(Rect(0, b.height() - Toolbar::kHeight, b.width(), Toolbar::kHeight));
    bottom -= Toolbar::kHeight;
  }
  if (auto c = topViewController()) {
    auto cv = c->view();
    // Index 0 puts the screen beneath the bar and the toolbar. The check leaves a view that is
    // already in place where it is.
    if (cv->superviewPointer() != view().get()) view()->insertSubview(cv, 0);
    cv->setFrame(Rect(0, top, b.width(), std::max(0.0, bottom - top)));
  }
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from, bool animated) {
  auto to = topViewController();
  // Delegate and appearance callbacks may drop the last outside reference, so this one holds the
  // controller until the end. It requires that a shared_ptr owns the controller.
  auto keep = shared_from_this();
  if (from != to && isViewLoaded()) {
    if (to) to->view();  // the incoming screen loads before anyone hears of the change
    auto d = delegate();
    if (d && to) d->willShowViewController(*this, *to, animated);
    // Read once, so that each begin call gets its matching end call even if a callback changes the
    // appearance state.
    bool onScreen = isAppeared();
    if (onScreen) {
      if (from) from->beginAppearanceTransition(false, animated);
      if (to) to->beginAppearanceTransition(true, animated);
    }
    if (from && from->isViewLoaded() && from->view()->superviewPointer() == view().get())
      from->view()->removeFromSuperview();
    layoutContent();
    if (onScreen) {
      if (from) from->endAppearanceTransition();
      if (to) to->endAppearanceTransition();
    }
    if (d && to) d->didShowViewController(*this, *to, animated);
  } else {
    // The entries below an unchanged top may differ now, so the bar still needs the new items.
    syncBar();
  }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& c, bool animated) {
  if (!c || c.get() == this || c->parentPointer() || c->presentingViewController()) return;
  // Taken before push_back, since topViewController would afterwards return the new screen.
  auto from = topViewController();
  stack_.push_back(c);
  adopt(c);
  transition(from, animated);
  stackDidChange();
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  stack_.pop_back();
  transition(popped, animated);
  release(popped);
  stackDidChange();
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* target,
                                                                                         bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == target; });
  // An unknown target and the current top both leave nothing to pop.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  auto from = topViewController();
  // With A, B, D and target A, this holds B and D, lowest first. Only D and A go through
  // transition; B was already hidden.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  transition(from, animated);
  for (auto& c : popped) release(c);
  stackDidChange();
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  auto from = topViewController();
  std::vector<std::shared_ptr<ViewController>> next;
  for (auto& c : controllers) {
    // Accepts this stack's own children and unattached screens, and drops nulls and repeats. From
    // A, B, a call with B, C, B gives B, C and later releases A.
    bool ours = c && (c->parentPointer() == this || (!c->parentPointer() && !c->presentingViewController()));
    if (ours && std::find(next.begin(), next.end(), c) == next.end()) next.push_back(c);
  }
  auto old = std::move(stack_);
  stack_ = std::move(next);
  for (auto& c : stack_) adopt(c);
  transition(from, animated);
  for (auto& c : old)
    if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) release(c);
  stackDidChange();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  layoutContent();
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
  toolbarHidden_ = hidden;
  layoutContent();
}

void NavigationController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  // A child's handler may change stack_, which would invalidate the loop's iterators, so it walks
  // a copy.
  auto children = stack_;
  for (auto& c : children) c->didReceiveMemoryWarning();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
  if (auto top = topViewController()) return {top};
  return {};
}

}  // namespace platform
