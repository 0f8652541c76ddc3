// The first screen of an appointment-reservation tab: the reservation
// centre's background picture, Schedule Reservation, the history and
// account entries, Log In or Log Out in the bar, and the user's upcoming
// appointments with pull to refresh. Its rows come only from the upcoming
// appointments request, never from the list base's feed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zv {

// Answers the table straight from apptList: one section, one row for each entry, a fixed height
// and no header. The overrides read the vector at the moment of the call, so code that changes
// apptList has to reload the table before old row numbers are used against the new contents. It
// also listens as an AsyncImageViewDelegate, where only the plain finished-loading call has work
// to do. Several overrides have empty bodies, which keeps the base class's behaviour for those
// calls from running here.
class ReservationViewController : public PullToRefreshTableViewController, public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(ReservationViewController, PullToRefreshTableViewController)
  static constexpr const char* kInterfaceFile = "ReservationViewController";
  static constexpr int kBackgroundTag = 1999;

  ReservationViewController() = default;
  ~ReservationViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  platform::Value reservCenter;
  std::vector<platform::Value> apptList;
  std::string beforeAction;

  // The constructor is defaulted, so these pointers are null in a fresh controller. Code that may
  // run before they are assigned has to test them first.
  std::shared_ptr<platform::ImageView> centreBackgroundView;
  std::shared_ptr<AsyncImageView> backgroundAsycnImageView;
  std::shared_ptr<platform::Button> scheduleApptButton, apptHistoryArea, accountSettingArea;
  std::shared_ptr<platform::Label> apptHistoryButton, accountSettingButton, upcomingAppointment;
  std::shared_ptr<platform::ImageView> clockImage, settingImage;

  std::string urlForReservationCenter() const;
  std::string urlForReservationAppts() const;
  void requestJSONForReservationCenter();
  void parseJSONForReservationCenter(const std::optional<platform::Value>& reply);
  void updateViews();
  void loadAppointments();
  void adjustLoginState();

  void scheduleAppointment();
  void apptHistory();
  void accoutDetail();
  void onClickLogIn();
  void onClickLogOut();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  void childViewDidAppear(bool animated) override;
  // Only the one exact value passes, so upside-down portrait is refused along with both
  // landscapes.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }
  // A call through the base class lands here, starts no load and leaves apptList as it was.
  void loadData(bool) override {}
  void refreshData() override;

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  // An empty list gives zero rows, which leaves cellForRowAtIndexPath nothing to index.
  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(apptList.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  // The same 60 as ServiceApptCell::kRowHeight, but written as a literal: a new row height has to
  // be set in both places.
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return 60; }
  std::string titleForHeaderInSection(platform::TableView&, int) override { return ""; }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return 0; }
  void willDisplayCell(platform::TableView&, platform::TableViewCell&, platform::IndexPath) override {}
  // Hands back the row it was given, so the selection is neither refused nor moved to another row.
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&,
                                                              platform::IndexPath indexPath) override {
    return indexPath;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 private:
  void startIndicator();
  void openHistory(bool titled);
  void openAccount(bool titled);
  void openLogin(const std::string& title);
  std::shared_ptr<platform::Image> currentBackground() const;
  int pending_ = 0;
};

}  // namespace zv
