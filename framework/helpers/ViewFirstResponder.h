// Finds the view holding the input focus within a view tree. Class
// operations only; main thread.
#pragma once
#include <memory>

#include "platform/ui/View.h"

namespace zv {

class ViewFirstResponder {
 public:
  // view itself when it is the first responder, else the first one found
  // among its subviews, depth first in subview order; nullptr for none.
  static std::shared_ptr<platform::View> findFirstResponder(platform::View& view);
};

}  // namespace zv
