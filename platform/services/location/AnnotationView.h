// The view a map shows for one annotation: a pin in a colour (or an image),
// standing on the annotation's point, with an optional callout of its title
// and subtitle and accessory views. A tap selects it.
#pragma once
#include <memory>
#include <string>

#include "platform/services/location/MapAnnotation.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace platform {

enum class PinColor { Red = 0, Green = 1, Purple = 2 };

class AnnotationView : public Control {
 public:
  ZV_CLASS_NAME(AnnotationView, Control)
  AnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<MapAnnotation> annotation;
  PinColor pinColor = PinColor::Red;
  std::shared_ptr<Image> image;  // drawn in place of the pin when set
  bool canShowCallout = false;
  bool animatesDrop = false;
  std::shared_ptr<View> leftCalloutAccessoryView;
  std::shared_ptr<View> rightCalloutAccessoryView;

  // The pin reads as its title to the driver.
  std::string visibleText() const override;
  std::string dumpDetails() const override;
  void handleTap(Point point) override;

 private:
  std::string reuseIdentifier_;
};

}  // namespace platform
