// Points, sizes, rectangles, insets and colours: the value types every view
// and the renderer share. Coordinates are in points, origin top-left.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace platform {

struct Point {
  double x = 0, y = 0;
  // Compares exactly, with no tolerance for rounding.
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// Sides are kept as given: a negative width puts maxX left of minX, and isEmpty reports it.
struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // The left and top edges belong to the rectangle, the right and bottom don't, so of two
  // rectangles side by side only one contains a point on their shared edge.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool intersects(const Rect& o) const {
    // Emptiness is tested first because a zero-width rectangle lying inside another would pass the
    // comparisons. Rectangles that only touch don't intersect.
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
           o.minY() < maxY();
  }
  Rect intersection(const Rect& o) const {
    double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // No overlap gives the zero rectangle at the origin, not an empty one where the two touch.
    // Otherwise (0, 0, 10, 10) and (6, 4, 10, 10) give (6, 4, 4, 6).
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect insetBy(double dx, double dy) const {
    // Negative amounts grow the rectangle. The size isn't held at zero: a width of 10 inset by 6
    // becomes -2.
    return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
  }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  // Brace initialisers follow this order: top, left, bottom, right.
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// Components in 0..1.
struct Color {
  // Alpha defaults to opaque, so Color{} is black and not clear.
  double r = 0, g = 0, b = 0, a = 1;
  static Color rgba(double r, double g, double b, double a = 1) { return Color{r, g, b, a}; }
  static Color white(double w, double a = 1) { return Color{w, w, w, a}; }
  static Color clear() { return Color{0, 0, 0, 0}; }
  static Color black() { return Color{0, 0, 0, 1}; }
  static Color whiteColor() { return Color{1, 1, 1, 1}; }
  static Color gray() { return Color{0.5, 0.5, 0.5, 1}; }
  static Color darkGray() { return Color{1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  static Color lightGray() { return Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static Color red() { return Color{1, 0, 0, 1}; }
  static Color green() { return Color{0, 1, 0, 1}; }
  static Color blue() { return Color{0, 0, 1, 1}; }
  // Replaces the alpha instead of multiplying it.
  Color withAlpha(double alpha) const { return Color{r, g, b, alpha}; }
  bool operator==(const Color&) const = default;
};

}  // namespace platform
