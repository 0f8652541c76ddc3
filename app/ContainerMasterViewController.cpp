/*
 * Runs a panel that lies over its parent view, with a header bar on top and the feature screens it
 * holds in subControllers. Loading the view builds the header and the pan recognizer and empties
 * that list, so screens are added after the view has loaded. Each appearance step is handed on to
 * the held screens. The drag, the pop-out and a direct request all close through moveBack, where
 * closing_ lets only the first one act. Held screens point back at the panel, so that link is cut
 * on unload and on destruction.
 */
#include "app/ContainerMasterViewController.h"

#include "framework/shell/AppShell.h"
#include "framework/screens/ChildViewHooks.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Screen.h"

namespace zv {

using platform::Rect;

void ContainerMasterViewController::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder&) {
    // The frame is read each time a view is built, not once at registration.
    auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
    view->backgroundColor = platform::Color::whiteColor();
    return view;
  });
}

std::shared_ptr<ContainerMasterViewController> ContainerMasterViewController::create() {
  // The constructor passes on only the layout's name, so the layout has to be registered before a
  // panel is made.
  if (!platform::LayoutRegistry::shared().contains(kInterfaceFile)) registerInterfaceFile();
  return std::make_shared<ContainerMasterViewController>();
}

ContainerMasterViewController::ContainerMasterViewController() : ViewController(kInterfaceFile) {}

ContainerMasterViewController::~ContainerMasterViewController() {
  // A screen that has been given another parent in the meantime keeps it; only links to this panel
  // are cut.
  for (auto& screen : subControllers)
    if (screen->parentPointer() == this) screen->setParentViewController(nullptr);
}

void ContainerMasterViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // The panel owns the recognizer, so a strong reference in its action would keep both alive for
  // good.
  std::weak_ptr<ContainerMasterViewController> weak = sharedAs<ContainerMasterViewController>();
  pan_ = std::make_shared<platform::PanGestureRecognizer>([weak](platform::GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->handleCircleMovement(static_cast<platform::PanGestureRecognizer&>(recognizer));
  });
  pan_->delegate = weakAs<platform::GestureRecognizerDelegate>();
  view()->addGestureRecognizer(pan_);

  headerView = std::make_shared<HeaderViewController>();
  headerView->delegate = weakAs<HeaderViewDelegate>();
  // Title and flag are set before the first call of view(), which loads the header.
  headerView->headerTitleText = titleText;
  headerView->masterView = masterViewSelected;
  auto header = headerView->view();
  header->backgroundColor = platform::Color::clear();
  header->setFrame(Rect(0, 0, view()->bounds().width(), HeaderViewController::kHeight));
  view()->addSubview(header);

  // Whatever was added before the view loaded is dropped here, so an opener has to ask for view()
  // before it calls addSubControllers.
  subControllers.clear();
}

void ContainerMasterViewController::viewDidUnload() {
  ViewController::viewDidUnload();
  headerView.reset();
  pan_.reset();
  // The screens move to a local list first, so subControllers is already empty while their unload
  // hooks run. The clear() that follows is needed because a moved-from vector has no specified
  // content.
  auto held = std::move(subControllers);
  subControllers.clear();
  for (auto& screen : held) {
    ChildViewHooks::forwardDidUnload(*screen);
    if (screen->parentPointer() == this) screen->setParentViewController(nullptr);
  }
}

void ContainerMasterViewController::addSubControllers(const std::shared_ptr<platform::ViewController>& screen) {
  if (!screen) return;
  // The screen reaches the shell's modal routing through this panel.
  screen->setParentViewController(this);
  // Nothing filters duplicates: a screen added twice would hear each appearance step twice.
  subControllers.push_back(screen);
}

// --- appearance, passed on to the screens held
//
// Besides the child-view hooks, each held screen hears its own appearance
// (a web tab loads its page as it appears); the platform's transition
// steps are idempotent, so a screen still shown when the container above
// it closes does not load again.

void ContainerMasterViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The loop runs over a copy, so a hook that changes subControllers neither breaks the iteration
  // nor frees a screen in the middle of its call. The three methods below do the same.
  auto held = subControllers;
  for (auto& screen : held) {
    ChildViewHooks::forward(*screen, ChildViewHooks::Event::WillAppear, animated);
    // Opens the transition that viewDidAppear ends; the disappearing pair works the same way with
    // false.
    screen->beginAppearanceTransition(true, animated);
  }
}

void ContainerMasterViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  auto held = subControllers;
  for (auto& screen : held) {
    ChildViewHooks::forward(*screen, ChildViewHooks::Event::DidAppear, animated);
    screen->endAppearanceTransition();
  }
}

void ContainerMasterViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  auto held = subControllers;
  for (auto& screen : held) {
    ChildViewHooks::forward(*screen, ChildViewHooks::Event::WillDisappear, animated);
    screen->beginAppearanceTransition(false, animated);
  }
}

void ContainerMasterViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  auto held = subControllers;
  for (auto& screen : held) {
    ChildViewHooks::forward(*screen, ChildViewHooks::Event::DidDisappear, animated);
    screen->endAppearanceTransition();
  }
}

