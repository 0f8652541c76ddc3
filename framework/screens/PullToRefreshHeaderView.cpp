/*
 * Runs a three-state header from a scroll view's callbacks. Dragging switches it between Normal
 * and Pulling, letting go past the threshold makes it Loading and tells the delegate, and
 * refreshScrollViewDataSourceDidFinishedLoading brings it back to Normal. State changes go through
 * setState, which keeps the status text and spinner in step. Scroll callbacks are ignored while
 * Loading, so the owner must report the end of each load or the header stays open.
 */
#include "framework/screens/PullToRefreshHeaderView.h"

#include "framework/images/PhotoPicker.h"
#include "framework/content/StringsBundle.h"

namespace zv {
namespace {

const platform::Color kTextColour = platform::Color::rgba(87.0 / 255, 108.0 / 255, 137.0 / 255);

std::shared_ptr<platform::Label> headerLabel(double size, bool bold) {
  auto label = std::make_shared<platform::Label>();
  label->font = bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size);
  label->textColor = kTextColour;
  label->shadowColor = platform::Color::white(0.9, 1.0);
  label->shadowOffset = {0, 1};
  label->backgroundColor = platform::Color::clear();
  label->textAlignment = platform::TextAlignment::Center;
  label->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  return label;
}

}  // namespace

PullToRefreshHeaderView::PullToRefreshHeaderView(platform::Rect frame) : View(frame) {
  autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  backgroundColor = platform::Color::rgba(226.0 / 255, 231.0 / 255, 237.0 / 255);
  statusLabel_ = headerLabel(13, true);
  lastUpdatedLabel_ = headerLabel(12, false);
  activityView_ = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  activityView_->hidesWhenStopped = true;
  activityView_->hidden = true;
  addSubview(statusLabel_);
  addSubview(lastUpdatedLabel_);
  addSubview(activityView_);
  // Needs the label and spinner made above. The date stays blank until refreshLastUpdatedDate is
  // called, because this is not a change from Loading.
  setState(State::Normal);
  layoutSubviews();
}

void PullToRefreshHeaderView::layoutSubviews() {
  double width = frame().width(), height = frame().height();
  // Everything is placed from the bottom edge, the part a pull uncovers first. At height 460 the
  // status runs from 412 to 432, the date from 430 to 450 and the spinner from 422 to 442.
  statusLabel_->setFrame(platform::Rect(0, height - 48, width, 20));
  lastUpdatedLabel_->setFrame(platform::Rect(0, height - 30, width, 20));
  activityView_->setFrame(platform::Rect(25, height - 38, 20, 20));
}

bool PullToRefreshHeaderView::delegateIsLoading() {
  auto d = delegate_.lock();
  // A delegate that has gone away counts as not loading.
  return d && d->refreshHeaderDataSourceIsLoading(*this);
}

void PullToRefreshHeaderView::refreshLastUpdatedDate() {
  std::optional<platform::Date> date;
  if (auto d = delegate_.lock()) date = d->refreshHeaderDataSourceLastUpdated(*this);
  platform::DateFormatter formatter;
  formatter.setDateFormat("MM/dd/yyyy hh:mm a");
  lastUpdatedLabel_->text =
      utf8DataWithFormat(localizedString("Last Updated: %@"), formatter.stringFromDate(date.value_or(platform::Date::now())));
}

void PullToRefreshHeaderView::setState(State state) {
  switch (state) {
    case State::Normal:
      statusLabel_->text = localizedString("Pull down to refresh...");
      activityView_->stopAnimating();
      // state_ still holds the old state here, which is why it is assigned after the switch. Only
      // the end of a load renews the date; a pull given up halfway does not.
      if (state_ == State::Loading) refreshLastUpdatedDate();
      break;
    case State::Pulling:
      statusLabel_->text = localizedString("Release to refresh...");
      break;
    case State::Loading:
      statusLabel_->text = localizedString("Loading...");
      activityView_->startAnimating();
      break;
  }
  state_ = state;
}

void PullToRefreshHeaderView::refreshScrollViewDidScroll(platform::ScrollView& scrollView) {
  if (state_ == State::Loading) return;
  if (!scrollView.isDragging()) return;
  double y = scrollView.contentOffset().y;
  bool loading = delegateIsLoading();
  // The offset is negative while the content is pulled down: -70 turns Normal into Pulling, and
  // easing back to -50 returns it to Normal. At exactly -65 neither branch applies.
  if (state_ == State::Pulling && y > -kPullDistance && y < 0 && !loading) {
    setState(State::Normal);
  } else if (state_ == State::Normal && y < -kPullDistance && !loading) {
    setState(State::Pulling);
  }
}

void PullToRefreshHeaderView::refreshScrollViewDidEndDragging(platform::ScrollView& scrollView) {
  // Goes by the offset at release, and exactly -65 is already enough.
  if (state_ == State::Loading || scrollView.contentOffset().y > -kPullDistance || delegateIsLoading()) return;
  setState(State::Loading);
  platform::EdgeInsets inset = scrollView.contentInset;
  inset.top = kOpenHeight;
  scrollView.contentInset = inset;
  // The delegate may start a load that ends at once and closes the header.
  if (auto d = delegate_.lock()) d->refreshHeaderDidTriggerRefresh(*this);
}

void PullToRefreshHeaderView::refreshScrollViewDataSourceDidFinishedLoading(platform::ScrollView& scrollView) {
  platform::EdgeInsets inset = scrollView.contentInset;
  // Only the top is reset; the other three sides keep their values.
  inset.top = 0;
  scrollView.contentInset = inset;
  setState(State::Normal);
}

}  // namespace zv
