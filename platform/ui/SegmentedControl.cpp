/*
 * Keeps a list of segments, each with its own label subview, and the index of the selected one.
 * Inserting and removing adjust that index so that it stays on the same segment, or becomes
 * kNoSegment when that segment goes. Geometry is computed on demand from the bounds and the fixed
 * widths, and both hit testing and layout use rectForSegment, so taps match what is laid out.
 * Title, selection and enabled state reach the labels at layout.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace platform {

SegmentedControl::SegmentedControl() { setFrame(Rect(0, 0, 0, 44)); }

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
  // Passing the current count as the index appends, which keeps the titles in the given order.
  for (auto& t : titles) insertSegmentWithTitle(t, numberOfSegments());
  setFrame(Rect(0, 0, 70.0 * titles.size(), 44));
}

void SegmentedControl::insert(Segment s, int index) {
  // An index outside the list is moved to the nearest end: -5 inserts first, 99 inserts last.
  index = std::clamp(index, 0, numberOfSegments());
  s.label = std::make_shared<Label>();
  s.label->textAlignment = TextAlignment::Center;
  s.label->font = Font::boldSystemFont(13);
  // A translated title longer than its segment shrinks rather than losing its end.
  s.label->adjustsFontSizeToFitWidth = true;
  s.label->minimumFontSize = 9;
  addSubview(s.label);
  segments_.insert(segments_.begin() + index, std::move(s));
  // With segment 1 selected, inserting at 0 or 1 moves the selection to 2, and inserting at 2
  // leaves it. The index is at least 0 here, so kNoSegment (-1) is never shifted.
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
  insert(Segment{title, nullptr, true, 0, nullptr}, index);
}

void SegmentedControl::insertSegmentWithImage(std::shared_ptr<Image> image, int index, bool) {
  insert(Segment{"", std::move(image), true, 0, nullptr}, index);
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
  if (index < 0 || index >= numberOfSegments()) return;
  // The label has to leave the view before erase drops the segment that refers to it.
  segments_[static_cast<std::size_t>(index)].label->removeFromSuperview();
  segments_.erase(segments_.begin() + index);
  // With segment 2 selected, removing 2 clears the selection and removing 1 moves it to 1.
  if (selected_ == index) selected_ = kNoSegment;
  else if (selected_ > index) --selected_;
}

void SegmentedControl::removeAllSegments() {
  for (auto& s : segments_) s.label->removeFromSuperview();
  segments_.clear();
  selected_ = kNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, int i) {
  if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].title = title;
}

std::string SegmentedControl::titleForSegmentAtIndex(int i) const {
  return i >= 0 && i < numberOfSegments() ? segments_[static_cast<std::size_t>(i)].title : "";
}

void SegmentedControl::setImage(std::shared_ptr<Image> image, int i) {
  if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].image = std::move(image);
}

std::shared_ptr<Image> SegmentedControl::imageForSegmentAtIndex(int i) const {
  return i >= 0 && i < numberOfSegments() ? segments_[static_cast<std::size_t>(i)].image : nullptr;
}

void SegmentedControl::setEnabled(bool on, int i) {
  if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].enabled = on;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int i) const {
  return i >= 0 && i < numberOfSegments() && segments_[static_cast<std::size_t>(i)].enabled;
}

void SegmentedControl::setWidth(double width, int i) {
  // A negative width becomes 0, which puts the segment back among those sharing the width.
  if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].width = std::max(0.0, width);
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  // A disabled segment can be selected this way; the enabled check applies to taps.
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

Rect SegmentedControl::rectForSegment(int segment) const {
  if (segment < 0 || segment >= numberOfSegments()) return Rect();
  Rect b = bounds();
  double fixed = 0;
  int flexible = 0;
  for (auto& s : segments_) {
    if (s.width > 0) fixed += s.width;
    else ++flexible;
  }
  // In a 300-point control with one segment fixed at 200, two flexible ones get 50 each. Fixed
  // widths that exceed the bounds leave a share of 0, and having no flexible segment avoids the
  // division.
  double share = flexible ? std::max(0.0, b.width() - fixed) / flexible : 0;
  double x = 0;
  for (int i = 0; i < segment; ++i) {
    auto& s = segments_[static_cast<std::size_t>(i)];
    x += s.width > 0 ? s.width : share;
  }
  auto& s = segments_[static_cast<std::size_t>(segment)];
  return Rect(x, 0, s.width > 0 ? s.width : share, b.height());
}

int SegmentedControl::segmentAt(double x) const {
  for (int i = 0; i < numberOfSegments(); ++i) {
    Rect r = rectForSegment(i);
    // The right edge is excluded, so a point on a border belongs to the segment on its right, and
    // a segment of zero width is never hit.
    if (x >= r.minX() && x < r.maxX()) return i;
  }
  return kNoSegment;
}

void SegmentedControl::handleTap(Point p) {
  if (!enabled) return;
  int i = segmentAt(p.x);
  // This also covers a tap outside the segments, since kNoSegment counts as not enabled.
  if (!isEnabledForSegmentAtIndex(i)) return;
  // Stored before the actions are sent, so a handler reads the new index. Tapping the segment
  // already selected sends ValueChanged again.
  selected_ = i;
  noteTapAnswered();
  sendActionsForControlEvents(ControlEvent::ValueChanged);
  // Cleared after the actions, so handlers of a momentary control can still see which segment was
  // tapped.
  if (momentary) selected_ = kNoSegment;
}

void SegmentedControl::layoutSubviews() {
  for (int i = 0; i < numberOfSegments(); ++i) {
    auto& s = segments_[static_cast<std::size_t>(i)];
    s.label->text = s.title;
    s.label->setFrame(rectForSegment(i));
    // On a dark tint every title is white; on a light one the others dark.
    const bool darkTint = tintColor && 0.3 * tintColor->r + 0.59 * tintColor->g + 0.11 * tintColor->b < 0.6;
    // The weighted sum is the tint's brightness: a mid grey of 0.5 gives 0.5, below 0.6, so it
    // counts as dark. Without a tint the unselected titles are dark grey.
    s.label->textColor = i == selected_ || darkTint ? Color::whiteColor() : Color::darkGray();
    s.label->enabled = s.enabled;
  }
}

std::string SegmentedControl::dumpDetails() const {
  return selected_ == kNoSegment ? "none selected" : "selected " + std::to_string(selected_);
}

}  // namespace platform
