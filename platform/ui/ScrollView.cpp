/*
 * Scrolls by moving the view's bounds origin, so the current offset is read back from the bounds
 * and not stored separately. Offset changes here go through setContentOffset, which notifies the
 * delegate; scrollRectToVisible and userDrag first work out a target with clamp. A drag runs start
 * to finish within one call, including its settling move, while zooming resizes the content
 * without touching the offset.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace platform {

ScrollView::ScrollView() { clipsToBounds = true; }
ScrollView::ScrollView(Rect frame) : View(frame) { clipsToBounds = true; }

// Content 1000 high with a bottom inset of 20 in a 400-high view gives 620. Content shorter than
// the view would go negative, so the negated inset is the floor; that also keeps clamp's lower
// bound from exceeding its upper one, which std::clamp requires.
Point ScrollView::maxContentOffset() const {
  Rect b = bounds();
  return {std::max(-contentInset.left, contentSize.width + contentInset.right - b.width()),
          std::max(-contentInset.top, contentSize.height + contentInset.bottom - b.height())};
}

Point ScrollView::clamp(Point p) const {
  Point max = maxContentOffset();
  return {std::clamp(p.x, -contentInset.left, max.x), std::clamp(p.y, -contentInset.top, max.y)};
}

// Takes the offset as given, without clamping, which lets userDrag hold a position past the edge.
void ScrollView::setContentOffset(Point offset, bool animated) {
  Rect b = bounds();
  if (!(offset == b.origin)) {
    setBounds(Rect(offset.x, offset.y, b.width(), b.height()));
    if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
  }
  // The move has already happened; only the end notice waits, and it is sent even if the offset
  // did not change. The weak pointer keeps the timer from extending the view's life.
  if (animated) {
    std::weak_ptr<ScrollView> weak = weakAs<ScrollView>();
    RunLoop::main().postAfter(Duration(0.3), [weak] {
      if (auto self = weak.lock())
        if (auto d = self->scrollDelegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
  }
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
  Rect b = bounds();
  Point o = b.origin;
  if (rect.maxX() > b.maxX()) o.x = rect.maxX() - b.width();
  // Tested against the adjusted offset, so the leading edge wins when the rect is larger than the
  // view: with 0 to 100 visible, a rect from 150 to 300 gives 200, then 150.
  if (rect.minX() < o.x) o.x = rect.minX();
  if (rect.maxY() > b.maxY()) o.y = rect.maxY() - b.height();
  if (rect.minY() < o.y) o.y = rect.minY();
  setContentOffset(clamp(o), animated);
}

void ScrollView::setZoomScale(double scale, bool) {
  zoomScale_ = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
  auto d = scrollDelegate();
  // The zooming view keeps its own size and is drawn scaled about its
  // centre, placed so its scaled rectangle starts at the content's origin;
  // the content is that rectangle.
  if (auto zoomed = d ? d->viewForZoomingInScrollView(*this) : nullptr) {
    Rect f = zoomed->frame();
    zoomed->transform = AffineTransform::scale(zoomScale_, zoomScale_);
    // At scale 2 a width of 100 gives x = 50; growing about the centre then spans 0 to 200.
    zoomed->setFrame(Rect(f.width() * (zoomScale_ - 1) / 2, f.height() * (zoomScale_ - 1) / 2, f.width(), f.height()));
    contentSize = {f.width() * zoomScale_, f.height() * zoomScale_};
  }
  if (d) d->scrollViewDidZoom(*this);
}

void ScrollView::userDrag(double dx, double dy) {
  if (!scrollEnabled || !userInteractionEnabled) return;
  // Holds a shared owner, if there is one, so a delegate callback that drops the view cannot
  // destroy it mid-drag.
  auto keep = weak_from_this().lock();
  dragging_ = true;
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
  Point start = contentOffset();
  Point target{start.x + dx, start.y + dy};
  // A pull past the edge shows while the finger is down, as pull-to-refresh needs.
  bool canBounceY = bounces && (alwaysBounceVertical || contentSize.height > bounds().height());
  bool canBounceX = bounces && (alwaysBounceHorizontal || contentSize.width > bounds().width());
  Point held = clamp(target);
  if (canBounceY) held.y = target.y;
  if (canBounceX) held.x = target.x;
  setContentOffset(held);
  dragging_ = false;
  Point rest = clamp(target);
  if (pagingEnabled) {
    Rect b = bounds();
    if (b.width() > 0) rest.x = std::round(rest.x / b.width()) * b.width();
    if (b.height() > 0) rest.y = std::round(rest.y / b.height()) * b.height();
    // Rounding can pick a page beyond the last valid offset, so the result is clamped again.
    rest = clamp(rest);
  }
  // True when a bounce or page snap leaves distance to cover: pulled to -50 with no inset, the
  // view settles back to 0.
  bool decelerate = !(rest == contentOffset());
  if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, decelerate);
  if (decelerate) {
    decelerating_ = true;
    if (auto d = scrollDelegate()) d->scrollViewWillBeginDecelerating(*this);
    setContentOffset(rest);
    decelerating_ = false;
    if (auto d = scrollDelegate()) d->scrollViewDidEndDecelerating(*this);
  }
}

std::string ScrollView::dumpDetails() const {
  Point o = contentOffset();
  if (o.x == 0 && o.y == 0) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "offset %g,%g", o.x, o.y);
  return buf;
}

}  // namespace platform
