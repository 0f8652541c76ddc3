/*
 * Lays pictures in a row, waits until each has reported, then moves the scroll offset page by page
 * on a repeating timer. initializeSlidingView clears the earlier state and starts the loads;
 * finishedLoadingAnImage counts the reports down in countOfimagesInOrder and at zero starts the
 * timer, whose ticks call updateSlidingImages. A drag stops the timer, and coming to rest
 * schedules a delayed start. Taps take a separate path: slidingImage picks the link by index, and
 * moveToSlidingController completes it from the stored tabs before handing it to the delegate.
 */
#include "framework/images/SlidingImageView.h"

#include <cmath>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::Value;

namespace {

// A linked tab's field that names something: present, not null, not empty.
bool names(const Value& entry, const char* key) {
  const Value* v = platform::find(entry, key);
  return v && !v->is_null() && !platform::stringValue(*v).empty();
}

}  // namespace

SlidingImageView::SlidingImageView() = default;
SlidingImageView::SlidingImageView(Rect frame) : ScrollView(frame) {}

// The timer and delayed-start callbacks hold the view weakly, which is what lets it be destroyed
// while they are still scheduled.
SlidingImageView::~SlidingImageView() {
  if (startTimer) startTimer->invalidate();
  cancelDelayedStart();
}

// The view must already be owned by a shared_ptr, since it hands itself out as scroll delegate and
// to the tap callbacks.
void SlidingImageView::initializeSlidingView(const Value& detail, std::weak_ptr<SlidingImageViewDelegate> d) {
  setDelegate(sharedAs<SlidingImageView>());
  detailDictionary = detail;
  delegate = std::move(d);
  // Read once per call: a later change of the setting has no effect until the next
  // initializeSlidingView.
  animationForSlidingEnabled =
      platform::intValue(platform::UserDefaults::standard().objectForKey("settings"), "slidingEnabled");

  // A second reply replaces the pictures of the first.
  stopTimerForSlidingAnimation();
  cancelDelayedStart();
  // A replaced picture may still be loading; cut off from the strip, its late report can't lower
  // the new count or widen the new content.
  for (auto& picture : pictures_) picture->delegate.reset();
  pictures_.clear();
  auto old = subviews();
  for (auto& v : old) v->removeFromSuperview();
  contentSize = {0, bounds().height()};
  countOfimagesInOrder = 0;

  if (stringValue(detail, "manyImages") != "YES") return;
  const Value* images = platform::find(detail, "imagesInOrder");
  if (!images || !images->is_array() || images->empty()) return;

  // The full count is set before any load starts. A cached picture reports inside the loop, and a
  // count raised one by one would reach zero after the first.
  countOfimagesInOrder = static_cast<long long>(images->size());
  const double W = bounds().width(), H = bounds().height();
  std::weak_ptr<SlidingImageView> weak = sharedAs<SlidingImageView>();
  auto keep = sharedAs<SlidingImageView>();
  int i = 0;
  for (const Value& address : *images) {
    Rect frame(i * W, 0, W, H);
    auto picture = std::make_shared<AsyncImageView>(frame, false);
    picture->delegate = weakAs<AsyncImageViewDelegate>();
    picture->tag = kFirstImageTag + i;
    picture->backgroundColor = platform::Color::clear();
    picture->highPirorityQueue = true;
    pictures_.push_back(picture);
    addSubview(picture);
    picture->loadImageFromURL(stringValue(address));

    // Added after the picture with the same frame, so it lies on top and takes the tap; its index
    // also selects the linkedTabs entry.
    auto catcher = std::make_shared<platform::View>(frame);
    catcher->tag = i;
    catcher->backgroundColor = platform::Color::clear();
    const int index = i;
    catcher->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weak, index](auto&) {
      if (auto self = weak.lock()) self->slidingImage(index);
    }));
    addSubview(catcher);
    ++i;
  }
}

// Width follows the number of reports, not which picture came: at 320 wide, three reports give
// 320, 640, 960 while the count goes 3 to 0.
void SlidingImageView::finishedLoadingAnImage(AsyncImageView&) {
  contentSize = {contentSize.width + bounds().width(), bounds().height()};
  --countOfimagesInOrder;
  if (countOfimagesInOrder == 0 && animationForSlidingEnabled > 0) startTimerForSlidingAnimation();
}

void SlidingImageView::startTimerForSlidingAnimation() {
  // When the delayed task calls this, its id is spent and must not be cancelled later.
  delayedStart_ = 0;
  if (startTimer && startTimer->isValid()) return;
  std::weak_ptr<SlidingImageView> weak = sharedAs<SlidingImageView>();
  startTimer = platform::Timer::scheduledTimer(platform::Duration(kAdvanceSeconds), true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->updateSlidingImages();
  });
  // The first firing is due at once: on the loop's next pass.
  std::weak_ptr<platform::Timer> timer = startTimer;
  // The timer is held weakly and checked again, so a drag before that pass also prevents this
  // first move.
  platform::RunLoop::main().post([timer] {
    if (auto t = timer.lock(); t && t->isValid()) t->fire();
  });
}

