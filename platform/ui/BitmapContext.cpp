/*
 * Wraps a Cairo surface and a context scaled once at the start, so callers draw in points.
 * Validity is settled in the constructor, and drawing and taking the image both depend on it.
 * image() copies the pixels so drawing can go on, while takeImage() gives them up and leaves an
 * invalid context.
 */
#include "platform/ui/BitmapContext.h"

#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace platform {

// A zero, negative or non-finite scale becomes 1.
BitmapContext::BitmapContext(Size size, double scale)
    : size_(size), scale_(std::isfinite(scale) && scale > 0 ? scale : 1) {
  double w = std::round(size.width * scale_), h = std::round(size.height * scale_);
  // Tested as doubles before the casts, because converting an out-of-range double to int is
  // undefined. A width of 320.25 at scale 2 is 640.5 and rounds to 641.
  valid_ = std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= 32767 && h <= 32767;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, valid_ ? int(w) : 0, valid_ ? int(h) : 0);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) valid_ = false;
  // Made even when invalid, so the destructor can release both objects without checks.
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, scale_, scale_);
}

BitmapContext::~BitmapContext() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void BitmapContext::fillRect(const Rect& rect, const Color& color) {
  if (!valid_) return;
  // Keeps this colour from leaking into later drawing through cairo().
  cairo_save(cr_);
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void BitmapContext::drawImage(const Image& image, const Rect& rect, double alpha) {
  if (valid_) image.draw(cr_, rect, alpha);
}

void BitmapContext::drawImage(const Image& image, Point at) {
  Size s = image.size();
  drawImage(image, Rect(at.x, at.y, s.width, s.height));
}

void BitmapContext::drawText(const std::string& text, const Rect& box, const Font& font, const Color& color,
                             TextAlignment alignment, LineBreakMode mode, int maxLines) {
  if (!valid_) return;
  TextLayout(text, font, box.width(), mode, maxLines).draw(cr_, box, alignment, color);
}

std::shared_ptr<Image> BitmapContext::image() const {
  if (!valid_) return nullptr;
  cairo_surface_flush(surface_);
  int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  // SOURCE replaces the pixels, alpha included, instead of blending them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto result = Image::fromSurface(copy, scale_);
  cairo_surface_destroy(copy);
  return result;
}

std::shared_ptr<Image> BitmapContext::takeImage() {
  if (!valid_) return nullptr;
  cairo_surface_flush(surface_);
  auto result = Image::fromSurface(surface_, scale_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
  valid_ = false;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  cr_ = cairo_create(surface_);
  return result;
}

}  // namespace platform
