// One location of the business: its name and address, the opening hours
// as a small page, a small map with its pin, a background picture, and the
// actions call, e-mail, website, full map and "Get Here". A tab of its own
// (the tab's location) or opened by the location list for one row.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/places/Annotation.h"
#include "features/places/PlaceDirections.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/location/MapView.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace zv {

class LocationViewController : public AMDetailViewController,
                               public MyCLControllerDelegate,
                               public platform::ActionSheetDelegate,
                               public platform::MailComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(LocationViewController, AMDetailViewController)
  static constexpr const char* kInterfaceFile = "LocationViewController";
  static constexpr const char* kPadInterfaceFile = "LocationViewController-iPad";
  static constexpr int kBackgroundTag = 1999;
  static constexpr double kPlaceSpan = 0.005;

  LocationViewController();
  explicit LocationViewController(std::string interfaceFile);
  ~LocationViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  std::shared_ptr<Annotation> placemark;
  places::UserPosition position;

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblAddress;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::ImageView> imgBigButtonBackground;
  std::shared_ptr<platform::ImageView> imgCallView;
  std::shared_ptr<platform::ImageView> imgWebsiteView;
  std::shared_ptr<platform::ImageView> imgEmailView;
  std::shared_ptr<platform::Button> btnCallUs;
  std::shared_ptr<platform::Button> btnWebsite;
  std::shared_ptr<platform::Button> btnEmailUs;
  std::shared_ptr<platform::Button> btnMap;
  std::shared_ptr<platform::ScrollView> scrollerContent;
  std::shared_ptr<platform::WebView> commentWebView;
  std::shared_ptr<platform::MapView> mapView;

  // The opening-hours page of a location record, laid out width points
  // wide. Every server text is escaped; textColour is used only when it is
  // 3 or 6 hex digits.
  static std::string openingHoursPage(const platform::Value& record, double width, const std::string& textColour);
  // The website address to open: "http://" put in front of one without a scheme.
  static std::string websiteAddress(const std::string& website);

  void setLocation(double latitude, double longitude, const std::string& title, const std::string& subtitle);

  // The actions.
  void call();
  void email();
  void website();
  void map();
  void openGoogleMap();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void populateFromDetail() override;

  bool locationUpdate(const platform::Location& location) override;
  void locationError(const platform::Error& error) override;
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;
  void mailComposeController(platform::MailComposeViewController& composer, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;

 private:
  std::shared_ptr<platform::ActionSheet> chooser_;
};

}  // namespace zv
