// A screen: owns its root view (loaded lazily, unloaded on a memory warning
// when off screen), hears the appearance lifecycle, carries the items bars
// show for it, and presents other screens modally. Links to parents and
// presenters are weak; a controller owns what it presents.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceIdiom.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace platform {

class NavigationController;
class TabBarController;

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

class ViewController : public Responder {
 public:
  ZV_CLASS_NAME(ViewController, Responder)
  ViewController();
  // layoutName: the interface file loadView builds the view from.
  explicit ViewController(std::string layoutName);
  ~ViewController() override;

  // --- the view
  // Loads the view on first use: loadView, then viewDidLoad, once per load.
  // Screens are main-thread only; builds with thread checks (the default)
  // check the view, the title, presentation and appearance calls.
  std::shared_ptr<View> view(platform::SourceLocation where = platform::SourceLocation::current());
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view, platform::SourceLocation where = platform::SourceLocation::current());
  // Builds the view from the interface file named layoutName when one is
  // registered, else makes an empty view the size of the application frame.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewDidUnload() {}

  // --- lifecycle
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  // Lets go of the view when it is in no window (viewDidUnload follows);
  // containers pass the warning to their children.
  virtual void didReceiveMemoryWarning();
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::Portrait;
  }
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }

  // --- what bars show
  const std::string& title() const { return title_; }
  // Also the navigation item's and tab bar item's title.
  void setTitle(const std::string& title, platform::SourceLocation where = platform::SourceLocation::current());
  std::shared_ptr<NavigationItem> navigationItem();
  std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems;
  bool hidesBottomBarWhenPushed = false;
  bool wantsFullScreenLayout = false;
  Size contentSizeForViewInPopover{320, 1100};

  // --- links (weak)
  // The container holding this screen, else (as the platform did) the screen presenting it.
  std::shared_ptr<ViewController> parentViewController() const;
  // Containers set and clear it; a container clears its children's links when it goes.
  void setParentViewController(ViewController* parent) { parent_ = parent; }
  ViewController* parentPointer() const { return parent_; }
  // The nearest navigation (tab bar) controller among this screen's ancestors.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  std::shared_ptr<Responder> nextResponder() const override;

  // --- modal presentation
  // Shows controller over this screen (or over the screen this one already
  // presents) and keeps it until dismissed.
  void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                  platform::SourceLocation where = platform::SourceLocation::current());
  // Dismisses what this screen presents; called on the presented screen, it
  // asks its presenter.
  void dismissModalViewController(bool animated, platform::SourceLocation where = platform::SourceLocation::current());
  std::shared_ptr<ViewController> modalViewController() const { return modal_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenter_.lock(); }
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;

  std::string layoutName;

  // --- appearance plumbing for containers and windows: will* on begin,
  // did* on end, each at most once per change, passed to the children
  // whose views show.
  void beginAppearanceTransition(bool appearing, bool animated, platform::SourceLocation where = platform::SourceLocation::current());
  void endAppearanceTransition(platform::SourceLocation where = platform::SourceLocation::current());
  // The children whose views show inside this controller's view.
  virtual std::vector<std::shared_ptr<ViewController>> visibleChildren() const { return {}; }
  // The controller whose content is frontmost: the top of the modal chain,
  // then the visible children, depth first.
  std::shared_ptr<ViewController> frontmostController();

 protected:
  // Where a presented controller's view goes: the window of this view.
  virtual Rect modalFrame() const;

 private:
  // Takes the modal chain above this screen away; this screen hears its
  // return when the modal had hidden it.
  void removeModal(bool animated);

  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  std::shared_ptr<View> view_;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  ViewController* parent_ = nullptr;
  std::shared_ptr<ViewController> modal_;
  std::weak_ptr<ViewController> presenter_;
  Appearance appearance_ = Appearance::Disappeared;
  bool animatedTransition_ = false;
  bool loading_ = false;
  // Set while the modal this screen presents covers it and took its appearance.
  bool hiddenByModal_ = false;
};

}  // namespace platform
