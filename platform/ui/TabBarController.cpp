/*
 * Shows one child controller at a time above a tab bar and gathers those that don't fit behind a
 * More tab. Selections by index, by controller or by tap end in show(), which swaps the views, and
 * syncTabBar() then rebuilds the slots from the controller list. A controller opened from More is
 * lent to the More navigation stack: openInMore() moves it or its screens there, and
 * moreStackChanged() gives it back once that stack is down to its list. Lent screens have to be
 * returned before the list changes or another one is opened.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/ContainerView.h"
#include "platform/ui/MoreListController.h"
#include "platform/ui/MoreNavigationController.h"
#include "platform/ui/Screen.h"

namespace platform {

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {
  // A tablet's bar has room for eight items, a phone's for five.
  maxVisibleTabs = Screen::main().isPad() ? 8 : 5;
  moreItem_ = std::make_shared<TabBarItem>(TabBarSystemItem::More, 0);
}

// Children refer to their parent by plain pointer, so it is cleared here, but only where it still
// points to this controller.
TabBarController::~TabBarController() {
  for (auto& c : controllers_)
    if (c->parentPointer() == this) c->setParentViewController(nullptr);
  if (moreNav_ && moreNav_->parentPointer() == this) moreNav_->setParentViewController(nullptr);
}

// Made on first use, which can be as early as syncTabBar() filling a bar that has a More tab.
std::shared_ptr<NavigationController> TabBarController::moreNavigationController() {
  if (!moreNav_) {
    moreList_ = std::make_shared<MoreListController>(*this);
    auto nav = std::make_shared<MoreNavigationController>(moreList_);
    std::weak_ptr<TabBarController> weak = weakAs<TabBarController>();
    nav->onStackChange = [weak] {
      if (auto self = weak.lock()) self->moreStackChanged();
    };
    moreNav_ = nav;
    moreNav_->setTabBarItem(moreItem_);
    moreNav_->setParentViewController(this);
  }
  return moreNav_;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::moreViewControllers() const {
  if (!hasMoreTab()) return {};
  // The last visible slot belongs to More. With a limit of 5 and seven controllers, indexes 0 to 3
  // have slots of their own and 4 to 6 are listed under More.
  return {controllers_.begin() + (maxVisibleTabs - 1), controllers_.end()};
}

std::size_t TabBarController::visibleSlotCount() const {
  return hasMoreTab() ? static_cast<std::size_t>(std::max(1, maxVisibleTabs)) : controllers_.size();
}

std::shared_ptr<ViewController> TabBarController::controllerForSlot(std::size_t slot) {
  if (slot >= visibleSlotCount()) return nullptr;
  // The More slot has no entry in controllers_, so it must be recognised before the list is
  // indexed.
  if (hasMoreTab() && slot + 1 == visibleSlotCount()) return moreNavigationController();
  return controllers_[slot];
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
  // Comes first, while the old list and the lent screens still belong together.
  returnBorrowed();
  auto previous = selected_;
  // The old children are detached before the new list is read; otherwise a controller in both
  // lists would be skipped below as already having a parent.
  for (auto& c : controllers_)
    if (c->parentPointer() == this) c->setParentViewController(nullptr);
  controllers_.clear();
  for (auto& c : controllers) {
    // Leaves out nulls, controllers that have a parent and repeats, so the resulting indexes can
    // differ from those in the argument.
    if (!c || c->parentPointer() || std::find(controllers_.begin(), controllers_.end(), c) != controllers_.end())
      continue;
    controllers_.push_back(c);
    c->setParentViewController(this);
  }
  std::shared_ptr<ViewController> next;
  // The selection survives if its controller is still in the list. The More controller is not in
  // controllers_, so when it was selected the first tab takes over.
  if (previous && std::find(controllers_.begin(), controllers_.end(), previous) != controllers_.end()) {
    next = previous;
  } else if (!controllers_.empty()) {
    next = controllers_.front();
  }
  if (next && hasMoreTab()) {
    auto it = std::find(controllers_.begin(), controllers_.end(), next);
    // A controller that now falls behind the More tab cannot stay selected directly. With a limit
    // of 5, index 4 or above gives way to the first.
    if (it - controllers_.begin() >= maxVisibleTabs - 1) next = controllers_.front();
  }
  // Cleared so that show() below has no outgoing controller; the old one's view and appearance
  // calls are handled here instead.
  selected_ = nullptr;
  if (previous && previous != next && previous->isViewLoaded()) {
    if (previous->isAppeared()) {
      previous->beginAppearanceTransition(false, false);
      previous->view()->removeFromSuperview();
      previous->endAppearanceTransition();
    } else {
      previous->view()->removeFromSuperview();
    }
  }
  // An unchanged selection is put back without show(), so its view gets no new appearance calls.
  if (previous == next) selected_ = next;
  else if (next) show(next);
  syncTabBar();
}

int TabBarController::selectedIndex() const {
  if (!selected_) return kNotFound;
  // While More is shown, the answer is the index of the controller opened from it, or kNotFound
  // when the list itself is showing.
  if (selected_ == moreNav_) {
    auto opened = opened_.lock();
    if (!opened) return kNotFound;
    auto it = std::find(controllers_.begin(), controllers_.end(), opened);
    return it == controllers_.end() ? kNotFound : static_cast<int>(it - controllers_.begin());
  }
  auto it = std::find(controllers_.begin(), controllers_.end(), selected_);
  return it == controllers_.end() ? kNotFound : static_cast<int>(it - controllers_.begin());
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(controllers_.size())) return;
  auto c = controllers_[static_cast<std::size_t>(index)];
  if (hasMoreTab() && index >= maxVisibleTabs - 1) {
    // A controller behind More has no slot of its own, so More is selected first and the
    // controller is then opened on its stack.
    show(moreNavigationController());
    openInMore(c, false);
  } else {
    show(c);
  }
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  // The null check matters because moreNav_ is null until first used and would equal a null
  // argument.
  if (controller && controller == moreNav_) {
    show(moreNav_);
    return;
  }
  auto it = std::find(controllers_.begin(), controllers_.end(), controller);
  if (it != controllers_.end()) setSelectedIndex(static_cast<int>(it - controllers_.begin()));
}

void TabBarController::userSelectSlot(std::size_t slot) {
  auto c = controllerForSlot(slot);
  if (!c || !c->tabBarItem()->enabled) return;
  // Holds a reference for the whole call, since a delegate may drop the last other one.
  auto keep = shared_from_this();
  auto d = delegate();
  // The delegate can refuse before anything changes. It is asked, and told afterwards, for a
  // repeated tap on the shown tab too.
  if (d && !d->shouldSelectViewController(*this, *c)) return;
  if (c == selected_) {
    // Tapping the shown tab again goes back to its first screen.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) {
      // For More, going back to the first screen also has to return what was lent, and it happens
      // without animation.
      if (nav == moreNav_) returnBorrowed();
      else nav->popToRootViewController(true);
    }
  } else {
    show(c);
  }
  if (d) d->didSelectViewController(*this, *c);
}

void TabBarController::show(const std::shared_ptr<ViewController>& controller) {
  if (!controller || controller == selected_) {
    syncTabBar();
    return;
  }
  auto from = selected_;
  // Set before layoutContent(), which places the view of whatever selected_ holds.
  selected_ = controller;
  if (isViewLoaded()) {
    // Loads the incoming view before the appearance calls begin.
    controller->view();
    bool onScreen = isAppeared();
    if (onScreen) {
      // Both transitions begin before the views are swapped and end after layoutContent() has
      // placed the new one. Off screen the swap happens without them.
      if (from) from->beginAppearanceTransition(false, false);
      controller->beginAppearanceTransition(true, false);
    }
    // The old view is removed only if it is still inside this controller's view.
    if (from && from->isViewLoaded() && from->view()->superviewPointer() == view().get())
      from->view()->removeFromSuperview();
    layoutContent();
    if (onScreen) {
      if (from) from->endAppearanceTransition();
      controller->endAppearanceTransition();
    }
  }
  syncTabBar();
}

void TabBarController::returnBorrowed() {
  if (!moreNav_) return;
  moreNav_->popToRootViewController(false);
  // Called directly as well, so the return doesn't depend on the pop reporting a change; a second
  // run finds the borrowed references already cleared.
  moreStackChanged();
}

void TabBarController::moreStackChanged() {
  // More than one controller on the stack means something is still open above the list, so nothing
  // is returned yet.
  if (!moreNav_ || moreNav_->viewControllers().size() > 1) return;
  // Only the root screen goes back, and only if the lender's stack is still empty. Of lent screens
  // A, B and C, the lender gets A.
  if (auto from = borrowedFrom_.lock(); from && borrowedRoot_ && from->viewControllers().empty())
    from->setViewControllers({borrowedRoot_});
  borrowedFrom_.reset();
  borrowedRoot_.reset();
  opened_.reset();
  // A plain controller lost its parent when it was pushed onto More, so it is adopted again here.
  for (auto& c : controllers_)
    if (!c->parentPointer()) c->setParentViewController(this);
}

void TabBarController::openInMore(const std::shared_ptr<ViewController>& controller, bool animated) {
  auto nav = moreNavigationController();
  // Returns an earlier loan first. It also clears opened_, so opened_ must be set after this call.
  returnBorrowed();
  if (selected_ != nav) show(nav);
  opened_ = controller;
  if (auto inner = std::dynamic_pointer_cast<NavigationController>(controller)) {
    // A navigation controller's screens move onto the More stack while open there.
    auto stack = inner->viewControllers();
    if (stack.empty()) return;
    borrowedFrom_ = inner;
    borrowedRoot_ = stack.front();
    // The lender is emptied before the pushes, so no screen sits on two stacks; its root was saved
    // above for the return.
    inner->setViewControllers({});
    // Only the top screen is pushed with animation, so a stack of three appears as one movement.
    for (std::size_t i = 0; i < stack.size(); ++i) nav->pushViewController(stack[i], animated && i + 1 == stack.size());
  } else {
    // Detached from this controller before the More stack takes it.
    controller->setParentViewController(nullptr);
    nav->pushViewController(controller, animated);
  }
  syncTabBar();
}

void TabBarController::syncTabBar() {
  std::vector<std::shared_ptr<TabBarItem>> items;
  // Stays -1 when no slot holds the selected controller, which the bar reads as none.
  int selectedSlot = -1;
  for (std::size_t i = 0; i < visibleSlotCount(); ++i) {
    auto c = controllerForSlot(i);
    items.push_back(c->tabBarItem());
    if (c == selected_) selectedSlot = static_cast<int>(i);
  }
  tabBar_->setItems(std::move(items));
  tabBar_->selectedIndex = selectedSlot;
}

void TabBarController::loadView() {
  auto v = std::make_shared<ContainerView>(Screen::main().applicationFrame());
  // The view and the bar are owned from here, so handlers with a strong reference would form a
  // cycle and keep the controller alive.
  std::weak_ptr<TabBarController> weak = weakAs<TabBarController>();
  v->onLayout = [weak] {
    if (auto self = weak.lock()) self->layoutContent();
  };
  tabBar_->onTap = [weak](std::size_t slot) {
    if (auto self = weak.lock()) self->userSelectSlot(slot);
  };
  setView(v);
  v->addSubview(tabBar_);
  layoutContent();
}

void TabBarController::layoutContent() {
  if (!isViewLoaded()) return;
  syncTabBar();
  Rect b = view()->bounds();
  bool hideBar = false;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(selected_)) {
    // A pushed screen that hides the bar keeps it hidden for every screen pushed above it.
    const auto stack = nav->viewControllers();
    // Starts at 1 because the root was not pushed, so its own flag doesn't count.
    for (std::size_t i = 1; i < stack.size() && !hideBar; ++i) hideBar = stack[i] && stack[i]->hidesBottomBarWhenPushed;
  }
  tabBar_->hidden = hideBar;
  // In a view 460 high the content gets 411 points above the 49-point bar, or all 460 when the bar
  // is hidden.
  double barTop = hideBar ? b.height() : b.height() - TabBar::kHeight;
  tabBar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
  if (selected_) {
    auto cv = selected_->view();
    // Index 0 puts the content behind the tab bar, which is already a subview.
    if (cv->superviewPointer() != view().get()) view()->insertSubview(cv, 0);
    cv->setFrame(Rect(0, 0, b.width(), barTop));
  }
}

void TabBarController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  // Loops over a copy, because a child's handler could replace the list while it is being read.
  auto children = controllers_;
  for (auto& c : children) c->didReceiveMemoryWarning();
  if (moreNav_) moreNav_->didReceiveMemoryWarning();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::visibleChildren() const {
  // Only the selected child counts as visible; while More is selected that is its navigation
  // controller, not the controller opened in it.
  if (selected_) return {selected_};
  return {};
}

}  // namespace platform
