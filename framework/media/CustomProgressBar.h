// The mini player's progress bar: a rounded track of "progress_back.png"
// tiles and a fill of "progress_empty.png" tiles in the button colour: a
// picture the bar shows, made again when the progress or the size changes
// and painted where it is drawn.
#pragma once
#include <memory>
#include <optional>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace zv {

class CustomProgressBar : public platform::View {
 public:
  ZV_CLASS_NAME(CustomProgressBar, View)
  CustomProgressBar();
  explicit CustomProgressBar(platform::Rect frame);

  float progress() const { return progress_; }
  void setProgress(float progress);

  // The bar as drawn at its current size, in points at scale.
  std::shared_ptr<platform::Image> drawnImage(double scale) const;

  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  void redraw();

  float progress_ = 0;
  std::shared_ptr<platform::ImageView> canvas_;
  platform::Size drawnSize_;
  // Where the drawn fill ends, in device pixels from its start.
  long drawnFillPixels_ = -1;
  long fillPixels() const;
  // The tiles' pictures, read once; the fill's, made again only for another colour.
  struct Tiles {
    bool read = false;
    std::shared_ptr<platform::Image> track, empty, fill;
    std::optional<platform::Color> fillColour;
    // The track alone and the fill's tile, as drawn for the last size, scale and colour.
    std::shared_ptr<platform::Image> trackLayer, fillTile;
    platform::Size layerSize;
    double layerScale = 0;
    std::optional<platform::Color> layerColour;
  };
  mutable Tiles tiles_;
};

}  // namespace zv
