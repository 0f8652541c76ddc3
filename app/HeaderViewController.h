// The 44-point bar across the top of a grid container: the business's
// header picture (or its bar colour) behind the screen's title, a back
// button that closes the container, and at most one button, ready item or
// title view of the screen's own. Requests that come before the bar is
// dressed are kept and applied when it is.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace zv {

// What the header asks of the container it sits in.
class HeaderViewDelegate {
 public:
  virtual ~HeaderViewDelegate() = default;
  virtual void popViewFromContainer() = 0;
  virtual void moveBack() = 0;
};

class HeaderViewController : public platform::ViewController, public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(HeaderViewController, ViewController)
  HeaderViewController();
  ~HeaderViewController() override;

  static constexpr int kHeaderImageTag = 101;
  static constexpr int kTitleLabelTag = 1101;
  // A request's kind: a platform system item number, or this for an
  // information button.
  static constexpr int kInfoButtonKind = -1;
  static constexpr double kHeight = 44;

  std::weak_ptr<HeaderViewDelegate> delegate;
  std::string headerTitleText;
  bool masterView = false;
  std::shared_ptr<platform::Toolbar> toolBarController;
  std::shared_ptr<AsyncImageView> globalHeaderImageView;
  bool headerLoadedCompletely = false;
  bool addRightNavBarButton = false;
  int storedValue = 0;
  std::string buttonText;
  std::function<void()> buttonAction;
  std::shared_ptr<platform::BarButtonItem> storedItem;
  std::shared_ptr<platform::View> navigationView;

  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    return orientation == platform::InterfaceOrientation::Portrait;
  }

  // A button of the screen's own at the right end of the bar: a non-empty
  // text makes a bordered button with that title, else kind picks a system
  // item (or kInfoButtonKind). Shown once the bar is dressed.
  void addNavigationBarButtonWithType(int kind, const std::string& text, std::function<void()> action);
  void addButtonAfterViewLoaded();
  void addNavigationBarButtonItem(const std::shared_ptr<platform::BarButtonItem>& item);
  void addNavigationTitleView(const std::shared_ptr<platform::View>& view);
  // The title label, in these colours (white text when none is given).
  void setTitleTextWithTextColor(std::optional<platform::Color> textColor, std::optional<platform::Color> shadowColor);
  // The header picture behind the toolbar's items, with the colour layer over it.
  void setToolbarBack(const std::shared_ptr<platform::Image>& image, platform::Toolbar& toolbar);

  // The header picture arrived (or its download ended without one).
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size size) override;

 private:
  // Title, back button and the kept requests: the bar is ready for use.
  void dressBar();
  std::shared_ptr<platform::BarButtonItem> backItem_;
};

}  // namespace zv
