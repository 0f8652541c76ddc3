/*
 * Loads a screen's view on first use, links the screen to its container or presenter, and steps it
 * through a four-state appearance cycle. Containers and windows call begin, change the view tree,
 * then call end, so the will and did callbacks bracket the change; both calls pass on to visible
 * children. Presenting and dismissing follow the same bracket while they join or cut the modal_
 * and presenter_ links. Several methods call shared_from_this, so a controller must already be
 * held by a shared_ptr when they run.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace platform {

ViewController::ViewController() = default;
ViewController::ViewController(std::string name) : layoutName(std::move(name)) {}

// The view can outlive its controller when something else holds it, so its back link is cleared
// here.
ViewController::~ViewController() {
  if (view_) view_->setOwningController(nullptr);
}

std::shared_ptr<View> ViewController::view(platform::SourceLocation where) {
  requireMainThread("A screen", where);
  // loading_ stops a loadView that itself calls view() from recursing; such a call gets whatever
  // view_ holds so far, possibly null.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    // Covers an override of loadView that sets no view.
    if (!view_) setView(std::make_shared<View>(Screen::main().applicationFrame()));
    loading_ = false;
    // Runs with view_ set and loading_ cleared, so an override can call view() freely.
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view, platform::SourceLocation where) {
  requireMainThread("A screen", where);
  if (view_ == view) return;
  if (view_) view_->setOwningController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setOwningController(shared_from_this());
}

void ViewController::loadView() {
  if (!layoutName.empty()) {
    // The loader receives this controller and may set the view itself; the returned view is used
    // only if none was set. With neither, the blank white view below serves.
    auto built = LayoutRegistry::shared().load(layoutName, *this);
    if (!view_ && built) setView(built);
    if (view_) return;
  }
  auto v = std::make_shared<View>(Screen::main().applicationFrame());
  v->backgroundColor = Color::whiteColor();
  setView(v);
}

void ViewController::didReceiveMemoryWarning() {
  // A view inside a superview is kept, and so is one in the middle of a transition. After an
  // unload the next view() call loads afresh.
  if (!view_ || view_->superview() || appearance_ != Appearance::Disappeared) return;
  view_->setOwningController(nullptr);
  view_.reset();
  viewDidUnload();
}

void ViewController::setTitle(const std::string& title, platform::SourceLocation where) {
  requireMainThread("A screen", where);
  title_ = title;
  // title_ is already set, so an item created by this call starts with the new title and an
  // existing one is updated.
  navigationItem()->title = title;
  tabBarItem()->title = title;
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
  if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr, 0);
  return tabBarItem_;
}

std::shared_ptr<ViewController> ViewController::parentViewController() const {
  // Locking the weak pointer gives null for a parent no longer held by a shared_ptr, where
  // shared_from_this would throw.
  if (parent_) return std::static_pointer_cast<ViewController>(parent_->weak_from_this().lock());
  return presenter_.lock();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Only container links are followed, so a presented screen does not find its presenter's
  // navigation controller.
  for (ViewController* p = parent_; p; p = p->parent_)
    if (dynamic_cast<NavigationController*>(p))
      return std::static_pointer_cast<NavigationController>(p->weak_from_this().lock());
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (dynamic_cast<TabBarController*>(p))
      return std::static_pointer_cast<TabBarController>(p->weak_from_this().lock());
  return nullptr;
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_) {
    if (auto s = view_->superview()) return s;
  }
  return parentViewController();
}

// --- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated, platform::SourceLocation where) {
  requireMainThread("A screen", where);
  if (appearing) {
    // Repeating the current direction does nothing, for the children as well. A reversal is
    // accepted: Disappearing goes to Appearing and viewDidDisappear is never sent.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    // Loads the view first, so viewDidLoad comes before viewWillAppear.
    view();
    appearance_ = Appearance::Appearing;
    animatedTransition_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    animatedTransition_ = animated;
    viewWillDisappear(animated);
  }
  for (auto& child : visibleChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition(platform::SourceLocation where) {
  requireMainThread("A screen", where);
  // The state changes before the callback, so isAppeared() is already true inside viewDidAppear.
  // Without a begun transition the call stops here.
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(animatedTransition_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(animatedTransition_);
  } else {
    return;
  }
  for (auto& child : visibleChildren()) child->endAppearanceTransition();
}

std::shared_ptr<ViewController> ViewController::frontmostController() {
  if (modal_) return modal_->frontmostController();
  auto children = visibleChildren();
  if (!children.empty() && children.back()) return children.back()->frontmostController();
  return std::static_pointer_cast<ViewController>(shared_from_this());
}

// --- modal presentation

Rect ViewController::modalFrame() const {
  // Used for covering presentations only; sheets get a frame computed from the screen bounds.
  Screen& screen = Screen::main();
  return screen.applicationFrame();
}

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                                platform::SourceLocation where) {
  requireMainThread("A screen", where);
  if (!controller || controller.get() == this) return;
  // Children present through the controller that fills the screen, on top of what it already shows.
  auto host = std::static_pointer_cast<ViewController>(shared_from_this());
  // Climbs to the outermost container, then to the top of its modal chain. From a tab whose tab
  // bar already presents A, the host is A.
  while (host->parent_) {
    auto p = host->parentViewController();
    if (!p) break;
    host = p;
  }
  while (host->modal_) host = host->modal_;
  if (controller->presenter_.lock() || controller->parent_) return;  // already shown elsewhere

  auto window = host->view_ ? host->view_->window() : nullptr;
  if (!window) window = Window::keyWindow();
  host->modal_ = controller;
  controller->presenter_ = host;

  Rect frame = host->modalFrame();
  bool covers = controller->modalPresentationStyle == ModalPresentationStyle::FullScreen ||
                !Screen::main().isPad();
  // Centres the sheet: on 768x1024 bounds a form sheet is placed at x (768-540)/2 = 114, y
  // (1024-620)/2 = 202.
  if (!covers) {
    Rect b = Screen::main().bounds();
    Size s = controller->modalPresentationStyle == ModalPresentationStyle::FormSheet ? Size{540, 620}
                                                                                      : Size{768, b.height() - 20};
    frame = Rect((b.width() - s.width) / 2, (b.height() - s.height) / 2, s.width, s.height);
  }
  bool onScreen = host->isAppeared();
  auto modalView = controller->view();
  modalView->setFrame(frame);
  // Remembered for the dismissal: a presenter whose view lies inside another
  // (a tab bar on the root's view) stays in place, so where its view is
  // cannot tell whether it was hidden.
  host->hiddenByModal_ = onScreen && covers;
  // A host that is not on screen sends no callbacks, though the links and views are still set up.
  if (onScreen) {
    if (covers) host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
  }
  if (window) window->addSubview(modalView);
  if (covers && host->view_ && host->view_->superview() == window) host->view_->removeFromSuperview();
  if (onScreen) {
    if (covers) host->endAppearanceTransition();
    controller->endAppearanceTransition();
  }
}

void ViewController::dismissModalViewController(bool animated, platform::SourceLocation where) {
  requireMainThread("A screen", where);
  if (!modal_) {
    // The presenter has modal_ set, so this goes up one step at most. With neither link the call
    // does nothing.
    if (auto p = presenter_.lock()) p->dismissModalViewController(animated);
    return;
  }
  removeModal(animated);
}

void ViewController::removeModal(bool animated) {
  auto keep = shared_from_this();
  // Whatever the modal presents goes with it, unseen: only the screens of
  // the chain that show are seen leaving, and only this one coming back.
  std::vector<std::shared_ptr<ViewController>> chain;
  // These strong references keep the presented controllers alive after the modal_ links are reset
  // below.
  for (auto c = modal_; c; c = c->modal_) chain.push_back(c);
  std::vector<std::shared_ptr<ViewController>> leaving;
  // Top of the chain first. If this screen presents A and A presents a full-screen B, only B is
  // listed, as A has already disappeared; with B as a sheet on a pad, B leaves and then A.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->isAppeared()) leaving.push_back(*it);
  bool returns = hiddenByModal_ && !leaving.empty();
  // The lowest of the chain's views still on a window: this screen's view goes back below it.
  std::shared_ptr<View> lowest;
  for (auto& c : chain)
    if (c->view_ && c->view_->window()) {
      lowest = c->view_;
      break;
    }
  auto window = lowest ? lowest->window() : nullptr;
  bool viewRemoved = view_ && !view_->superview();

  for (auto& c : leaving) c->beginAppearanceTransition(false, animated);
  if (returns) beginAppearanceTransition(true, animated);
  // Must come before the loop below, which takes the view used as the anchor off the window.
  if (window && viewRemoved) window->insertSubviewBelow(view_, lowest.get());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto& c = *it;
    if (c->view_) c->view_->removeFromSuperview();
    c->modal_.reset();
    c->hiddenByModal_ = false;
    // Clearing the presenter lets the controller be presented again. viewWillDisappear still sees
    // the link; viewDidDisappear does not.
    c->presenter_.reset();
  }
  modal_.reset();
  hiddenByModal_ = false;
  for (auto& c : leaving) c->endAppearanceTransition();
  if (returns) endAppearanceTransition();
}

}  // namespace platform
