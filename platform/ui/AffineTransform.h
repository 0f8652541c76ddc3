// A 2-D affine transform (rotation, scale, translation) as views carry it;
// a plain value type shared by views, the driver's hit testing and the renderer.
#pragma once
#include <cmath>

#include "platform/ui/Geometry.h"

namespace platform {

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform rotation(double radians) {
    double s = std::sin(radians), k = std::cos(radians);
    return {k, s, -s, k, 0, 0};
  }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

  bool isIdentity() const { return *this == AffineTransform{}; }
  // This transform followed by t.
  AffineTransform concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c,       a * t.b + b * t.d,       c * t.a + d * t.c,
            c * t.b + d * t.d,       tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
  }
  // As the platform's rotate/scale: the new step applies before this transform.
  AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
  AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }

  double determinant() const { return a * d - b * c; }
  // A singular transform inverts to itself: nothing can be mapped back through it.
  AffineTransform inverted() const {
    double det = determinant();
    if (std::abs(det) < 1e-12) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  bool operator==(const AffineTransform&) const = default;
};

}  // namespace platform
