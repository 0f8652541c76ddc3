// Draws a view and its visible subtree with Cairo and Pango into an image or
// a PNG, at 1x or 2x. What a view class adds beyond the generic background,
// layer and subviews comes from a process-wide registry of draw functions
// keyed by view class, so platform/ui never depends on the renderer.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/foundation/ValueFwd.h"
#include "platform/render/Painter.h"
#include "platform/ui/View.h"

namespace platform {

class Image;

class Renderer {
 public:
  using DrawFunction = std::function<void(View&, Painter&)>;

  // The draw function of the latest registration whose class the view is a
  // kind of wins, so a subclass registered after its base overrides it. It
  // runs in the view's own coordinates (bounds origin at 0, 0) after the
  // background and before the subviews. ownsBackground: the generic
  // background fill is left to the function.
  template <class T>
  static void registerDrawer(std::function<void(T&, Painter&)> draw, bool ownsBackground = false) {
    add([](const View& v) { return dynamic_cast<const T*>(&v) != nullptr; },
        [draw = std::move(draw)](View& v, Painter& p) { draw(static_cast<T&>(v), p); }, ownsBackground);
  }

  // scale 0: the main screen's.
  explicit Renderer(double scale = 0);

  // Lays the tree out, then draws view's bounds; its own frame origin and
  // transform are left out. nullptr when the view has no area.
  std::shared_ptr<Image> render(View& view) const;
  Data pngData(View& view) const;
  bool writePng(View& view, const std::filesystem::path& path) const;

  double scale() const { return scale_; }

 private:
  static void add(std::function<bool(const View&)> matches, DrawFunction draw, bool ownsBackground);
  void drawTree(View& view, Painter& painter, bool root) const;
  void drawShadow(const View& view, Painter& painter) const;

  double scale_;
};

}  // namespace platform
