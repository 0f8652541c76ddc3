/*
 * Keeps a tree of views consistent while its geometry, order and membership change, and maps
 * points between the views' coordinate spaces. A parent owns its children through subviews_ and
 * each child points back through superview_, so the tree calls update the two together. Size
 * changes run down the tree from setFrame through applyAutoresizing, which calls setFrame on the
 * child; layout runs down through layoutTree. Both walks use forEachSubview, and code that edits
 * subviews_ must call subviewsWillChange first, so that a running walk keeps the list it began
 * with. Animation calls change state at once and put off only the completion.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace platform {

View::View() = default;
View::View(Rect frame) : frame_(frame) {}

View::LoadingMark View::markLoading() {
  if (!loading_) loading_ = std::make_shared<std::atomic<int>>(0);
  auto counter = loading_;
  counter->fetch_add(1, std::memory_order_relaxed);
  // The deleter frees nothing itself; it lowers the count when a mark's last copy goes. Its
  // release pairs with the acquire in isLoading, so a thread that reads the lowered count also
  // sees what the loader wrote before letting go.
  return LoadingMark(counter.get(), [counter](void*) { counter->fetch_sub(1, std::memory_order_release); });
}

bool View::isLoading() const { return loading_ && loading_->load(std::memory_order_acquire) > 0; }
template <typename Visit>
void View::forEachSubview(Visit&& visit) {
  SubviewPass pass;
  pass.outer = pass_;
  pass_ = &pass;
  // Restores the outer pass however the walk ends, an exception included, since pass lives on this
  // call's stack and pass_ must not point to it afterwards.
  struct EndPass {
    View* view;
    SubviewPass* pass;
    ~EndPass() { view->pass_ = pass->outer; }
  } end{this, &pass};
  for (std::size_t i = 0;; ++i) {
    // Chosen anew on each step, because visit may change subviews_ and so switch this pass to its
    // copy. The index still fits, as the copy was taken before the change.
    const auto& list = pass.copied ? pass.before : subviews_;
    if (i >= list.size()) break;
    // The list (or its copy, once it changed) holds the view for the call.
    visit(*list[i]);
  }
}

void View::subviewsWillChange() {
  ++subviewChanges_;
  // Passes are linked from the innermost outwards. Once one has its copy, those around it got
  // theirs from the same or an earlier change, so the loop can stop there.
  for (SubviewPass* p = pass_; p && !p->copied; p = p->outer) {
    p->before = subviews_;
    p->copied = true;
  }
}

View::~View() {
  // Subviews and recognizers may be held elsewhere and outlive this view, so their raw pointers
  // back to it are cleared.
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : gestures_) g->view_ = nullptr;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer, platform::SourceLocation where) {
  requireMainThread("A view", where);
  if (!recognizer || recognizer->view_ == this) return;
  // The old view must let go before view_ is set below, because removal sets view_ to null.
  if (recognizer->view_) recognizer->view_->removeGestureRecognizer(recognizer.get());
  recognizer->view_ = this;
  gestures_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  std::erase_if(gestures_, [&](const std::shared_ptr<GestureRecognizer>& g) {
    if (g.get() != recognizer) return false;
    g->view_ = nullptr;
    return true;
  });
}

std::shared_ptr<View> View::superview() const {
  if (!superview_) return nullptr;
  return std::static_pointer_cast<View>(superview_->weak_from_this().lock());
}

void View::setFrame(Rect frame, platform::SourceLocation where) {
  requireMainThread("A view", where);
  Size old = frame_.size;
  frame_ = frame;
  // A move alone ends here: subviews are placed relative to this view, so only a new size resizes
  // them or calls boundsDidChange.
  if (old == frame.size) return;
  if (autoresizesSubviews) forEachSubview([&](View& s) { s.applyAutoresizing(old, frame.size); });
  boundsDidChange();
}

void View::setBounds(Rect bounds, platform::SourceLocation where) {
  requireMainThread("A view", where);
  Point c = center();
  bool originChanged = !(bounds.origin == boundsOrigin_);
  // Stored before setFrame, so that boundsDidChange sees the new origin and size together. The
  // centre stays put: a width going from 100 to 200 around x = 60 moves the frame's left edge from
  // 10 to -40.
  boundsOrigin_ = bounds.origin;
  if (!(bounds.size == frame_.size)) {
    setFrame(Rect(c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()), where);
  } else if (originChanged) {
    boundsDidChange();
  }
}

void View::setCenter(Point c, platform::SourceLocation where) {
  requireMainThread("A view", where);
  // Only the position changes, so there is no autoresizing and no boundsDidChange.
  frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2};
}

void View::sizeToFit() {
  Size s = sizeThatFits(frame_.size);
  setFrame(Rect(frame_.x(), frame_.y(), s.width, s.height));
}

namespace {
// Shares the change of one axis among the flexible parts in proportion to
// their sizes (equally when they are all zero).
void distribute(double delta, bool flexLead, bool flexSize, bool flexTrail, double lead, double size, double trail,
                double& newLead, double& newSize) {
  newLead = lead;
  newSize = size;
  int count = flexLead + flexSize + flexTrail;
  if (count == 0 || delta == 0) return;
  double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
  auto share = [&](bool flex, double part) {
    if (!flex) return 0.0;
    // With lead 10, size 60, trail 30, both margins flexible and delta 20, total is 40 and lead
    // gains 20 * 10 / 40 = 5. The trailing margin's 15 isn't returned; it follows from the other
    // two.
    return total > 0 ? delta * part / total : delta / count;
  };
  newLead = lead + share(flexLead, lead);
  newSize = std::max(0.0, size + share(flexSize, size));
}
}  // namespace

void View::applyAutoresizing(Size oldSuper, Size newSuper) {
  unsigned m = autoresizingMask;
  if (m == ViewAutoresizingNone) return;
  Rect f = frame_;
  double x, w, y, h;
  // The frame still fits the old superview, so the trailing margin is measured against the old
  // size. An axis with no flexible part comes back unchanged.
  distribute(newSuper.width - oldSuper.width, m & ViewAutoresizingFlexibleLeftMargin, m & ViewAutoresizingFlexibleWidth,
             m & ViewAutoresizingFlexibleRightMargin, f.x(), f.width(), oldSuper.width - f.maxX(), x, w);
  distribute(newSuper.height - oldSuper.height, m & ViewAutoresizingFlexibleTopMargin,
             m & ViewAutoresizingFlexibleHeight, m & ViewAutoresizingFlexibleBottomMargin, f.y(), f.height(),
             oldSuper.height - f.maxY(), y, h);
  setFrame(Rect(x, y, w, h));
}

// --- tree

std::size_t View::indexOf(const View* view) const {
  for (std::size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i].get() == view) return i;
  // The list's size means not found; callers test for it or treat it as the end.
  return subviews_.size();
}

bool View::isDescendantOfView(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

// Takes the view out of its parent's list, calling willRemoveSubview while it is still there. The
// caller must hold its own reference, because superview_ is written after the one below has ended.
void View::detachFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  std::size_t i = parent->indexOf(this);
  if (i < parent->subviews_.size()) {
    parent->willRemoveSubview(this);
    parent->subviewsWillChange();
    // Keep this view alive while it leaves its parent's list.
    auto keep = parent->subviews_[i];
    parent->subviews_.erase(parent->subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  superview_ = nullptr;
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index, platform::SourceLocation where) {
  requireMainThread("A view", where);
  if (!view) return;
  bool sameParent = view->superview_ == this;
  // Already where it would go: tables put every visible cell and header
  // back in order on each scroll step, mostly where they already are.
  if (sameParent && index < subviews_.size() && subviews_[index] == view) return;
  // A view counts as its own descendant, so this refuses both this view and its ancestors. Either
  // would close a loop that walks to the root never leave.
  if (isDescendantOfView(view.get())) return;
  auto keep = view;
  if (sameParent) {
    std::size_t at = indexOf(view.get());
    // For a view already here, index is its place once it has been taken out, and anything past
    // the end means last: moving the first of three to 3 puts it at 2.
    if (at == std::min(index, subviews_.size() - 1)) return;
    subviewsWillChange();
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    view->detachFromSuperview();
  }
  index = std::min(index, subviews_.size());
  subviewsWillChange();
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  // A reorder within the same parent doesn't call this.
  if (!sameParent) view->didMoveToSuperview();
}

void View::addSubview(const std::shared_ptr<View>& view, platform::SourceLocation where) {
  insertSubview(view, subviews_.size(), where);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling, platform::SourceLocation where) {
  std::size_t i = indexOf(sibling);
  // Taking the view out shifts a later sibling down by one. In A, B, C, putting A above C turns i
  // from 2 into 1, and inserting at 2 gives B, C, A.
  if (view && view->superview_ == this && indexOf(view.get()) < i) --i;
  insertSubview(view, i < subviews_.size() ? i + 1 : subviews_.size(), where);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling, platform::SourceLocation where) {
  std::size_t i = indexOf(sibling);
  // The same shift: in A, B, C, putting A below C inserts at 1 and gives B, A, C.
  if (view && view->superview_ == this && indexOf(view.get()) < i) --i;
  insertSubview(view, i, where);
}

void View::bringSubviewToFront(const View* view, platform::SourceLocation where) {
  requireMainThread("A view", where);
  std::size_t i = indexOf(view);
  if (i >= subviews_.size()) return;
  subviewsWillChange();
  // Holds the view between erase and push_back. The end of the list is the front, which hitTest
  // tries first.
  auto v = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  subviews_.push_back(v);
}

void View::sendSubviewToBack(const View* view, platform::SourceLocation where) {
  requireMainThread("A view", where);
  std::size_t i = indexOf(view);
  if (i >= subviews_.size()) return;
  subviewsWillChange();
  auto v = subviews_[i];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(i));
  subviews_.insert(subviews_.begin(), v);
}

void View::removeFromSuperview(platform::SourceLocation where) {
  requireMainThread("A view", where);
  // The parent's list may hold the last reference, and didMoveToSuperview still has to run on this
  // view after it is gone.
  auto keep = weak_from_this().lock();
  if (superview_) {
    detachFromSuperview();
    didMoveToSuperview();
  }
}

std::shared_ptr<View> View::viewWithTag(int wanted) {
  if (tag == wanted) return std::static_pointer_cast<View>(weak_from_this().lock());
  for (auto& s : subviews_)
    if (auto v = s->viewWithTag(wanted)) return v;
  return nullptr;
}

std::shared_ptr<Window> View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  // A tree not yet attached to a window has a plain view as its root and gives null.
  if (!dynamic_cast<const Window*>(v)) return nullptr;
  return std::static_pointer_cast<Window>(const_cast<View*>(v)->weak_from_this().lock());
}

std::shared_ptr<Responder> View::nextResponder() const {
  // A controller's root view passes to its controller before its superview.
  if (auto c = controller_.lock()) return c;
  return superview();
}

void View::layoutIfNeeded(platform::SourceLocation where) {
  requireMainThread("A view", where);
  // Below this view each one is held by its parent's pass; this one only by
  // whoever holds it, which its own layout may let go.
  auto keep = weak_from_this().lock();
  layoutTree(where);
}

void View::layoutTree(platform::SourceLocation where) {
  // Parents go first, so the walk finds the frames set and the subviews added here. A subview
  // added once the walk is under way isn't visited by it.
  layoutSubviews();
  forEachSubview([where](View& s) { s.layoutTree(where); });
}

// --- hit testing and coordinates

std::shared_ptr<View> View::hitTest(Point p) {
  // A point outside this view stops the search, so a subview reaching beyond its parent can't be
  // hit there.
  if (hidden || !userInteractionEnabled || alpha < 0.01 || !pointInside(p)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto sub = *it;
    if (auto hit = sub->hitTest(sub->convertPointFromSuperview(p))) return hit;
  }
  return std::static_pointer_cast<View>(weak_from_this().lock());
}

Point View::convertPointToSuperview(Point p) const {
  Rect b = bounds();
  // The transform applies about the centre, so the point is first taken relative to the middle of
  // the bounds. Without a transform, a frame at (10, 20) sized 100 by 50 and scrolled to (0, 30)
  // maps (0, 30) to (-50, -25), then to (10, 20).
  Point q{p.x - b.midX(), p.y - b.midY()};
  q = transform.apply(q);
  Point c = center();
  return {q.x + c.x, q.y + c.y};
}

Point View::convertPointFromSuperview(Point p) const {
  Point c = center();
  Point q{p.x - c.x, p.y - c.y};
  q = transform.inverted().apply(q);
  Rect b = bounds();
  return {q.x + b.midX(), q.y + b.midY()};
}

namespace {
std::vector<const View*> chainToRoot(const View* v) {
  std::vector<const View*> chain;
  for (; v; v = v->superviewPointer()) chain.push_back(v);
  return chain;
}
}  // namespace

Point View::convertPoint(Point p, const View* to) const {
  // Up to the root, then down to the target.
  auto up = chainToRoot(this);
  // Stops short of the root, whose own coordinates are the common ground of the two walks.
  for (std::size_t i = 0; i + 1 < up.size(); ++i) p = up[i]->convertPointToSuperview(p);
  if (!to) return p;
  auto down = chainToRoot(to);
  // Skips the root, the last entry of the chain, since the point is already in its coordinates.
  for (auto it = down.rbegin() + 1; it < down.rend(); ++it) p = (*it)->convertPointFromSuperview(p);
  return p;
}

Point View::convertPointFrom(Point p, const View* from) const {
  // A null from means p is in the coordinates of this tree's root.
  if (from) return from->convertPoint(p, this);
  auto down = chainToRoot(this);
  for (auto it = down.rbegin() + 1; it < down.rend(); ++it) p = (*it)->convertPointFromSuperview(p);
  return p;
}

namespace {
Rect boundingBox(const Point (&pts)[4]) {
  double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (auto& q : pts) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

Rect View::convertRect(Rect r, const View* to) const {
  // All four corners are needed because a rotation can make any of them the outermost.
  Point pts[4] = {convertPoint({r.minX(), r.minY()}, to), convertPoint({r.maxX(), r.minY()}, to),
                  convertPoint({r.minX(), r.maxY()}, to), convertPoint({r.maxX(), r.maxY()}, to)};
  return boundingBox(pts);
}

Rect View::convertRectFrom(Rect r, const View* from) const {
  Point pts[4] = {convertPointFrom({r.minX(), r.minY()}, from), convertPointFrom({r.maxX(), r.minY()}, from),
                  convertPointFrom({r.minX(), r.maxY()}, from), convertPointFrom({r.maxX(), r.maxY()}, from)};
  return boundingBox(pts);
}

// --- animation

namespace {
struct AnimationBlock {
  double duration = 0.2;
  double delay = 0;
  std::function<void()> didStop;
};
// Blocks nest: the setters change the innermost one, and do nothing when no block is open.
std::vector<AnimationBlock>& animationStack() {
  static std::vector<AnimationBlock> stack;
  return stack;
}

void finishLater(double seconds, std::function<void()> fn) {
  if (!fn) return;
  // A negative total counts as zero, and the call still goes through the run loop instead of
  // running here.
  RunLoop::main().postAfter(Duration(std::max(0.0, seconds)), std::move(fn));
}
}  // namespace

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
  animate(duration, 0, changes, std::move(completion));
}

void View::animate(double duration, double delay, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
  if (changes) changes();
  // Nothing interrupts an animation here, so completion is told true.
  if (completion) finishLater(delay + duration, [completion = std::move(completion)] { completion(true); });
}

void View::transition(const std::shared_ptr<View>&, double duration, const std::function<void()>& changes,
                      std::function<void(bool)> completion) {
  animate(duration, 0, changes, std::move(completion));
}

void View::beginAnimations(const std::string&) { animationStack().push_back({}); }

void View::setAnimationDuration(double seconds) {
  if (!animationStack().empty()) animationStack().back().duration = seconds;
}

void View::setAnimationDelay(double seconds) {
  if (!animationStack().empty()) animationStack().back().delay = seconds;
}

void View::setAnimationCurve(AnimationCurve) {}

void View::setAnimationDidStop(std::function<void()> didStop) {
  if (!animationStack().empty()) animationStack().back().didStop = std::move(didStop);
}

void View::commitAnimations() {
  if (animationStack().empty()) return;
  AnimationBlock block = std::move(animationStack().back());
  // Popped before its callback is scheduled, so an enclosing block is current again. A block with
  // the default duration of 0.2 and a delay of 0.5 calls didStop after 0.7 seconds.
  animationStack().pop_back();
  finishLater(block.delay + block.duration, std::move(block.didStop));
}

}  // namespace platform
