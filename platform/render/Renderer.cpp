#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/render/StandardDrawers.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

struct Entry {
  std::function<bool(const View&)> matches;
  Renderer::DrawFunction draw;
  bool ownsBackground;
};

struct Registry {
  std::vector<Entry> entries;
  // Dynamic type -> index into entries (-1: none), filled as views are met.
  std::unordered_map<std::type_index, int> resolved;
  bool standardAdded = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

void ensureStandardDrawers() {
  Registry& r = registry();
  if (r.standardAdded) return;
  r.standardAdded = true;
  registerStandardDrawers();
}

const Entry* drawerFor(const View& view) {
  ensureStandardDrawers();
  Registry& r = registry();
  auto [it, inserted] = r.resolved.try_emplace(std::type_index(typeid(view)), -1);
  if (inserted) {
    for (int i = static_cast<int>(r.entries.size()) - 1; i >= 0; --i)
      if (r.entries[static_cast<std::size_t>(i)].matches(view)) {
        it->second = i;
        break;
      }
  }
  return it->second < 0 ? nullptr : &r.entries[static_cast<std::size_t>(it->second)];
}

bool finite(const Rect& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool drawable(const AffineTransform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.tx) && std::isfinite(t.ty) && std::abs(t.determinant()) > 1e-12;
}

}  // namespace

void Renderer::add(std::function<bool(const View&)> matches, DrawFunction draw, bool ownsBackground) {
  ensureStandardDrawers();
  Registry& r = registry();
  r.entries.push_back(Entry{std::move(matches), std::move(draw), ownsBackground});
  r.resolved.clear();
}

Renderer::Renderer(double scale) : scale_(scale > 0 && std::isfinite(scale) ? scale : Screen::main().scale) {
  if (!(scale_ > 0)) scale_ = 1;
}

std::shared_ptr<Image> Renderer::render(View& view) const {
  view.layoutIfNeeded();
  Rect b = view.bounds();
  BitmapContext context(b.size, scale_);
  if (!context.isValid()) return nullptr;
  Painter painter(context.cairo(), scale_);
  drawTree(view, painter, true);
  if (cairo_status(context.cairo()) != CAIRO_STATUS_SUCCESS) {
    logWarning(std::string("render failed: ") + cairo_status_to_string(cairo_status(context.cairo())));
    return nullptr;
  }
  auto image = context.takeImage();
  if (dynamic_cast<Window*>(&view)) ImageView::letPixelsGoOutOfWindows();
  return image;
}

Data Renderer::pngData(View& view) const {
  auto image = render(view);
  return image ? image->pngData() : Data();
}

bool Renderer::writePng(View& view, const std::filesystem::path& path) const {
  auto image = render(view);
  return image && image->writePng(path);
}

void Renderer::drawShadow(const View& view, Painter& painter) const {
  const Layer& l = view.layer;
  if (l.shadowOpacity <= 0 || l.shadowColor.a <= 0) return;
  Rect shape(l.shadowOffset.width, l.shadowOffset.height, view.frame().width(), view.frame().height());
  double blur = std::clamp(l.shadowRadius, 0.0, 30.0);
  int steps = static_cast<int>(std::round(blur));
  double opacity = std::clamp(l.shadowOpacity * l.shadowColor.a, 0.0, 1.0);
  // Stacked, widening boxes stand in for a blur: where all overlap they add
  // up to the shadow's opacity, fading out towards the edge.
  double alpha = 1 - std::pow(1 - opacity, 1.0 / (steps + 1));
  for (int i = steps; i >= 0; --i) {
    double grow = steps ? blur * i / steps - blur / 2 : 0;
    painter.fillRect(shape.insetBy(-grow, -grow), l.shadowColor.withAlpha(alpha),
                     l.cornerRadius + std::max(0.0, grow));
  }
}

void Renderer::drawTree(View& view, Painter& painter, bool root) const {
  if (!root && (view.hidden || !(view.alpha > 0))) return;
  Rect f = view.frame();
  if (!finite(f) || !finite(view.bounds())) return;
  if (!root && !view.transform.isIdentity() && !drawable(view.transform)) return;
  cairo_t* cr = painter.cairo();
  cairo_save(cr);
  double w = f.width(), h = f.height();
  if (!root) {
    if (view.transform.isIdentity()) {
      cairo_translate(cr, f.x(), f.y());
    } else {
      const AffineTransform& t = view.transform;
      cairo_matrix_t m;
      cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
      cairo_translate(cr, f.midX(), f.midY());
      cairo_transform(cr, &m);
      cairo_translate(cr, -w / 2, -h / 2);
    }
  }
  drawShadow(view, painter);
  double alpha = std::min(view.alpha, 1.0);
  bool group = alpha < 1;
  const Entry* entry = drawerFor(view);
  Rect local(0, 0, w, h);
  if (group) {
    // A group is as large as the clip when pushed: a whole screen for each
    // faded row of a list, several megabytes on a tablet, made and freed
    // row by row on every drawing. A view that draws only its own
    // background and border (no drawer, nothing inside it) puts no ink
    // outside its box, so its group is bounded by the box in whole device
    // pixels: fills only, nothing sampled, the same pixels.
    if (!entry && view.subviews().empty()) {
      double xs[] = {0, w, w, 0}, ys[] = {0, 0, h, h};
      double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
      for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]), x1 = std::max(x1, xs[i]), y1 = std::max(y1, ys[i]);
      }
      cairo_matrix_t m;
      cairo_get_matrix(cr, &m);
      cairo_identity_matrix(cr);
      cairo_new_path(cr);
      x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1;
      cairo_rectangle(cr, x0, y0, std::ceil(x1) + 1 - x0, std::ceil(y1) + 1 - y0);
      cairo_clip(cr);
      cairo_set_matrix(cr, &m);
    }
    cairo_push_group(cr);
  }

  double radius = view.layer.cornerRadius;
  if (view.clipsToBounds) painter.clip(local, radius);
  bool ownsBackground = entry && entry->ownsBackground;
  if (!ownsBackground) painter.fillRect(local, view.backgroundColor, radius);
  if (entry) {
    cairo_save(cr);
    // The path is no part of the saved state: a drawer starts on an empty
    // one, or its first arc would join a point another view's text left.
    cairo_new_path(cr);
    entry->draw(view, painter);
    cairo_restore(cr);
  }

  Rect b = view.bounds();
  cairo_save(cr);
  cairo_translate(cr, -b.x(), -b.y());
  // A copy: nothing in drawing may reshape the tree, but the walk must not trust that.
  std::vector<std::shared_ptr<View>> subviews = view.subviews();
  for (auto& sub : subviews) drawTree(*sub, painter, false);
  cairo_restore(cr);

  if (!ownsBackground) painter.strokeRect(local, view.layer.borderColor, view.layer.borderWidth, radius);
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

}  // namespace platform
