// One around-us place as a single pin on its own map, zoomed in close, with
// "Get Here" for directions from the user's position (asking which address
// when the place has several).
#pragma once
#include <memory>

#include "features/places/Annotation.h"
#include "features/places/PlaceDirections.h"
#include "platform/foundation/Value.h"
#include "platform/services/location/MapView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

namespace zv {

class AroundUsDetailView : public platform::ViewController,
                           public MyCLControllerDelegate,
                           public platform::MapViewDelegate,
                           public platform::ActionSheetDelegate {
 public:
  ZV_CLASS_NAME(AroundUsDetailView, ViewController)
  static constexpr const char* kInterfaceFile = "AroundUsDetailView";
  static constexpr double kPlaceSpan = 0.0005;
  static constexpr int kChooserTag = 2;

  AroundUsDetailView();
  ~AroundUsDetailView() override;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  // The place: one element of the around-us reply's "poi".
  platform::Value dict;
  void setDict(const platform::Value& place) { dict = place; }
  // The pin's colour code (0 red, 1 green, 2 purple): the opener knows the
  // place's group, which the place alone does not tell.
  unsigned pinColour = 0;

  std::shared_ptr<platform::MapView> mapAroundUs;
  platform::CoordinateRegion region;
  places::UserPosition position;

  void populateMapView();
  void openGoogleMap();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    return orientation == platform::InterfaceOrientation::Portrait;
  }

  std::shared_ptr<platform::AnnotationView> viewForAnnotation(
      platform::MapView& map, const std::shared_ptr<platform::MapAnnotation>& annotation) override;
  bool locationUpdate(const platform::Location& location) override;
  void locationError(const platform::Error& error) override;
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

 private:
  std::shared_ptr<Annotation> pin_;
  std::shared_ptr<platform::ActionSheet> chooser_;
};

}  // namespace zv
