// The style every page starts from, as a phone browser gives it: block and
// table display, heading sizes, paragraph and list spacing, blue underlined
// links, bordered form fields. The layout engine ships none of its own.
#pragma once

namespace platform {

extern const char* const kUserAgentStyleSheet;

}  // namespace platform
