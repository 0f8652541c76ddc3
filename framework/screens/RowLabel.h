// The text of a list row built in code: clear behind, as wide as the row
// lets it grow, added to the row's content view.
#pragma once
#include <memory>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace zv {

std::shared_ptr<platform::Label> addRowLabel(platform::View& content, platform::Rect frame, platform::Font font,
                                             int lines);

}  // namespace zv
