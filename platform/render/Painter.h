// The drawing calls the renderer's view drawers share, over a Cairo context
// in points: filled and stroked (rounded) boxes, bar gradients, chevrons,
// images and text laid out as measureText lays it out. Owned by one render.
#pragma once
#include <cairo.h>

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform {

class Image;

class Painter {
 public:
  Painter(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {}
  cairo_t* cairo() const { return cr_; }
  // Pixels per point of the target.
  double scale() const { return scale_; }

  void fillRect(const Rect& rect, const Color& color, double radius = 0);
  void strokeRect(const Rect& rect, const Color& color, double lineWidth, double radius = 0);
  // A top-to-bottom blend, as bars are shaded.
  void fillGradient(const Rect& rect, const Color& top, const Color& bottom, double radius = 0);
  void line(Point from, Point to, const Color& color, double width = 1);
  void fillCircle(Point centre, double radius, const Color& color);
  // A ">" sign filling rect, as a row's disclosure shows.
  void chevron(const Rect& rect, const Color& color, double width = 2.5);
  void image(const Image& image, const Rect& rect, double alpha = 1);
  // Text in box as a label lays it out; the size it took.
  Size text(const std::string& text, const Rect& box, const Font& font, const Color& color,
            TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::TruncateTail,
            int maxLines = 1, bool centreVertically = true);

  void save() { cairo_save(cr_); }
  void restore() { cairo_restore(cr_); }
  void clip(const Rect& rect, double radius = 0);

  // Adds a rounded-rectangle path (plain when radius is 0).
  static void roundedRectPath(cairo_t* cr, const Rect& rect, double radius);
  // Lighter (amount > 0) or darker (amount < 0) by mixing with white or black.
  static Color shade(const Color& color, double amount);

 private:
  cairo_t* cr_;
  double scale_;
};

}  // namespace platform
