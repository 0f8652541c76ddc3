// A pin of the map screens: where it stands, its callout texts, a colour
// code (0 red, 1 green, 2 purple, as the map's pin colours) and the
// caller's own number for it.
#pragma once
#include <string>

#include "platform/services/location/MapAnnotation.h"

namespace zv {

class Annotation : public platform::MapAnnotation {
 public:
  Annotation() = default;
  explicit Annotation(platform::Coordinate coordinate) : coordinate_(coordinate) {}
  Annotation(platform::Coordinate coordinate, std::string title, std::string subtitle)
      : coordinate_(coordinate), title_(std::move(title)), subtitle_(std::move(subtitle)) {}

  platform::Coordinate coordinate() const override { return coordinate_; }
  std::string title() const override { return title_; }
  std::string subtitle() const override { return subtitle_; }
  void setCoordinate(platform::Coordinate coordinate) { coordinate_ = coordinate; }
  void setTitle(std::string title) { title_ = std::move(title); }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

  unsigned color = 0;
  int tag = 0;

 private:
  platform::Coordinate coordinate_;
  std::string title_;
  std::string subtitle_;
};

}  // namespace zv
