/*
 * Searches a view tree for the focus by recursion, stopping at the first match.
 */
#include "framework/helpers/ViewFirstResponder.h"

namespace zv {

std::shared_ptr<platform::View> ViewFirstResponder::findFirstResponder(platform::View& view) {
  // The pointer comes from the view's own shared ownership; a view that no shared_ptr holds yields
  // nullptr here.
  if (view.isFirstResponder()) return std::static_pointer_cast<platform::View>(view.weak_from_this().lock());
  for (const auto& sub : view.subviews())
    if (auto found = findFirstResponder(*sub)) return found;
  return nullptr;
}

}  // namespace zv
