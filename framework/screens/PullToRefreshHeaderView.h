// Our pull-to-refresh header: a view placed just above a scroll view's
// content that follows its scrolling, tells its delegate when the user has
// pulled far enough and let go, stays open (the content pushed down) while
// the delegate's load runs, and closes when told the load has finished.
// Owned by the screen whose table it sits in; the delegate is weak.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace zv {

class PullToRefreshHeaderView;

class PullToRefreshHeaderViewDelegate {
 public:
  virtual ~PullToRefreshHeaderViewDelegate() = default;
  // The user pulled far enough and let go.
  virtual void refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView& header) = 0;
  // While this answers true a pull starts nothing.
  virtual bool refreshHeaderDataSourceIsLoading(PullToRefreshHeaderView& header) = 0;
  // nullopt: now.
  virtual std::optional<platform::Date> refreshHeaderDataSourceLastUpdated(PullToRefreshHeaderView& header) {
    (void)header;
    return std::nullopt;
  }
};

class PullToRefreshHeaderView : public platform::View {
 public:
  ZV_CLASS_NAME(PullToRefreshHeaderView, View)
  enum class State { Normal, Pulling, Loading };

  // How far past the top the content must be pulled, and how much room the
  // open header keeps above it.
  static constexpr double kPullDistance = 65;
  static constexpr double kOpenHeight = 60;

  explicit PullToRefreshHeaderView(platform::Rect frame);

  void setDelegate(const std::shared_ptr<PullToRefreshHeaderViewDelegate>& d) { delegate_ = d; }
  State state() const { return state_; }

  // Shows the delegate's last-updated date.
  void refreshLastUpdatedDate();

  // The scroll view's callbacks, passed on by its delegate.
  void refreshScrollViewDidScroll(platform::ScrollView& scrollView);
  void refreshScrollViewDidEndDragging(platform::ScrollView& scrollView);
  // Closes the header and gives the content its place back.
  void refreshScrollViewDataSourceDidFinishedLoading(platform::ScrollView& scrollView);

  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
  const std::shared_ptr<platform::ActivityIndicatorView>& activityView() const { return activityView_; }

  void layoutSubviews() override;

 private:
  void setState(State state);
  bool delegateIsLoading();

  std::weak_ptr<PullToRefreshHeaderViewDelegate> delegate_;
  State state_ = State::Normal;
  std::shared_ptr<platform::Label> statusLabel_;
  std::shared_ptr<platform::Label> lastUpdatedLabel_;
  std::shared_ptr<platform::ActivityIndicatorView> activityView_;
};

}  // namespace zv
