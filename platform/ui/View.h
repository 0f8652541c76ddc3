// A rectangle in the retained view tree: geometry in points, subviews it
// owns, a weak link to its superview, and what the renderer draws (colour,
// alpha, layer, transform). Views live on the main run loop only.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include "platform/foundation/MainThread.h"
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AffineTransform.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace platform {

class GestureRecognizer;
class Window;

enum ViewAutoresizing : unsigned {
  ViewAutoresizingNone = 0,
  ViewAutoresizingFlexibleLeftMargin = 1 << 0,
  ViewAutoresizingFlexibleWidth = 1 << 1,
  ViewAutoresizingFlexibleRightMargin = 1 << 2,
  ViewAutoresizingFlexibleTopMargin = 1 << 3,
  ViewAutoresizingFlexibleHeight = 1 << 4,
  ViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center,
  Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight,
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

class View : public Responder {
 public:
  ZV_CLASS_NAME(View, Responder)
  View();
  explicit View(Rect frame);
  ~View() override;

  // --- geometry (the frame is the untransformed rectangle in the superview;
  // the transform applies about its centre)
  Rect frame() const { return frame_; }
  // Views are main-thread only; builds with thread checks (the default)
  // check it here, in the other geometry and tree calls and in layout.
  void setFrame(Rect frame, platform::SourceLocation where = platform::SourceLocation::current());
  // Origin is the scroll position of the content; size is the frame's.
  Rect bounds() const { return Rect(boundsOrigin_.x, boundsOrigin_.y, frame_.width(), frame_.height()); }
  void setBounds(Rect bounds, platform::SourceLocation where = platform::SourceLocation::current());
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point c, platform::SourceLocation where = platform::SourceLocation::current());
  // Resizes to sizeThatFits(current size).
  virtual void sizeToFit();
  virtual Size sizeThatFits(Size size) const { return size; }

  // --- tree
  std::shared_ptr<View> superview() const;
  View* superviewPointer() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adding a view that already has a superview moves it; adding this view or
  // one of its ancestors is ignored.
  void addSubview(const std::shared_ptr<View>& view, platform::SourceLocation where = platform::SourceLocation::current());
  void insertSubview(const std::shared_ptr<View>& view, std::size_t index, platform::SourceLocation where = platform::SourceLocation::current());
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling, platform::SourceLocation where = platform::SourceLocation::current());
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling, platform::SourceLocation where = platform::SourceLocation::current());
  void bringSubviewToFront(const View* view, platform::SourceLocation where = platform::SourceLocation::current());
  void sendSubviewToBack(const View* view, platform::SourceLocation where = platform::SourceLocation::current());
  void removeFromSuperview(platform::SourceLocation where = platform::SourceLocation::current());
  bool isDescendantOfView(const View* view) const;
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  // The window at the root of this view's tree, if the root is one.
  std::shared_ptr<Window> window() const;

  // --- the controller whose root view this is (set by the controller)
  std::shared_ptr<Responder> owningController() const { return controller_.lock(); }
  void setOwningController(const std::shared_ptr<Responder>& controller) { controller_ = controller; }
  std::shared_ptr<Responder> nextResponder() const override;

  // --- layout: runs on every pass the driver, the renderer or a caller asks for
  virtual void layoutSubviews() {}
  // Lays out this view, then its subtree, now.
  void layoutIfNeeded(platform::SourceLocation where = platform::SourceLocation::current());
  void setNeedsLayout() {}
  void setNeedsDisplay() {}

  // --- hit testing and coordinates
  // The deepest visible, interactive view containing point (in this view's coordinates).
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const { return bounds().contains(point); }
  Point convertPointToSuperview(Point p) const;
  Point convertPointFromSuperview(Point p) const;
  // to == nullptr: the root of this view's tree (the window).
  Point convertPoint(Point p, const View* to) const;
  Point convertPointFrom(Point p, const View* from) const;
  // Bounding box of the converted corners.
  Rect convertRect(Rect r, const View* to) const;
  Rect convertRectFrom(Rect r, const View* from) const;

  // --- what the driver reads: the text a person sees on this view itself
  // (not its subviews), and extra state shown in the tree dump.
  virtual std::string visibleText() const { return ""; }
  virtual std::string dumpDetails() const { return ""; }
  // Above 0: a window keeps this view in front of ordinary content, higher
  // levels in front of lower (popovers, then sheets, then alerts).
  virtual int overlayLevel() const { return 0; }

  // --- gestures: the view owns them; removing one detaches it.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer, platform::SourceLocation where = platform::SourceLocation::current());
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // --- animation: the end state applies at once; completion (finished = true)
  // fires on the main run loop after delay + duration.
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool)> completion = {});
  static void animate(double duration, double delay, const std::function<void()>& changes,
                      std::function<void(bool)> completion = {});
  static void transition(const std::shared_ptr<View>& view, double duration, const std::function<void()>& changes,
                         std::function<void(bool)> completion = {});
  static void beginAnimations(const std::string& animationId = "");
  static void setAnimationDuration(double seconds);
  static void setAnimationDelay(double seconds);
  static void setAnimationCurve(AnimationCurve curve);
  static void setAnimationDidStop(std::function<void()> didStop);
  static void commitAnimations();

  // --- drawing state
  int tag = 0;
  Color backgroundColor = Color::clear();
  double alpha = 1;
  bool hidden = false;
  bool opaque = false;
  bool clipsToBounds = false;
  bool userInteractionEnabled = true;
  unsigned autoresizingMask = ViewAutoresizingNone;
  bool autoresizesSubviews = true;
  ContentMode contentMode = ContentMode::ScaleToFill;
  AffineTransform transform;
  Layer layer;
  // Names an image-only control for the driver and the dump.
  std::string accessibilityLabel;

  // --- what the view has asked for and not yet shown
  // A mark says a picture (or other content) this view asked for is on its
  // way: read, decoded, or queued for either. It counts while any copy of it
  // lives, so whatever loads holds it until the content is in (or failed,
  // or cancelled); it may be dropped on any thread. A screenshot waits,
  // bounded, for the views it shows to have none.
  using LoadingMark = std::shared_ptr<void>;
  LoadingMark markLoading();
  bool isLoading() const;

 protected:
  // Called after the bounds' origin or size changed.
  virtual void boundsDidChange() {}
  virtual void didMoveToSuperview() {}
  virtual void willRemoveSubview(View*) {}
  // Counts the changes to the subview list (adding, removing, reordering),
  // so a view can tell its list is as it left it.
  std::uint64_t subviewChanges() const { return subviewChanges_; }

 private:
  // A pass over the subviews (layout, autoresizing) runs code that may add,
  // remove or reorder them. Rather than copy the list for every pass, the
  // pass walks it in place, and the first change to the list while a pass
  // runs copies it as it stood for that pass (and any pass around it): each
  // view of the list at the start is visited once and kept alive until the
  // pass ends.
  struct SubviewPass {
    SubviewPass* outer = nullptr;
    bool copied = false;
    std::vector<std::shared_ptr<View>> before;
  };
  template <typename Visit>
  void forEachSubview(Visit&& visit);
  void subviewsWillChange();
  void layoutTree(platform::SourceLocation where);
  void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
  void detachFromSuperview();
  std::size_t indexOf(const View* view) const;

  Rect frame_;
  Point boundsOrigin_;
  // Cleared by the superview's destructor; never dangles.
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  SubviewPass* pass_ = nullptr;  // the innermost pass running over subviews_
  std::uint64_t subviewChanges_ = 0;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::weak_ptr<Responder> controller_;
  // Shared with the marks, which may outlive the view.
  std::shared_ptr<std::atomic<int>> loading_;
};

}  // namespace platform