void SlidingImageView::stopTimerForSlidingAnimation() {
  // The invalidated timer stays in startTimer; the isValid test lets a later start replace it.
  if (startTimer) startTimer->invalidate();
}

void SlidingImageView::cancelDelayedStart() {
  if (delayedStart_) platform::RunLoop::main().cancel(delayedStart_);
  delayedStart_ = 0;
}

void SlidingImageView::updateSlidingImages() {
  // The timer keeps running while the strip is hidden, so it moves on at the first tick after it
  // shows again.
  if (hidden) return;
  const double W = bounds().width(), H = bounds().height();
  if (contentSize.width <= W) return;
  platform::Point now = contentOffset();
  // With 960 of content and W 320, offset 320 goes to 640; at 640 the sum is 960, not less than
  // the content, so it wraps to 0.
  platform::Point next = contentSize.width > now.x + W ? platform::Point{now.x + W, now.y} : platform::Point{0, now.y};
  if (animationForSlidingEnabled != 2) {
    setContentOffset(next, true);
    return;
  }
  // What shows now is the picture of the current page; a copy of it lies
  // over the next one and fades away.
  std::shared_ptr<platform::Image> shown;
  if (W > 0) {
    // Rounding picks the nearest page when the offset lies between two; the floor at 0 keeps a
    // negative offset from being converted to an unsigned index.
    auto page = static_cast<std::size_t>(std::max(0.0, std::round(now.x / W)));
    if (page < pictures_.size() && pictures_[page]->myImageView) shown = pictures_[page]->myImageView->image;
  }
  auto snapshot = std::make_shared<platform::ImageView>(shown);
  snapshot->setFrame(Rect(next.x, next.y, W, H));
  snapshot->userInteractionEnabled = false;
  // The jump is not animated: the copy already sits at the target, so the old picture seems to
  // stay until it fades.
  setContentOffset(next, false);
  addSubview(snapshot);
  platform::View::beginAnimations("IconScrollAnimation");
  platform::View::setAnimationDuration(kFadeSeconds);
  platform::View::setAnimationDidStop([snapshot] { snapshot->removeFromSuperview(); });
  snapshot->alpha = 0;
  platform::View::commitAnimations();
}

void SlidingImageView::slidingImage(int index) {
  const Value* linked = platform::find(detailDictionary, "linkedTabs");
  if (!linked || !linked->is_array() || index < 0 || static_cast<std::size_t>(index) >= linked->size()) return;
  moveToSlidingController((*linked)[static_cast<std::size_t>(index)]);
}

void SlidingImageView::moveToSlidingController(const Value& entry) {
  if (!entry.is_object() || !names(entry, "view") || !names(entry, "tab_id")) return;
  Value tab = Value::object();
  std::string view = stringValue(entry, "view");
  tab["ViewController"] = view;
  tab["tab_id"] = entry.at("tab_id");
  for (const char* key : {"item_id", "cat_id"})
    if (const Value* v = platform::find(entry, key); v && !v->is_null()) tab[key] = *v;

  // Ids are compared as numbers, so "42" in the reply matches 42 in the stored tabs. Only the
  // first match is used; without one the tab still opens, lacking label and URL.
  const long long id = platform::intValue(entry, "tab_id");
  Value tabs = platform::UserDefaults::standard().objectForKey("tabs");
  if (tabs.is_array()) {
    for (const Value& stored : tabs) {
      if (platform::intValue(stored, "tab_id") != id) continue;
      if (view == "WebViewController" && stringValue(stored, "ViewController") == "WebViewController")
        if (const Value* url = platform::find(stored, "URL")) tab["URL"] = *url;
      if (const Value* label = platform::find(stored, "TabLabel")) tab["TabLabel"] = *label;
      break;
    }
  }
  if (auto d = delegate.lock()) d->moveToControllerWithDic(tab);
}

void SlidingImageView::scrollViewWillBeginDragging(platform::ScrollView&) {
  stopTimerForSlidingAnimation();
  cancelDelayedStart();
}

void SlidingImageView::scrollViewDidEndDecelerating(platform::ScrollView&) {
  if (countOfimagesInOrder != 0 || animationForSlidingEnabled <= 0) return;
  // Only one restart may be pending, and its 4 seconds count from the latest rest.
  cancelDelayedStart();
  std::weak_ptr<SlidingImageView> weak = sharedAs<SlidingImageView>();
  delayedStart_ = platform::RunLoop::main().postAfter(platform::Duration(kAdvanceSeconds), [weak] {
    if (auto self = weak.lock()) self->startTimerForSlidingAnimation();
  });
}

}  // namespace zv
