// Text put into an HTML mail body or page: see platform/foundation/HtmlEscape.h.
#pragma once
#include "platform/foundation/HtmlEscape.h"

namespace zv {

using platform::htmlEscaped;

}  // namespace zv
