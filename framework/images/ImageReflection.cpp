#include "framework/images/ImageReflection.h"

#include <cairo.h>

#include "platform/ui/Image.h"

namespace zv {
namespace {
constexpr double kReflectionHeight = 100;
constexpr double kReflectionOpacity = 0.5;
}  // namespace

std::shared_ptr<platform::Image> addImageReflection(const std::shared_ptr<platform::Image>& picture,
                                                    double /*fraction*/) {
  if (!picture) return nullptr;
  platform::Size size = picture->size();
  if (size.height <= 0) return nullptr;
  // Painted from the picture wherever it is drawn: a second bitmap of the
  // picture and its strip would hold more than the picture itself.
  auto paint = [picture, size](cairo_t* cr) {
    platform::Rect whole(0, 0, size.width, size.height);
    picture->draw(cr, whole);
    cairo_save(cr);
    // The mirror falls in the strip alone: its group needs no more room.
    cairo_rectangle(cr, 0, size.height, size.width, kReflectionHeight);
    cairo_clip(cr);
    cairo_push_group(cr);
    cairo_translate(cr, 0, size.height + kReflectionHeight);
    cairo_scale(cr, 1, -kReflectionHeight / size.height);
    picture->draw(cr, whole);
    cairo_pattern_t* mirror = cairo_pop_group(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, size.height, 0, size.height + kReflectionHeight);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, kReflectionOpacity);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, mirror);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_pattern_destroy(mirror);
    cairo_restore(cr);
  };
  return platform::Image::paintedWhenDrawn({size.width, size.height + kReflectionHeight}, picture->scale(), paint);
}

std::shared_ptr<platform::Image> rescaleImageToSize(const platform::Image& picture, platform::Size size) {
  return picture.scaledTo(size, picture.scale());
}

}  // namespace zv
