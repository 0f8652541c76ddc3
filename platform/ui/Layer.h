// The drawing properties a view's layer adds: rounded corners, a border and
// a shadow. A plain value every view owns; the renderer reads it.
#pragma once
#include "platform/ui/Geometry.h"

namespace platform {

struct Layer {
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  Color shadowColor = Color::black();
  Size shadowOffset{0, -3};
  double shadowOpacity = 0;  // 0: no shadow
  double shadowRadius = 3;
};

}  // namespace platform
