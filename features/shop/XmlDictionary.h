// XML read into dictionaries, as the Magento proxy's replies are taken: an
// element becomes an object of its child elements by name, an element with
// only text that text (trimmed), repeated siblings a list in document order,
// an element with neither nothing at all. The document's root element is
// the one key of the result. No DTD or outside entity is ever loaded.
#pragma once
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace zv {

class XmlDictionary {
 public:
  XmlDictionary() = delete;
  // nullopt when the text is no XML document.
  static std::optional<platform::Value> dictionaryForXMLString(std::string_view text);
  // The value at a dotted key path ("Categories.category") as a list: a list
  // as it is, one object or text as a list of one, nothing as an empty list.
  static platform::Value listAt(const std::optional<platform::Value>& document, std::string_view path);
};

}  // namespace zv
