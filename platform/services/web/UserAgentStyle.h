// The style every page starts from, as a phone browser gives it: block and
// table display, heading sizes, paragraph and list spacing, blue underlined
// links, bordered form fields. The layout engine ships none of its own.
#pragma once
#include <set>
#include <string>

namespace platform {

extern const char* const kUserAgentStyleSheet;

// The sheet cut to what can match on a page whose elements are all named in
// tags: the engine tries every element against every selector, so a small
// page spent most of its styling on selectors of elements it does not have.
// The key names the sheet's element names the page has (pages with the
// same key get the same sheet); the css keeps the rules whose selectors need
// only names in tags, in their order, so the cascade is the same.
std::string userAgentSheetKey(const std::set<std::string>& tags);
std::string userAgentSheetCss(const std::set<std::string>& tags);

}  // namespace platform
