// The around-us tab: places near the business as pins in three groups
// (red, green, purple) that the business names and colours, a toolbar
// button per group that hides or shows its pins, a callout with "Info!"
// and "Directions" on a tapped pin, and "List" for the same places as a list.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "features/places/Annotation.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolbar.h"

namespace zv {

// The three groups of around-us places, as the map and the list sort them.
namespace aroundus {
enum Group { kRed = 0, kGreen = 1, kPurple = 2 };
// Green when the place's colour is the reply's green_color, else purple when
// it is purple_color, else red.
Group groupOf(const platform::Value& reply, const platform::Value& place);
// The group's key prefix in the reply ("red", "green", "purple").
const char* groupKey(Group group);
// A toolbar button for the group: its colour, title and title colour from the reply.
std::shared_ptr<platform::Button> groupButton(const platform::Value& reply, Group group, std::function<void()> action);
}  // namespace aroundus

class AroundUsViewController : public AMDetailViewController, public platform::MapViewDelegate {
 public:
  ZV_CLASS_NAME(AroundUsViewController, AMDetailViewController)
  static constexpr const char* kInterfaceFile = "AroundUsViewController";
  static constexpr double kPointsMargin = 0.0005;
  static constexpr double kCalloutHeight = 78;
  // The map's pins are this tall; the callout stands on top of one.
  static constexpr double kPinHeight = 39;

  AroundUsViewController();
  ~AroundUsViewController() override;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  int tab_id = 0;
  std::shared_ptr<platform::MapView> m_mapView;
  std::shared_ptr<platform::Toolbar> toolbar;
  std::vector<std::shared_ptr<Annotation>> m_arrRed, m_arrGreen, m_arrPurple;
  bool m_showRed = true, m_showGreen = true, m_showPurple = true;
  // Fitted to every place when they load; shown again with a group.
  platform::CoordinateRegion region;
  bool hasBounds = false;
  std::string lblCustomAnnotationTitle;

  // The accepted places, by their pins' tags.
  const std::vector<platform::Value>& places() const { return places_; }
  // The place whose callout shows (nullptr when none shows).
  const platform::Value* selectedPlace() const;

  void populateFromDetail() override;
  void swapPins(int group);
  void showDetails();
  void showDirection();
  void openListView();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  std::shared_ptr<platform::AnnotationView> viewForAnnotation(
      platform::MapView& map, const std::shared_ptr<platform::MapAnnotation>& annotation) override;
  void didSelectAnnotationView(platform::MapView& map, platform::AnnotationView& view) override;

 private:
  std::vector<std::shared_ptr<Annotation>>& groupPins(int group);
  bool& groupShown(int group);
  void removeCallout();

  std::vector<platform::Value> places_;
  std::shared_ptr<Annotation> selectedPin_;
  std::shared_ptr<Annotation> callout_;
  std::vector<std::shared_ptr<platform::Button>> groupButtons_;
  // The reply's CustomButton picture, decoded off the main thread.
  std::shared_ptr<platform::Image> customButtonPicture_;
};

}  // namespace zv
