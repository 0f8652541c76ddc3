/*
 * Keeps one scroll position, counted in items, and derives from it which item views exist, where
 * they sit and how they overlap. A reload, a scroll or a layout pass ends in layoutItems, which
 * first loads and drops views through loadItemsInSight and then projects the remaining ones by
 * transformForItemAtOffset. Drags change nothing until they end, when they become a whole number
 * of steps for scrollToItemAtIndex. Whether items wrap is asked of the delegate each time, and it
 * decides both the range of the position and the offset at which an item is placed.
 */
#include "platform/ui/Carousel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

Transform3D Transform3D::identity() {
  Transform3D t;
  for (int i = 0; i < 4; ++i) t.m[i][i] = 1;
  return t;
}

// Points are row vectors, so the product this * after applies this transform first and after
// second.
Transform3D Transform3D::concat(const Transform3D& after) const {
  Transform3D out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[r][k] * after.m[k][c];
      out.m[r][c] = sum;
    }
  return out;
}

Transform3D Transform3D::rotated(double angle, double x, double y, double z) const {
  double length = std::sqrt(x * x + y * y + z * z);
  // An axis of zero length has no direction and would divide by zero below, so the transform is
  // returned as it is.
  if (length == 0) return *this;
  x /= length, y /= length, z /= length;
  double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Transform3D r = identity();
  r.m[0] = {t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0};
  r.m[1] = {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0};
  r.m[2] = {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0};
  return r.concat(*this);
}

Transform3D Transform3D::translated(double x, double y, double z) const {
  Transform3D t = identity();
  t.m[3] = {x, y, z, 1};
  return t.concat(*this);
}

// The fourth value is left undivided: callers divide x and y by it to project the point, after
// checking that it is well above zero.
std::array<double, 4> Transform3D::apply(double x, double y, double z) const {
  std::array<double, 4> in{x, y, z, 1}, out{};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) out[c] += in[k] * m[k][c];
  return out;
}

Carousel::Carousel(Rect frame) : View(frame) {
  clipsToBounds = true;
  // The recognizer is the carousel's own, so it never outlives it.
  auto pan = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) { dragged(g); });
  addGestureRecognizer(pan);
}

void Carousel::setType(CarouselType t) {
  type = t;
  setNeedsLayout();
}

bool Carousel::wraps() {
  auto d = delegate.lock();
  return d && d->carouselShouldWrap(*this) && count_ > 0;
}

// Takes the first source that has an answer: a positive width from the delegate, the view of item
// 0 if it is loaded, the size remembered since the last reload, and finally the carousel's own
// width.
double Carousel::itemWidth() const {
  auto d = delegate.lock();
  double w = d ? d->carouselItemWidth(const_cast<Carousel&>(*this)) : 0;
  if (w > 0) return w;
  auto first = items_.find(0);
  if (first != items_.end()) return first->second->frame().width();
  return itemSizeKnown_ ? itemSize_.width : bounds().width();
}

void Carousel::reloadData() {
  for (auto& [i, view] : items_) view->removeFromSuperview();
  for (auto& [i, view] : placeholders_) view->removeFromSuperview();
  items_.clear();
  placeholders_.clear();
  // Makes the next loaded view set the common size again, as the new data may come with views of
  // another size.
  itemSizeKnown_ = false;
  auto source = dataSource.lock();
  count_ = source ? std::max(0, source->numberOfItemsInCarousel(*this)) : 0;
  if (!source) return;
  if (!wraps()) {
    int placeholders = std::max(0, source->numberOfPlaceholdersInCarousel(*this));
    for (int p = 0; p < placeholders; ++p) {
      auto view = source->carouselPlaceholderViewAtIndex(*this, p);
      if (!view) continue;
      // The first half go before the first item, the rest after the last.
      int at = p < (placeholders + 1) / 2 ? -1 - p : count_ + (p - (placeholders + 1) / 2);
      addSubview(view);
      placeholders_[at] = view;
    }
  }
  // Keeps the position across a reload where it still exists: at item 4 of 5, a reload down to 3
  // items lands on item 2.
  scrollOffset_ = count_ > 0 ? std::clamp(scrollOffset_, 0.0, static_cast<double>(count_ - 1)) : 0;
  layoutItems();
}

// Gives -1 when there are no items, otherwise an index from 0 to count_ - 1.
int Carousel::currentItemIndex() const {
  if (count_ == 0) return -1;
  int i = static_cast<int>(std::lround(scrollOffset_)) % count_;
  return i < 0 ? i + count_ : i;
}

void Carousel::scrollToItemAtIndex(int index) {
  if (count_ == 0) return;
  int before = currentItemIndex();
  // With 5 items, index -1 becomes 4 when wrapping and 0 when not.
  scrollOffset_ = wraps() ? (((index % count_) + count_) % count_) : std::clamp(index, 0, count_ - 1);
  // The new middle item's view is there for whoever hears of it.
  layoutItems();
  if (currentItemIndex() != before)
    if (auto d = delegate.lock()) d->carouselCurrentItemIndexDidChange(*this);
}

