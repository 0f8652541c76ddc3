// The parked car's pin: where it stands, when it was marked, and the photo
// of the spot once one is taken.
#pragma once
#include <memory>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/services/location/MapAnnotation.h"
#include "platform/ui/Image.h"

namespace zv {

class MarkedAnnotation : public platform::MapAnnotation {
 public:
  explicit MarkedAnnotation(platform::Coordinate coordinate);

  platform::Coordinate coordinate() const override { return coordinate_; }
  std::string title() const override { return "Current Location"; }
  // When it was marked, medium date and short time.
  std::string subtitle() const override;
  platform::Date createdAt() const { return createdAt_; }

  std::shared_ptr<platform::Image> image;

  // The medium date and short time style of the device's locale.
  static std::string mediumDateShortTime(platform::Date date);

 private:
  platform::Coordinate coordinate_;
  platform::Date createdAt_;
};

}  // namespace zv
