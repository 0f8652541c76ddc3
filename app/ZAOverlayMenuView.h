// The strip of tab tiles the grid home lays along one edge: a paged scroll
// view with one tile per tab in the order of the tab list, ending, in More
// mode, in a More tile that opens the list of the remaining tabs. Along the
// top or bottom it shows rows of tiles paged sideways with a page
// indicator; down the left or right an 80-point column paged vertically.
// A strip that starts folded has a handle that folds and unfolds it. It
// also finds the first music tab and publishes how many tile slots it shows.
#pragma once
#include <memory>
#include <vector>

#include "app/UICustomScrollButton.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

namespace zv {

// Object store: the number of tile slots the strip shows (an int); the
// More list of the grid layout starts after them.
inline const char* const kNumberOfVisibleColumns = "numberOfVisibleColumns";
// The tab id of the More tile: the grid home opens the full tab list for it.
inline const char* const kMoreTabId = "1";

class ZAOverlayMenuView : public platform::View, public platform::ScrollViewDelegate {
 public:
  ZV_CLASS_NAME(ZAOverlayMenuView, View)
  enum Position { Top = 0, Right = 1, Left = 2, Bottom = 3 };
  static constexpr double kColumnWidth = 80;
  static constexpr double kHandleSize = 28;
  static constexpr double kFoldSeconds = 0.4;
  static constexpr double kSweepSeconds = 2.0;

  // Reads the settings' rows (below 1 counts as 1) and the row height.
  ZAOverlayMenuView(std::weak_ptr<UICustomScrollButtonDelegate> delegate, int position, bool folded);
  explicit ZAOverlayMenuView(platform::Rect frame);

  // Lays the strip out in view and adds it there.
  void setParentView(const std::shared_ptr<platform::View>& view);
  // The start-up sweep: the tiles slide in from below and, from the last
  // page, scroll back to the first.
  void animateIcons();
  void animatedContentView();

  void setUpContentView();
  void setupMainButton();
  void addMenuItemToScroll();
  void findMusicControllerTabId();
  platform::Rect createMainFrameForPosition(int position, int rows) const;
  platform::Rect createFoldedMainFrameForPosition(int position) const;
  void createFoldedMainButton();
  void createUnFoldedMainButton();
  void mainButtonPressed();
  void foldWithAnimationDuration(double seconds);
  void unfoldWithAnimationDuration(double seconds);
  std::shared_ptr<UICustomScrollButton> customButtonWithTab(const platform::Value& tab, platform::Rect frame);

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

  std::weak_ptr<UICustomScrollButtonDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<UICustomScrollButtonDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<platform::ScrollView>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<platform::Button>& mainButton() const { return mainButton_; }
  const std::vector<std::shared_ptr<UICustomScrollButton>>& tiles() const { return tiles_; }
  int position() const { return position_; }
  int numberOfRows() const { return numberOfRows_; }
  bool isFolded() const { return foldView_; }
  double rowHeight() const { return overlayHeightRow_; }

  long long musicControllerTabId = 0;

 private:
  bool moreMode() const;
  // The settings' cols; below 1 counts as 4.
  int columns() const;

  std::weak_ptr<UICustomScrollButtonDelegate> delegate_;
  int position_ = Bottom;
  int numberOfRows_ = 1;
  bool foldView_ = false;
  double overlayHeightRow_ = 65;
  platform::Rect parentFrame_;
  std::shared_ptr<platform::ScrollView> contentView_;
  std::shared_ptr<platform::PageControl> pageControl_;
  std::shared_ptr<platform::Button> mainButton_;
  // The strip owns its tiles; their views sit in the scroll view.
  std::vector<std::shared_ptr<UICustomScrollButton>> tiles_;
};

}  // namespace zv