std::shared_ptr<View> Carousel::itemViewAtIndex(int index) const {
  auto it = items_.find(index);
  return it == items_.end() ? nullptr : it->second;
}

double Carousel::offsetOf(int index) { return wraps() ? wrappedOffset(index) : index - scrollOffset_; }

// Takes the shorter way round when items wrap. With 5 items and the last in the middle, item 0
// starts at -4, which is below -2.5, so it becomes 1 and sits just to the right.
double Carousel::wrappedOffset(int index) const {
  double o = index - scrollOffset_;
  if (count_ > 0 && const_cast<Carousel*>(this)->wraps()) {
    double n = count_;
    o = std::fmod(o, n);
    if (o > n / 2) o -= n;
    if (o < -n / 2) o += n;
  }
  return o;
}

Transform3D Carousel::transformForItemAtOffset(View& item, double offset) {
  double w = itemWidth();
  Transform3D t = Transform3D::identity();
  // Set first so that it acts last: the moves and turns added below are applied to a point before
  // the perspective is.
  t.m[2][3] = perspective;
  switch (type) {
    case CarouselType::Linear:
      return t.translated(offset * w, 0, 0);
    case CarouselType::CoverFlow: {
      const double tilt = 0.9, spacing = 0.25;
      // The side shift, depth and turn reach their full value one place from the middle; farther
      // items differ only by the spacing. At width 120 the first neighbour is at x 84, the second
      // at 114, both at depth -60.
      double clamped = std::clamp(offset, -1.0, 1.0);
      double x = (clamped * 0.5 * tilt + offset * spacing) * w;
      double z = std::fabs(clamped) * -w * 0.5;
      return t.translated(x, 0, z).rotated(-clamped * M_PI_2 * tilt, 0, 1, 0);
    }
    case CarouselType::Cylinder: {
      int n = std::max(count_, 1);
      double step = 2 * M_PI / n;
      // Half an item over the tangent of half a step makes neighbours meet edge to edge: 5 items
      // of width 120 give about 82.6. The minimum is needed for one or two items, where the
      // quotient is hugely negative or almost zero.
      double radius = std::max(0.01, w / 2 / std::tan(step / 2));
      // Read from right to left: the item is pushed out by the radius, turned about the axis, and
      // the whole is moved back so that the middle item ends up at almost zero depth and full
      // size.
      return t.translated(0, 0, -radius).rotated(offset * step, 0, 1, 0).translated(0, 0, radius + 0.01);
    }
    case CarouselType::Custom:
      // The delegate's transform is used as returned; the perspective set above is not added to
      // it.
      if (auto d = delegate.lock()) return d->carouselTransformForItemView(*this, item, offset);
      return t;
  }
  return t;
}

void Carousel::layoutSubviews() {
  View::layoutSubviews();
  layoutItems();
}

// Projects the centre and both side edges as layoutItems does and tests the resulting rectangle
// against the bounds. A point whose fourth value is near zero or negative cannot be projected, so
// such an item counts as not shown. Alpha is reset first, since an earlier custom layout may have
// left it low.
bool Carousel::wouldShow(View& item, double offset) {
  const Size size = itemSize_;
  item.alpha = 1;
  Transform3D t = transformForItemAtOffset(item, offset);
  // The custom layout may fade the item out.
  if (item.alpha < 0.01) return false;
  auto centre = t.apply(0, 0, 0);
  auto left = t.apply(-size.width / 2, 0, 0);
  auto right = t.apply(size.width / 2, 0, 0);
  if (centre[3] <= 0.01 || left[3] <= 0.01 || right[3] <= 0.01 || size.width <= 0) return false;
  const double scale = std::fabs(right[0] / right[3] - left[0] / left[3]) / size.width;
  if (scale <= 0.001) return false;
  const double width = size.width * scale, height = size.height / centre[3];
  const Rect b = bounds();
  const Rect seen(b.midX() + centre[0] / centre[3] - width / 2, b.midY() + centre[1] / centre[3] - height / 2, width,
                  height);
  return seen.maxX() > b.minX() && seen.minX() < b.maxX() && seen.maxY() > b.minY() && seen.minY() < b.maxY();
}

