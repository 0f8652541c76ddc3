// A carousel of item views that the user swipes through: a linear row, a
// cover flow, a cylinder, or a layout the delegate gives as a 3-D transform
// per item. The item in the middle is the current one; a drag moves by
// whole items; items may wrap around. The 3-D transforms are projected
// with the carousel's perspective onto each item's position, scale and
// drawing order, since views are drawn in two dimensions. Only the items
// the carousel shows, and those next to the middle one, have views: the
// data source is asked for an item's view when it comes into sight and the
// view is let go when it leaves, so a carousel of any length costs what is
// on screen.
#pragma once
#include <array>
#include <map>
#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace platform {

class Carousel;

// A 4 x 4 transform applied to row vectors (x, y, z, 1), as the platform's
// layer transforms are: rotate and translate put their step before this one.
struct Transform3D {
  std::array<std::array<double, 4>, 4> m{};
  static Transform3D identity();
  // Turned by angle (radians) about the axis (x, y, z).
  Transform3D rotated(double angle, double x, double y, double z) const;
  Transform3D translated(double x, double y, double z) const;
  Transform3D concat(const Transform3D& after) const;
  // (x, y, z, w) of a point.
  std::array<double, 4> apply(double x, double y, double z) const;
};

enum class CarouselType { Linear, CoverFlow, Cylinder, Custom };

class CarouselDataSource {
 public:
  virtual ~CarouselDataSource() = default;
  virtual int numberOfItemsInCarousel(Carousel&) = 0;
  virtual std::shared_ptr<View> carouselViewForItemAtIndex(Carousel&, int index) = 0;
  // Shown beyond the ends when the items do not wrap (half each side).
  virtual int numberOfPlaceholdersInCarousel(Carousel&) { return 0; }
  virtual std::shared_ptr<View> carouselPlaceholderViewAtIndex(Carousel&, int) { return nullptr; }
};

class CarouselDelegate {
 public:
  virtual ~CarouselDelegate() = default;
  // The distance between item centres; 0: the first item view's width.
  virtual double carouselItemWidth(Carousel&) { return 0; }
  // The Custom layout: the item view's transform at offset items from the
  // middle (negative to the left); it may also set the view's alpha.
  virtual Transform3D carouselTransformForItemView(Carousel&, View&, double offset) {
    (void)offset;
    return Transform3D::identity();
  }
  virtual bool carouselShouldWrap(Carousel&) { return false; }
  virtual void carouselDidSelectItemAtIndex(Carousel&, int) {}
  virtual void carouselCurrentItemIndexDidChange(Carousel&) {}
  virtual void carouselWillBeginDragging(Carousel&) {}
  virtual void carouselDidEndDragging(Carousel&, bool /*willDecelerate*/) {}
  virtual void carouselDidEndDecelerating(Carousel&) {}
  virtual void carouselDidEndScrollingAnimation(Carousel&) {}
};

class Carousel : public View {
 public:
  ZV_CLASS_NAME(Carousel, View)
  explicit Carousel(Rect frame);

  std::weak_ptr<CarouselDataSource> dataSource;
  std::weak_ptr<CarouselDelegate> delegate;
  CarouselType type = CarouselType::Linear;
  // The perspective term of every projected transform.
  double perspective = -1.0 / 500.0;

  void setType(CarouselType t);
  // Asks the data source for the count and the views in sight anew.
  void reloadData();
  int numberOfItems() const { return count_; }
  int currentItemIndex() const;
  void scrollToItemAtIndex(int index);
  double itemWidth() const;
  // The item view at index (nullptr when there is none or it is out of sight).
  std::shared_ptr<View> itemViewAtIndex(int index) const;
  // The transform of the item at offset items from the middle, by type.
  Transform3D transformForItemAtOffset(View& item, double offset);

  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  // Items this many places from the middle one keep their views out of
  // sight too, so the next step's pictures are on their way.
  static constexpr int kNearby = 2;
  // The farthest an item is looked for on either side of the middle one.
  static constexpr int kReach = 50;

  void dragged(GestureRecognizer& pan);
  double wrappedOffset(int index) const;
  double offsetOf(int index);
  bool wraps();
  // Views for the items in sight and nearby, none for the rest; then each placed.
  void layoutItems();
  void loadItemsInSight();
  // Whether an item of the items' size at offset would show within the bounds.
  bool wouldShow(View& item, double offset);

  int count_ = 0;
  double scrollOffset_ = 0;  // the middle item, in items
  // The size of the first item view since the last reload: an item out of
  // sight is judged at it.
  Size itemSize_{};
  bool itemSizeKnown_ = false;
  // Stands for an item without a view when the delegate's transform asks for one.
  std::shared_ptr<View> probe_;
  std::map<int, std::shared_ptr<View>> items_;         // index -> the container shown
  std::map<int, std::shared_ptr<View>> placeholders_;  // -1, -2 ... left; count, count + 1 ... right
};

}  // namespace platform
