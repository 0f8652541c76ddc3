// A view whose bounds origin is the scroll position over a larger content
// size. Drags come from the driver (userDrag); the delegate, held weakly,
// hears every move.
#pragma once
#include <memory>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView : public View {
 public:
  ZV_CLASS_NAME(ScrollView, View)
  ScrollView();
  explicit ScrollView(Rect frame);

  void setDelegate(const std::shared_ptr<ScrollViewDelegate>& d) { scrollDelegate_ = d; }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  Point contentOffset() const { return bounds().origin; }
  // Tells the delegate scrollViewDidScroll; animated also ends with
  // scrollViewDidEndScrollingAnimation on the clock.
  void setContentOffset(Point offset, bool animated = false);
  // The largest offset the content allows (never below the negated top-left inset).
  Point maxContentOffset() const;
  void scrollRectToVisible(Rect rect, bool animated);
  // Within the minimum and maximum. The delegate's zooming view is drawn at
  // that scale from the content's origin, and the content size becomes its
  // scaled size.
  void setZoomScale(double scale, bool animated = false);
  double zoomScale() const { return zoomScale_; }

  // A finger drag that moves the content by (dx, dy) points (positive dy
  // reveals content further down), clamped to the content unless bouncing
  // is asked for, then, when paging, snapped to the nearest page. Tells the
  // delegate will/did drag, scroll and deceleration as a real drag does.
  void userDrag(double dx, double dy);

  std::string dumpDetails() const override;

  Size contentSize;
  EdgeInsets contentInset;
  EdgeInsets scrollIndicatorInsets;
  bool scrollEnabled = true;
  bool pagingEnabled = false;
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool showsHorizontalScrollIndicator = true;
  bool showsVerticalScrollIndicator = true;
  bool scrollsToTop = true;
  bool directionalLockEnabled = false;
  double minimumZoomScale = 1;
  double maximumZoomScale = 1;
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

 private:
  Point clamp(Point p) const;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
  double zoomScale_ = 1;
  bool dragging_ = false;
  bool decelerating_ = false;
};

}  // namespace platform
