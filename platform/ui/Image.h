// An immutable bitmap: premultiplied ARGB32 pixels in a Cairo image surface,
// with a scale (pixels per point), an orientation and, for stretchable
// images, cap insets. Decoded from PNG or JPEG; shared by views as shared_ptr.
#pragma once
#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/ValueFwd.h"
#include "platform/ui/Geometry.h"

namespace platform {

// How the stored pixels turn to stand upright (the EXIF orientations 1..8).
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class Image {
 public:
  // A pixel with its colour not premultiplied, channels 0..255.
  struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
  };

  // The most pixels a decoded picture holds (8 MB of them), fitted to a
  // phone's screen at its scale and then some. A picture whose header claims
  // more is decoded scaled down to fit (its size in points kept, its scale
  // lowered), so a small download that claims a huge size costs no more.
  static constexpr long long kMaxDecodedPixels = 2048LL * 1024;

  // PNG or JPEG bytes; nullptr when they are empty, garbage, truncated or
  // absurdly large (beyond 64 million pixels, or an interlaced PNG that
  // would have to be scaled down). JPEG keeps its EXIF orientation.
  // maxPixels lowers the pixel limit for pictures that never show large
  // (map tiles); it is never raised past kMaxDecodedPixels.
  static std::shared_ptr<Image> fromData(const Data& bytes, double scale = 1,
                                         long long maxPixels = kMaxDecodedPixels);
  // A file; a name whose stem ends in "@2x" loads at scale 2. nullptr when
  // the file can't be read or doesn't decode.
  static std::shared_ptr<Image> fromFile(const std::filesystem::path& path);
  // A file kept as its bytes and decoded when its pixels are first needed,
  // as fromDataDecodedWhenNeeded keeps them, named and scaled as fromFile
  // names and scales it: for a picture that most runs never draw (the
  // splash, gone before a first frame). Decoding it ahead on a worker held
  // a core for milliseconds on every start, and threads woken onto that
  // core waited for it.
  static std::shared_ptr<Image> fromFileDecodedWhenNeeded(const std::filesystem::path& path);
  // A picture kept as its bytes and decoded on the thread that first needs
  // its pixels (drawing, copies, pixel reads): for pictures of which few
  // are drawn at a time (map tiles, downloads kept by screens out of sight),
  // whose bytes are a small part of their pixels. The bytes are checked
  // here without decoding a pixel: the headers as the decoder reads them,
  // and the data to its end (a PNG's chunks and their checksums, a JPEG's
  // scans up to its end marker), so a cut or damaged download is refused as
  // fromData refuses it and a picture comes with the size, scale and
  // orientation fromData gives. Bytes that pass the check but do not decode
  // (a PNG whose checksummed data inflates to too little) show transparent.
  static std::shared_ptr<Image> fromDataDecodedWhenNeeded(const Data& bytes, double scale = 1,
                                                          long long maxPixels = kMaxDecodedPixels);
  // A picture painted afresh from others wherever it is drawn (a picture
  // with its reflection): paint draws it in its own points, from 0,0 to
  // size, on a context that may scale it. Pixels of its own are made only
  // when something other than drawing needs them (pixel reads, copies);
  // its name comes from pixels made for the moment. Main thread.
  static std::shared_ptr<Image> paintedWhenDrawn(Size size, double scale, std::function<void(cairo_t*)> paint);
  // Takes a reference on an ARGB32 image surface; nullptr for any other.
  static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale = 1,
                                            ImageOrientation orientation = ImageOrientation::Up);

  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // In points, upright: Left and Right orientations swap width and height.
  Size size() const;
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  int pixelWidth() const;
  int pixelHeight() const;
  cairo_surface_t* surface() const { return pixels(); }

  // Stretchable drawing keeps the caps and stretches the middle. A cap of 0
  // stretches that axis whole; otherwise the middle is one point wide.
  int leftCapWidth() const { return leftCapWidth_; }
  int topCapHeight() const { return topCapHeight_; }
  const EdgeInsets& capInsets() const { return capInsets_; }
  bool isStretchable() const { return stretchable_; }
  std::shared_ptr<Image> stretchable(int leftCapWidth, int topCapHeight) const;
  std::shared_ptr<Image> resizable(const EdgeInsets& capInsets) const;

  // The same pixels re-tagged (no redraw).
  std::shared_ptr<Image> withScale(double scale, ImageOrientation orientation = ImageOrientation::Up) const;
  // Redrawn stretched into exactly size points at the given scale.
  std::shared_ptr<Image> scaledTo(Size size, double scale = 1) const;
  // The colour wherever this image has coverage, at this image's size;
  // scale 0 keeps this image's scale.
  std::shared_ptr<Image> tinted(const Color& color, double scale = 0) const;
  // overlay drawn at its own size over this image at a point; this image's
  // size, anything beyond it cut off. scale 0 keeps this image's scale.
  std::shared_ptr<Image> merged(const Image& overlay, Point at = {}, double scale = 0) const;

  // Draws into rect (user space, points), honouring orientation and caps.
  void draw(cairo_t* cr, const Rect& rect, double alpha = 1) const;

  // PNG bytes of the upright image; empty when encoding fails.
  Data pngData() const;
  bool writePng(const std::filesystem::path& path) const;

  // Whether the pixels are decoded and held (always, except for a picture
  // decoded when needed that nothing has needed yet).
  bool holdsPixels() const { return (!encoded_ && !paint_) || decoded_.load(std::memory_order_acquire); }
  // For a picture decoded when needed: the same picture holding only its
  // bytes again, to be decoded when next needed; nullptr for any other.
  std::shared_ptr<Image> withPixelsLetGo() const;

  // A stored pixel (before orientation); transparent outside the bitmap.
  Pixel pixelAt(int x, int y) const;

  // What a tree dump calls this picture, so that a golden tree tells a wrong
  // or missing picture from the right one: the file's name for a picture
  // read from a file (and its stretchable or rescaled copies, which show
  // the same pixels), else a short hash of its pixels and size.
  std::string name() const;

 private:
  Image(cairo_surface_t* surface, double scale, ImageOrientation orientation);
  Image(std::shared_ptr<const Data> encoded, int pixelWidth, int pixelHeight, double scale);
  // The pixels, waited for when they are still being decoded.
  cairo_surface_t* pixels() const;
  std::shared_ptr<Image> copyWith(double scale, ImageOrientation orientation) const;
  void drawWhole(cairo_t* cr, const Rect& rect, double alpha) const;
  // Pixels made from the bytes or the painting, held by the caller only
  // (a new reference); null for any other picture.
  cairo_surface_t* pixelsForTheMoment() const;

  // Set once: at construction, or (decoded or painted when needed) when first asked for.
  mutable cairo_surface_t* surface_ = nullptr;
  // The bytes of a picture decoded when needed, kept after decoding.
  std::shared_ptr<const Data> encoded_;
  long long encodedMaxPixels_ = kMaxDecodedPixels;
  // What paints a picture painted when drawn.
  std::function<void(cairo_t*)> paint_;
  mutable std::atomic<bool> decoded_{false};
  mutable std::once_flag pixelsMade_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  double scale_;
  ImageOrientation orientation_;
  bool stretchable_ = false;
  int leftCapWidth_ = 0;
  int topCapHeight_ = 0;
  EdgeInsets capInsets_;
  std::string fileName_;
  mutable std::once_flag hashed_;
  mutable std::string pixelHash_;
};

}  // namespace platform
