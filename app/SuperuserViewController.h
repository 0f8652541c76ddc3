// The developer's start screen: type an app code, optionally empty the
// caches, and launch the app for that code in a new root screen that takes
// the launcher's place. A developer build puts it in the window
// (ZembraVaruAppDelegate::showSuperuserViewController), which then owns it.
#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zv {

class RootViewController;

class SuperuserViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(SuperuserViewController, ViewController)
  // Tags the interface file gives, so a script can reach the controls.
  static constexpr int kAppCodeTag = 1291;
  static constexpr int kFlushCacheTag = 1292;
  static constexpr int kShowInactiveTabsTag = 1293;

  // From the interface file "SuperuserViewController".
  static std::shared_ptr<SuperuserViewController> create();
  // Registers its interface file. No tab makes this screen: the runner's
  // developer start shows it, so it is not in the screen registry.
  static void registerClass();
  explicit SuperuserViewController(std::string layoutName);

  // --- outlets
  std::shared_ptr<platform::TextField> appCode;
  std::shared_ptr<platform::Switch> flushCache;
  // Shown, never read.
  std::shared_ptr<platform::Switch> showInactiveTabs;
  std::shared_ptr<platform::Button> launchButton;
  std::shared_ptr<platform::Label> lbl_Super_EnterCode;
  std::shared_ptr<platform::Label> lbl_Super_RemoveCache;
  std::shared_ptr<platform::Label> lbl_Super_DisplayTab;
  std::shared_ptr<platform::Button> btn_Super_LaunchApp;

  // The root screen launched last, kept while its view shows.
  std::shared_ptr<RootViewController> launchedRootViewController;

  void viewDidLoad() override;

  // --- actions
  // Flushes when asked, stores the code ("0" for none), puts a new root
  // screen in the launcher's place and starts its configuration load.
  void launchApp();
  void hideKeyboard();
};

}  // namespace zv
