// An offscreen canvas in points over a Cairo image surface at a scale: the
// image context that image helpers and the renderer draw into. Starts fully
// transparent; owned by whoever draws, the result taken with image().
#pragma once
#include <cairo.h>

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform {

class Image;

class BitmapContext {
 public:
  // Pixels are size x scale, rounded to whole pixels.
  BitmapContext(Size size, double scale = 1);
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;

  // False for an empty size or one too large to allocate; drawing then does nothing.
  bool isValid() const { return valid_; }
  Size size() const { return size_; }
  double scale() const { return scale_; }
  // Already scaled: user space is in points.
  cairo_t* cairo() const { return cr_; }

  void fillRect(const Rect& rect, const Color& color);
  void drawImage(const Image& image, const Rect& rect, double alpha = 1);
  // At the image's own size in points.
  void drawImage(const Image& image, Point at);
  void drawText(const std::string& text, const Rect& box, const Font& font, const Color& color,
                TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap,
                int maxLines = 0);

  // A copy of what is drawn so far; nullptr when not valid.
  std::shared_ptr<Image> image() const;
  // What is drawn, its pixels handed over rather than copied (a whole
  // screen's frame is megabytes): the context ends here, no longer valid,
  // and drawing into it afterwards does nothing.
  std::shared_ptr<Image> takeImage();

 private:
  Size size_;
  double scale_;
  bool valid_ = false;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace platform
