/*
 * Carries out the drawing calls on one shared Cairo context, in points. Most calls save the
 * context, start a fresh path, draw and restore, so colour, line width and source don't leak into
 * the next call. The boxes and the clip share one path builder, which gives them the same corners.
 * clip() alone leaves its change in force, so callers pair it with save() and restore().
 */
#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace platform {

void Painter::roundedRectPath(cairo_t* cr, const Rect& rect, double radius) {
  // A radius can't pass half the shorter side, or the corner arcs would overlap: a 40 by 10 box
  // asked for 8 gets 5.
  double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  if (r <= 0) {
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    return;
  }
  // Without a new sub-path, Cairo would draw a line from the current point to the first arc.
  cairo_new_sub_path(cr);
  // The arcs run clockwise from the top right corner, and Cairo joins each to the one before with
  // a straight line, which makes the sides.
  cairo_arc(cr, rect.maxX() - r, rect.minY() + r, r, -M_PI / 2, 0);
  cairo_arc(cr, rect.maxX() - r, rect.maxY() - r, r, 0, M_PI / 2);
  cairo_arc(cr, rect.minX() + r, rect.maxY() - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, rect.minX() + r, rect.minY() + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

Color Painter::shade(const Color& c, double amount) {
  // The amount is how far each channel moves towards white or black, at most all the way: -0.45
  // takes 0.88 to 0.484. Zero changes nothing, and alpha is kept.
  double target = amount > 0 ? 1 : 0, k = std::min(std::fabs(amount), 1.0);
  return Color{c.r + (target - c.r) * k, c.g + (target - c.g) * k, c.b + (target - c.b) * k, c.a};
}

void Painter::fillRect(const Rect& rect, const Color& color, double radius) {
  if (rect.isEmpty() || color.a <= 0) return;
  cairo_save(cr_);
  // Cairo's save and restore don't cover the path, so an earlier one has to be cleared here.
  cairo_new_path(cr_);
  roundedRectPath(cr_, rect, radius);
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Painter::strokeRect(const Rect& rect, const Color& color, double lineWidth, double radius) {
  if (rect.isEmpty() || lineWidth <= 0 || color.a <= 0) return;
  cairo_save(cr_);
  // Inside the box, as a layer's border is.
  Rect inner = rect.insetBy(lineWidth / 2, lineWidth / 2);
  cairo_new_path(cr_);
  // A stroke lies half on each side of its path. With width 2 and radius 6 the path runs 1 point
  // inside at radius 5, so the outer edge meets the box at radius 6.
  roundedRectPath(cr_, inner, std::max(0.0, radius - lineWidth / 2));
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Painter::fillGradient(const Rect& rect, const Color& top, const Color& bottom, double radius) {
  if (rect.isEmpty()) return;
  cairo_save(cr_);
  // The blend is fixed to the rectangle's own top and bottom, so its full range shows whatever the
  // height.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, rect.minY(), 0, rect.maxY());
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_new_path(cr_);
  roundedRectPath(cr_, rect, radius);
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  // The context holds its own reference to the pattern after cairo_set_source, so this only gives
  // up ours.
  cairo_pattern_destroy(p);
  cairo_restore(cr_);
}

// The line is centred on its points. At one pixel per point, a level or upright line of width 1
// fills a single row or column only if it runs at a half, such as 10.5.
void Painter::line(Point from, Point to, const Color& color, double width) {
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Painter::fillCircle(Point centre, double radius, const Color& color) {
  if (radius <= 0) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_arc(cr_, centre.x, centre.y, radius, 0, 2 * M_PI);
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Painter::chevron(const Rect& rect, const Color& color, double width) {
  cairo_save(cr_);
  cairo_new_path(cr_);
  // Inset by half the width, so that the round caps and join stay inside rect.
  Rect r = rect.insetBy(width / 2, width / 2);
  cairo_move_to(cr_, r.minX(), r.minY());
  cairo_line_to(cr_, r.maxX(), r.midY());
  cairo_line_to(cr_, r.minX(), r.maxY());
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
  cairo_set_line_width(cr_, width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Painter::image(const Image& image, const Rect& rect, double alpha) { image.draw(cr_, rect, alpha); }

Size Painter::text(const std::string& text, const Rect& box, const Font& font, const Color& color,
                   TextAlignment alignment, LineBreakMode mode, int maxLines, bool centreVertically) {
  if (text.empty() || box.width() <= 0) return Size{};
  // As a label does, show only the lines its height holds.
  int fit = std::max(1, int(std::floor(box.height() / TextLayout::lineHeightOf(font) + 1e-6)));
  // Zero or less means as many lines as fit. The caller's limit can lower the fitted count but not
  // raise it, and at least one line is laid out even in a box too low for it.
  if (maxLines <= 0 || maxLines > fit) maxLines = fit;
  TextLayout layout(text, font, box.width(), mode, maxLines);
  Size size = layout.size();
  Rect placed = box;
  // Rounded down to a whole step from the box's top. Text taller than its box starts above it: 15
  // in 12 gives -2.
  if (centreVertically) placed.origin.y = box.y() + std::floor((box.height() - size.height) / 2);
  // The height left below the new top, but never less than the text needs: in a box of 40, text of
  // 14 starts at 13 and gets 27.
  placed.size.height = std::max(size.height, box.height() - (placed.origin.y - box.y()));
  layout.draw(cr_, placed, alignment, color);
  return size;
}

void Painter::clip(const Rect& rect, double radius) {
  // No save and restore here, as the restore would drop the clip at once. A clip can only shrink
  // the current one, so the caller has to save before it to get the full area back.
  cairo_new_path(cr_);
  roundedRectPath(cr_, rect, radius);
  cairo_clip(cr_);
}

}  // namespace platform
