// One appointment: the service's name and picture, the day and month, the
// start and end times, the price and when it was ordered, and, opened from
// the upcoming appointments, Cancel Reservation, which cancels it on the
// server at once and closes.
#pragma once
#include <memory>
#include <string>

#include "features/booking/BookingUi.h"
#include "framework/images/AsyncImageView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ReservationApptDetailViewController : public platform::ViewController,
                                            public ReservationChild,
                                            public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(ReservationApptDetailViewController, ViewController)
  static constexpr const char* kInterfaceFile = "ReservationApptDetailViewController";
  static constexpr int kPictureTag = 1999;

  ReservationApptDetailViewController();
  ~ReservationApptDetailViewController() override;
  static void registerInterfaceFiles();

  std::shared_ptr<platform::ImageView> backgroundImageView, serviceImage;
  std::shared_ptr<platform::Button> cancelApptButton;
  std::shared_ptr<platform::Label> serviceTitle, serviceCreatedDate, serviceDay, serviceMonthName, timeStartDigits,
      timeStartType, timeEndsDigits, timeEndType, totalCost;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  std::shared_ptr<AsyncImageView> serviceImageDownloader;

  // The thumbnail address without any "?width=100&height=100", in any letter case.
  static std::string fullSizeAddress(const std::string& thumbnail);
  // "9:30" and "AM" (the marker empty in a 24-hour locale).
  static std::pair<std::string, std::string> timeParts(long long minutes, const std::string& localeId);
  std::string urlForCancelAppt() const;
  void cancelAppt();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}
};

}  // namespace zv
