// The car finder tab: a map following the user on which the user marks
// where the car stands. The screen counts the time since parking, keeps the
// spot across launches, opens directions back to the car, mails the spot,
// puts a photo of it on the pin, and runs a parking meter's count-down.
// Everything stays on the device.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/tools/AlarmTimerViewController.h"
#include "features/tools/MarkedAnnotation.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/foundation/Timer.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/location/MapView.h"
#include "platform/services/location/MapsService.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"

namespace zv {

// User defaults of the marked spot.
inline const char* const kStoredMarkedDate = "storedMarkedDate";
inline const char* const kStoreLatitude = "storeLatitude";
inline const char* const kStoreLogitude = "storeLogitude";

class CarFinderViewController : public AMDetailViewController,
                                public platform::MapViewDelegate,
                                public AlarmTimerSettingDelegate,
                                public platform::ActionSheetDelegate,
                                public platform::ImagePickerControllerDelegate,
                                public platform::MailComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(CarFinderViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "CarFinderViewController";
  static constexpr const char* kPadInterfaceFile = "CarFinderViewController-iPad";
  static constexpr double kSpanDegrees = 0.01;
  static constexpr double kPanelFlipSeconds = 0.7;
  // The system maps service, under which "maps?..." goes.
  static inline const char* const kMapsAddress = platform::kMapsServiceBase;

  CarFinderViewController() = default;
  ~CarFinderViewController() override;
  static void registerClass();
  static void registerInterfaceFiles();

  std::shared_ptr<platform::MapView> mapView;
  std::shared_ptr<platform::SegmentedControl> mapTypeSegmentControl;
  std::shared_ptr<platform::Toolbar> locationMarkToolbar, locationEditToolbar;
  std::shared_ptr<platform::Label> locationTimerLabel, alarmTimerLabel;
  std::shared_ptr<platform::BarButtonItem> alarmBarButton, photoTakeButton;
  std::shared_ptr<platform::View> locationDetailView;
  std::shared_ptr<platform::Label> timePassedLabel, locationTimeLabel, currentLocationLabel;
  std::shared_ptr<platform::Button> doneButton, directionButton;
  std::shared_ptr<platform::Image> innerButtonImage;
  // The user's last reported position; none before the first report.
  std::optional<platform::Coordinate> currentLocation;
  std::shared_ptr<platform::Timer> locationTimer, alarmTimer;
  std::shared_ptr<MarkedAnnotation> markedAnnotation;
  std::optional<platform::Date> markedDate, alarmDate;
  std::shared_ptr<AlarmTimerViewController> alarmScreen;
  std::shared_ptr<platform::MailComposeViewController> mailViewController;
  int tab_id = 0;
  // The picture the meter's button shows: "alarm_on.png" or "alarm_red.png".
  std::string alarmImageName = "alarm_on.png";

  void viewDidLoad() override;
  void viewDidUnload() override;
  // Every way but upside down.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    return orientation != platform::InterfaceOrientation::PortraitUpsideDown;
  }

  void didUpdateUserLocation(platform::MapView& map, const platform::Location& location) override;
  std::shared_ptr<platform::AnnotationView> viewForAnnotation(
      platform::MapView& map, const std::shared_ptr<platform::MapAnnotation>& annotation) override;
  void calloutAccessoryControlTapped(platform::MapView& map, platform::AnnotationView& view,
                                     platform::Control& control) override;

  void clickPointCurrentLocation();
  void selectMapType();
  // The user marks the spot where the car stands now.
  void clickMarkLocation();
  void timerFireMethodForLocationTimer();
  void clickDeleteMarkedLocationBarButton();
  void clickDirectionButton();
  void clickEmailButton();
  void showLocationDetails();
  void clickDoneButtonAtDetailView();

  void clickAlarmBarButton();
  void actionAlarmTimerViewController(AlarmTimerViewController& screen, int action) override;
  void timerFireMethodForAlarmTimer();

  void clickTakePhotoButton();
  void clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) override;
  void imagePickerController(platform::ImagePickerController& picker,
                             const platform::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

  void mailComposeController(platform::MailComposeViewController& controller, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;

  // "%02d:%02d:%02d" of whole seconds (hours not limited to two digits).
  static std::string clockText(long long seconds);

 private:
  // Puts the pin at coordinate and starts the parking count; restoring
  // keeps the stored parking time.
  void markSpot(platform::Coordinate coordinate, bool restoring);
  void restoreStoredSpot();
  void stopLocationTimer();
  void stopAlarmTimer();
  void showRegionAround(platform::Coordinate centre);
  void setAlarmImage(const std::string& name);
  void showMusicPlayer(bool visible);
  void alert(const std::string& title, const std::string& message);
  std::string mapsUrl(const std::string& query) const;
  std::shared_ptr<platform::ActionSheet> photoSheet_;
  std::shared_ptr<platform::Image> alarmOnImage_, alarmRedImage_;
};

}  // namespace zv
