#include "framework/media/CustomProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/store/ObjectStore.h"
#include "framework/helpers/Commons.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

std::shared_ptr<platform::Image> progressResourceImage(const std::string& name) {
  auto path = platform::Bundle::mainBundle()->pathForResource(name, "png");
  return path ? platform::Image::fromFile(*path) : nullptr;
}

// One tile (tileWidth x h) with image stretched over it.
std::shared_ptr<platform::Image> drawnTile(const std::shared_ptr<platform::Image>& image, double tileWidth, double h,
                                           double scale, const platform::Color& fallback) {
  platform::BitmapContext tile(platform::Size{tileWidth, h}, scale);
  if (!tile.isValid()) return nullptr;
  if (image) tile.drawImage(*image, platform::Rect(0, 0, tileWidth, h));
  else tile.fillRect(platform::Rect(0, 0, tileWidth, h), fallback);
  return tile.image();
}

// A repeating pattern of a drawn tile.
cairo_pattern_t* tilePattern(const std::shared_ptr<platform::Image>& drawn, double scale) {
  if (!drawn) return nullptr;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(drawn->surface());
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, scale, scale);
  cairo_pattern_set_matrix(pattern, &m);
  return pattern;
}

void strokeLine(cairo_t* cr, cairo_pattern_t* pattern, double h, double fromX, double toX) {
  if (!pattern) return;
  cairo_save(cr);
  cairo_set_source(cr, pattern);
  cairo_set_line_width(cr, h);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, fromX, h / 2);
  cairo_line_to(cr, toX, h / 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

CustomProgressBar::CustomProgressBar() : CustomProgressBar(platform::Rect()) {}

CustomProgressBar::CustomProgressBar(platform::Rect frame) : View(frame) {
  canvas_ = std::make_shared<platform::ImageView>(platform::Rect(0, 0, frame.width(), frame.height()));
  canvas_->userInteractionEnabled = false;
  addSubview(canvas_);
}

void CustomProgressBar::setProgress(float progress) {
  progress_ = progress;
  // A player reports its time several times a second; the drawing changes
  // only when the fill's end moves by a pixel.
  if (fillPixels() != drawnFillPixels_) redraw();
}

long CustomProgressBar::fillPixels() const {
  const double w = frame().width(), h = frame().height();
  return std::lround(std::max(0.0, w - h) * static_cast<double>(progress_) * platform::Screen::main().scale);
}

void CustomProgressBar::layoutSubviews() {
  platform::Size size{frame().width(), frame().height()};
  canvas_->setFrame(platform::Rect(0, 0, size.width, size.height));
  if (size.width != drawnSize_.width || size.height != drawnSize_.height) redraw();
}

void CustomProgressBar::redraw() {
  drawnSize_ = platform::Size{frame().width(), frame().height()};
  drawnFillPixels_ = fillPixels();
  canvas_->image = drawnImage(platform::Screen::main().scale);
}

std::shared_ptr<platform::Image> CustomProgressBar::drawnImage(double scale) const {
  double w = frame().width(), h = frame().height();
  if (w <= 0 || h <= 0) return nullptr;
  platform::Color fillColour = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  if (!tiles_.read) {
    tiles_.track = progressResourceImage("progress_back");
    tiles_.empty = progressResourceImage("progress_empty");
    tiles_.read = true;
  }
  if (tiles_.fillColour != fillColour) {
    tiles_.fill = Commons::imageWithOverlayColor(fillColour, tiles_.empty);
    tiles_.fillColour = fillColour;
  }
  // A playing track redraws the bar each time its fill moves a pixel; the
  // track under the fill stays the same while the size, scale and colour do,
  // so it is stroked once and its pixels copied for each fill.
  if (!tiles_.trackLayer || tiles_.layerSize.width != w || tiles_.layerSize.height != h ||
      tiles_.layerScale != scale || tiles_.layerColour != fillColour) {
    double tileWidth = h * 20 / 13;
    platform::BitmapContext layer(platform::Size{w, h}, scale);
    cairo_pattern_t* track = tilePattern(drawnTile(tiles_.track, tileWidth, h, scale, platform::Color::gray()), scale);
    strokeLine(layer.cairo(), track, h, h / 2, w - h / 2);
    if (track) cairo_pattern_destroy(track);
    tiles_.trackLayer = layer.takeImage();
    tiles_.fillTile = drawnTile(tiles_.fill, tileWidth, h, scale, fillColour);
    tiles_.layerSize = platform::Size{w, h};
    tiles_.layerScale = scale;
    tiles_.layerColour = fillColour;
  }
  // The player moves the fill a few times a second and the screen shows the
  // bar far less often than that (on a device, when it draws a frame; here,
  // when a shot is taken): the picture is painted where it is drawn, so a
  // move costs no bitmap and no stroke on the main thread.
  const double fillTo = h / 2 + (w - h) * static_cast<double>(progress_);
  auto track = tiles_.trackLayer;
  auto fillTile = tiles_.fillTile;
  return platform::Image::paintedWhenDrawn(platform::Size{w, h}, scale, [track, fillTile, h, fillTo,
                                                                        scale](cairo_t* cr) {
    // Track and fill are put together first, then laid over what lies
    // under the bar: the same pixels as a bitmap of the bar drawn there.
    cairo_push_group(cr);
    if (track && track->surface()) {
      cairo_save(cr);
      cairo_scale(cr, 1 / scale, 1 / scale);
      cairo_set_source_surface(cr, track->surface(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_pattern_t* fill = tilePattern(fillTile, scale);
    strokeLine(cr, fill, h, h / 2, fillTo);
    if (fill) cairo_pattern_destroy(fill);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  });
}

std::string CustomProgressBar::dumpDetails() const {
  char text[32];
  std::snprintf(text, sizeof text, "progress=%.2f", static_cast<double>(progress_));
  return text;
}

}  // namespace zv
