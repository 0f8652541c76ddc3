// The grid layout's sliding panel: a full-size screen over the grid home
// holding one feature screen under its own header bar. It slides in from
// the right, closes on the header's back button or when dragged more than
// 40 % of its width to the right, and passes its appearance steps on to the
// screens it holds through the parent bases' child-view hooks.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/HeaderViewController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ContainerMasterViewController : public platform::ViewController,
                                      public HeaderViewDelegate,
                                      public platform::GestureRecognizerDelegate {
 public:
  ZV_CLASS_NAME(ContainerMasterViewController, ViewController)
  static constexpr const char* kInterfaceFile = "ContainerMasterViewController";
  // Touches that start on views with these tags (the mini player's bar,
  // the music and podcast controls) never drag the panel.
  static constexpr int kFirstPanExemptTag = 11111;
  static constexpr int kLastPanExemptTag = 11120;
  static constexpr double kSlideSeconds = 0.4;
  static constexpr double kSnapBackSeconds = 0.3;

  // From the interface file "ContainerMasterViewController" (both idioms).
  static std::shared_ptr<ContainerMasterViewController> create();
  static void registerInterfaceFile();
  ContainerMasterViewController();
  ~ContainerMasterViewController() override;

  // Set by the opener before the view loads.
  bool masterViewSelected = false;
  std::string titleText;
  std::shared_ptr<HeaderViewController> headerView;
  std::vector<std::shared_ptr<platform::ViewController>> subControllers;
  platform::Point startingPoint;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // The opener also adds the screen's view to this screen's view.
  void addSubControllers(const std::shared_ptr<platform::ViewController>& screen);

  // --- the header, for the screen held (through the application delegate)
  void addNavigationBarButtonLeftWithType(int kind, const std::string& text, std::function<void()> action);
  void addNavigationBarButtonItem(const std::shared_ptr<platform::BarButtonItem>& item);
  void addNavigationTitleView(const std::shared_ptr<platform::View>& view);

  // --- closing
  void viewWillHide() { moveBack(); }
  // The shell makes the screen below current, then the panel slides out to
  // the right and leaves its parent; a panel the shell opened lets go of
  // its screen at once. Only the first call acts.
  void moveBack() override;
  // A pop-out, then moveBack.
  void popViewFromContainer() override;
  void removeObjectFromSuperview();
  bool isClosing() const { return closing_; }

  // --- the drag
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, platform::View& touched) override;
  void handleCircleMovement(platform::PanGestureRecognizer& recognizer);

 private:
  std::shared_ptr<platform::PanGestureRecognizer> pan_;
  bool closing_ = false;
};

}  // namespace zv
