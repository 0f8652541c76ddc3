/*
 * Shows a screen where an app code is typed and launched, its layout built in code instead of read
 * from an interface file. create() makes sure the builder is registered; loading the view runs the
 * builder, which fills the screen's outlets and connects its actions, and viewDidLoad() then sets
 * the texts. launchApp() saves the choices in the user defaults and puts a new root controller in
 * this screen's place.
 */
#include "app/SuperuserViewController.h"

#include "app/RootViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "framework/content/AMCache.h"
#include "framework/shell/AppShell.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace zv {

using platform::Rect;

namespace {

// Both the registry key and the interface name create() passes to the screen; the two must match
// for the builder to be found.
constexpr const char* kLayout = "SuperuserViewController";

std::shared_ptr<platform::Label> makeCaption(Rect frame) {
  auto label = std::make_shared<platform::Label>(frame);
  label->font = platform::Font::boldSystemFont(15);
  // Zero lets the caption wrap over as many lines as fit.
  label->numberOfLines = 0;
  return label;
}

std::shared_ptr<platform::View> buildSuperuserLayout(platform::Responder& owner) {
  // Null when the owner is another class; the view is then returned complete but with no outlets
  // or actions connected.
  auto* screen = dynamic_cast<SuperuserViewController*>(&owner);
  Rect frame = platform::Screen::main().applicationFrame();
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::lightGray();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  // Behind everything: a tap outside the field puts the keyboard away.
  auto backdrop = std::make_shared<platform::Control>(Rect(0, 0, frame.width(), frame.height()));
  backdrop->autoresizingMask = view->autoresizingMask;
  // Added first, so it lies below the field, switches and button, and gets only the touches they
  // do not take.
  view->addSubview(backdrop);

  // Centres a column 280 wide: on a 320-point screen x is 20. The switches start at x + 186 and
  // are 94 wide, so they end at the column's right edge, 300.
  const double x = (frame.width() - 280) / 2;
  auto enterCode = makeCaption(Rect(x, 40, 280, 21));
  auto code = std::make_shared<platform::TextField>(Rect(x, 66, 280, 31));
  code->tag = SuperuserViewController::kAppCodeTag;
  code->borderStyle = platform::TextBorderStyle::RoundedRect;
  code->backgroundColor = platform::Color::whiteColor();
  code->autocapitalizationType = platform::TextAutocapitalizationType::None;
  code->autocorrection = false;
  code->returnKeyType = platform::ReturnKeyType::Done;
  auto removeCache = makeCaption(Rect(x, 116, 180, 42));
  auto flush = std::make_shared<platform::Switch>(Rect(x + 186, 122, 94, 27));
  flush->tag = SuperuserViewController::kFlushCacheTag;
  auto displayTab = makeCaption(Rect(x, 170, 180, 42));
  auto inactive = std::make_shared<platform::Switch>(Rect(x + 186, 176, 94, 27));
  inactive->tag = SuperuserViewController::kShowInactiveTabsTag;
  auto launch = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(x, 232, 280, 44));
  for (auto& v : std::initializer_list<std::shared_ptr<platform::View>>{enterCode, code, removeCache, flush, displayTab,
                                                                        inactive, launch})
    view->addSubview(v);

  if (!screen) return view;
  screen->appCode = code;
  screen->flushCache = flush;
  screen->showInactiveTabs = inactive;
  screen->launchButton = launch;
  screen->btn_Super_LaunchApp = launch;
  screen->lbl_Super_EnterCode = enterCode;
  screen->lbl_Super_RemoveCache = removeCache;
  screen->lbl_Super_DisplayTab = displayTab;
  // The screen holds the view, which holds the controls and their actions; a strong pointer in an
  // action would close that circle and keep the screen alive for good.
  std::weak_ptr<SuperuserViewController> weak = screen->sharedAs<SuperuserViewController>();
  launch->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->launchApp();
  });
  backdrop->addTarget(platform::ControlEvent::TouchDown, [weak] {
    if (auto self = weak.lock()) self->hideKeyboard();
  });
  return view;
}

}  // namespace

void SuperuserViewController::registerClass() {
  platform::LayoutRegistry::shared().add(kLayout, buildSuperuserLayout);
}

std::shared_ptr<SuperuserViewController> SuperuserViewController::create() {
  // Registers on first use, so the screen can be created even if registerClass() was not called at
  // launch.
  if (!platform::LayoutRegistry::shared().contains(kLayout)) registerClass();
  return std::make_shared<SuperuserViewController>(kLayout);
}

SuperuserViewController::SuperuserViewController(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {}

void SuperuserViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // Each outlet is checked because the builder fills them only for an owner it recognises.
  if (lbl_Super_EnterCode) lbl_Super_EnterCode->text = localizedString("Enter App Code");
  if (lbl_Super_RemoveCache) lbl_Super_RemoveCache->text = localizedString("Flush local cache before launching");
  if (lbl_Super_DisplayTab) lbl_Super_DisplayTab->text = localizedString("Display tabs still in development");
  if (btn_Super_LaunchApp) btn_Super_LaunchApp->setTitle(localizedString("Launch App"));
  // Offers the code stored last time; after a launch with an empty field that is "0".
  if (appCode) appCode->text = platform::UserDefaults::standard().stringForKey(kAppCode);
}

void SuperuserViewController::hideKeyboard() {
  if (appCode) appCode->resignFirstResponder();
}

void SuperuserViewController::launchApp() {
  // Taking this screen off the window below may drop the last other reference to it while the
  // method is still running.
  auto keepAlive = shared_from_this();
  // A field left editing off screen would take the shakes that leave the app.
  hideKeyboard();
  auto& defaults = platform::UserDefaults::standard();
  if (flushCache && flushCache->isOn()) {
    AMCache::purgeExpiredItemsFromCache(0);
    // Without the stored tab list, the launched app cannot start from the previous one's tabs.
    defaults.removeObjectForKey(kTabs);
  }
  std::string code = appCode ? appCode->text : std::string();
  // Stored before the new root controller is created, so that it finds this code from the start.
  // An empty field is stored as "0".
  defaults.setString(kAppCode, code.empty() ? "0" : code);

  // No interface file: the launched app has no splash art of its own.
  auto root = std::make_shared<RootViewController>("");
  launchedRootViewController = root;
  // Adopting makes root the shell's controller but does not show its view; the steps below do
  // that.
  if (auto shell = std::dynamic_pointer_cast<ZembraVaruAppDelegate>(appDelegate()))
    shell->adoptRootViewController(root);
  // Calling view() on a screen that was never shown would load it only to remove it.
  if (isViewLoaded()) {
    auto mine = view();
    auto parent = mine->superview();
    auto* window = dynamic_cast<platform::Window*>(parent.get());
    // As the window's root controller, this screen is replaced through the window. Otherwise its
    // view is swapped inside whatever parent holds it.
    if (window && window->rootViewController().get() == this) {
      window->setRootViewController(root);
    } else if (parent) {
      auto launched = root->view();
      launched->setFrame(mine->frame());
      // Inserted while this view is still in the parent, since its position is the reference;
      // removing it first would lose the place in the stacking order.
      parent->insertSubviewAbove(launched, mine.get());
      mine->removeFromSuperview();
    }
  }
  // Comes last, so the splash starts once the new view, where there is one to replace, is in
  // position.
  root->showSplash();
}

}  // namespace zv
