// Text put into an HTML mail body: the five characters HTML gives meaning
// (& < > " ') written as entities, so a name or a message shows as typed
// and cannot add markup or links.
#pragma once
#include <string>
#include <string_view>

namespace zv {

std::string htmlEscaped(std::string_view text);

}  // namespace zv
