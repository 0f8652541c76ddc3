// XML read into nested values: each element becomes a dictionary keyed by its
// children's qualified names ("media:group"), a repeated child an array of
// its occurrences, attributes "@name", and the element's text "text" when it
// also has attributes or children; an element with text only is that text,
// an element with neither text, children nor attributes is left out. Text is
// trimmed of the white space around it, which indented documents add.
// Read as outside XML (OutsideXml.h): a document declaring an entity is
// refused, each text and attribute is cut at OutsideXml::kMaxFieldBytes.
#pragma once
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform {

// The document's root element as {"<root name>": value}; nothing when the
// text is not well-formed XML or declares an entity.
std::optional<Value> dictionaryFromXml(std::string_view xml);

// The value at a dotted path of element names ("Categories.category") as a
// list: a repeat as it is, one element as a list of one, nothing as an
// empty list.
Value xmlListAt(const std::optional<Value>& document, std::string_view path);

}  // namespace platform