void Carousel::loadItemsInSight() {
  auto source = dataSource.lock();
  if (!source || count_ == 0) {
    for (auto& [i, view] : items_) view->removeFromSuperview();
    items_.clear();
    return;
  }
  auto load = [&](int index) -> View* {
    if (auto it = items_.find(index); it != items_.end()) return it->second.get();
    auto view = source->carouselViewForItemAtIndex(*this, index);
    // A refused view is not recorded, so the data source is asked for it again at the next pass.
    if (!view) return nullptr;
    if (!itemSizeKnown_) {
      itemSize_ = view->frame().size;
      itemSizeKnown_ = true;
    }
    addSubview(view);
    items_[index] = view;
    return view.get();
  };
  const bool wrapping = wraps();
  const int middle = currentItemIndex();
  // The middle item first: the others are judged at its size.
  load(middle);
  // Each index once, however few the items when they wrap.
  const int reach = wrapping ? std::min(kReach, count_ / 2) : kReach;
  std::vector<int> wanted;
  for (int k = -reach; k <= reach; ++k) {
    int index = middle + k;
    if (wrapping)
      index = ((index % count_) + count_) % count_;
    else if (index < 0 || index >= count_)
      continue;
    // With an even count the two ends of the reach meet: 4 items give a reach of 2, and both -2
    // and 2 name the same item.
    if (std::find(wanted.begin(), wanted.end(), index) != wanted.end()) continue;
    const double offset = offsetOf(index);
    bool show = std::fabs(offset) <= kNearby;
    if (!show) {
      auto it = items_.find(index);
      if (it == items_.end()) {
        if (!probe_) probe_ = std::make_shared<View>(Rect(0, 0, itemSize_.width, itemSize_.height));
        // The one probe serves all items without a view and is sized anew for each, because the
        // delegate is handed it and the size may have changed since a reload.
        probe_->setFrame(Rect(0, 0, itemSize_.width, itemSize_.height));
      }
      show = wouldShow(it != items_.end() ? *it->second : *probe_, offset);
    }
    if (show) wanted.push_back(index);
  }
  // Views no longer wanted go before new ones are loaded; erase returns the next entry, which
  // keeps the loop valid.
  for (auto it = items_.begin(); it != items_.end();) {
    if (std::find(wanted.begin(), wanted.end(), it->first) != wanted.end()) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    it = items_.erase(it);
  }
  for (int index : wanted) load(index);
}

void Carousel::layoutItems() {
  loadItemsInSight();
  Rect b = bounds();
  struct Placed {
    std::shared_ptr<View> view;
    double depth;
  };
  std::vector<Placed> placed;
  auto place = [&](const std::shared_ptr<View>& view, double offset) {
    Rect f = view->frame();
    double halfWidth = f.width() / 2;
    // Only the custom layout fades items, so an item comes back opaque
    // when the layout changes from it.
    view->alpha = 1;
    // The item's centre and its two side edges, projected.
    Transform3D t = transformForItemAtOffset(*view, offset);
    auto centre = t.apply(0, 0, 0);
    auto left = t.apply(-halfWidth, 0, 0);
    auto right = t.apply(halfWidth, 0, 0);
    bool behind = centre[3] <= 0.01 || left[3] <= 0.01 || right[3] <= 0.01;
    double cx = behind ? 0 : centre[0] / centre[3], cy = behind ? 0 : centre[1] / centre[3];
    double scale = behind || f.width() <= 0 ? 0 : std::fabs(right[0] / right[3] - left[0] / left[3]) / f.width();
    // The depth scale of the centre keeps the height in proportion.
    double heightScale = behind ? 0 : 1 / centre[3];
    view->hidden = behind || scale <= 0.001;
    view->transform = AffineTransform::scale(scale, heightScale);
    // The frame keeps the item's unscaled size around the projected centre, so the next pass can
    // read the same size from it; the shrinking is left to the transform.
    view->setFrame(Rect(b.midX() + cx - f.width() / 2, b.midY() + cy - f.height() / 2, f.width(), f.height()));
    placed.push_back({view, centre[2]});
  };
  for (auto& [i, view] : items_) place(view, wrappedOffset(i));
  // Plain offsets are enough here, since placeholders are loaded only when the items do not wrap.
  for (auto& [i, view] : placeholders_) place(view, i - scrollOffset_);
  // Nearer items are drawn over farther ones.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
  // Each call puts its view on top, so going from far to near leaves the nearest last. Equal
  // depths, as in the linear row, keep index order through the stable sort.
  for (auto& p : placed) bringSubviewToFront(p.view.get());
}

void Carousel::dragged(GestureRecognizer& g) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&g);
  if (!pan || count_ == 0) return;
  auto d = delegate.lock();
  if (g.state() == GestureRecognizerState::Began) {
    if (d) d->carouselWillBeginDragging(*this);
    return;
  }
  if (g.state() != GestureRecognizerState::Ended) return;
  double w = itemWidth();
  // Dragging left moves forward, hence the minus sign. At width 120, -130 points round to one step
  // on and 20 points to none.
  double moved = w > 0 ? -pan->translationInView(this).x / w : 0;
  int steps = static_cast<int>(std::lround(moved));
  // The delegate hears the end of the drag before the position changes, and the end of the
  // deceleration after the new item is laid out; without a step the second call is left out.
  if (d) d->carouselDidEndDragging(*this, steps != 0);
  if (steps != 0) {
    scrollToItemAtIndex(static_cast<int>(std::lround(scrollOffset_)) + steps);
    if (d) d->carouselDidEndDecelerating(*this);
  }
}

std::string Carousel::dumpDetails() const {
  // Indexed by the enum's value, so the order has to match CarouselType.
  static const char* names[] = {"linear", "cover flow", "cylinder", "custom"};
  return std::string(names[static_cast<int>(type)]) + ", item " + std::to_string(currentItemIndex());
}

}  // namespace platform