bool ContainerMasterViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) {
  // On a phone this refuses every orientation, portrait included.
  return platform::Device::isPad() &&
         (o == platform::InterfaceOrientation::Portrait || o == platform::InterfaceOrientation::PortraitUpsideDown);
}

// --- the header

void ContainerMasterViewController::addNavigationBarButtonLeftWithType(int kind, const std::string& text,
                                                                       std::function<void()> action) {
  // Without a loaded header the request is dropped; the same holds for the two methods below.
  if (headerView) headerView->addNavigationBarButtonWithType(kind, text, std::move(action));
}

void ContainerMasterViewController::addNavigationBarButtonItem(const std::shared_ptr<platform::BarButtonItem>& item) {
  if (headerView) headerView->addNavigationBarButtonItem(item);
}

void ContainerMasterViewController::addNavigationTitleView(const std::shared_ptr<platform::View>& titleView) {
  if (headerView) headerView->addNavigationTitleView(titleView);
}

// --- closing

void ContainerMasterViewController::moveBack() {
  // A second request (the back button and a drag at once) must not close
  // the panel below as well.
  if (closing_) return;
  // Nothing sets this back to false, so a panel can be closed once and a new one is needed to open
  // again.
  closing_ = true;
  // The shell lets go of this panel first; the slide still needs it.
  auto self = sharedAs<ContainerMasterViewController>();
  if (auto shell = appDelegate()) shell->activateCurrentViewController();
  auto panel = view();
  auto parent = panel->superview();
  // The slide ends with the panel's left edge on the parent's right edge, x = 320 in a parent 320
  // wide. Without a parent the panel's own right edge serves instead.
  double right = parent ? parent->bounds().width() : panel->frame().maxX();
  platform::View::animate(
      kSlideSeconds,
      [panel, right] {
        Rect f = panel->frame();
        panel->setFrame(Rect(right, f.y(), f.width(), f.height()));
      },
      [self](bool) { self->removeObjectFromSuperview(); });
  // A panel with masterViewSelected set keeps its screens here; the destructor or viewDidUnload
  // unlinks them later.
  if (!masterViewSelected) {
    auto held = std::move(subControllers);
    subControllers.clear();
    for (auto& screen : held)
      if (screen->parentPointer() == this) screen->setParentViewController(nullptr);
  }
}

void ContainerMasterViewController::popViewFromContainer() {
  auto self = sharedAs<ContainerMasterViewController>();
  auto panel = view();
  // The panel swells by 5 % first and starts the slide only when that has ended, so the whole
  // close takes 0.4 + 0.4 = 0.8 s.
  platform::View::animate(
      kSlideSeconds, [panel] { panel->transform = platform::AffineTransform::scale(1.05, 1.05); },
      [self, panel](bool) {
        // The scale is undone before moveBack, which positions the panel by its frame.
        panel->transform = platform::AffineTransform::identity();
        self->moveBack();
      });
}

void ContainerMasterViewController::removeObjectFromSuperview() {
  // The check avoids loading a view merely to remove it.
  if (isViewLoaded()) view()->removeFromSuperview();
}

// --- the drag

bool ContainerMasterViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                                        platform::View& touched) {
  // Both ends of the range are exempt: 11111 and 11120 block the drag, 11110 and 11121 do not.
  return touched.tag < kFirstPanExemptTag || touched.tag > kLastPanExemptTag;
}

void ContainerMasterViewController::handleCircleMovement(platform::PanGestureRecognizer& recognizer) {
  // Once the closing slide has begun, the finger must no longer set the frame.
  if (closing_) return;
  auto panel = view();
  auto parent = panel->superview();
  // Measured in the parent, because the panel's own coordinates move along with the finger.
  platform::Point touch = recognizer.locationInView(parent.get());
  Rect f = panel->frame();
  switch (recognizer.state()) {
    case platform::GestureRecognizerState::Began:
      startingPoint = touch;
      break;
    case platform::GestureRecognizerState::Changed:
      // The 5 points are a threshold and are not subtracted: from a start at 50, a touch at 55
      // does nothing and one at 56 puts the panel at x = 6. A move to the left never shifts it.
      if (touch.x > startingPoint.x + 5) panel->setFrame(Rect(touch.x - startingPoint.x, f.y(), f.width(), f.height()));
      break;
    case platform::GestureRecognizerState::Ended:
    case platform::GestureRecognizerState::Cancelled: {
      double moved = touch.x - startingPoint.x;
      platform::Point start = startingPoint;
      startingPoint = {};
      // At a width of 320 the limit is 320 / 100 * 40 = 128, so 128 points spring back and 129
      // close.
      if (moved > f.width() / 100 * 40) {
        moveBack();
      } else if (touch.x != 0 && start.x != 0) {
        platform::View::animate(kSnapBackSeconds, [panel] {
          Rect now = panel->frame();
          panel->setFrame(Rect(0, now.y(), now.width(), now.height()));
        });
      }
      break;
    }
    case platform::GestureRecognizerState::Possible:
      break;
  }
}

}  // namespace zv
