/*
 * Parses a whole XML text with libxml2, folds its tree recursively into nested values, and picks
 * lists out of the result by key path. All that is kept is copied, as the tree is freed before
 * returning. listAt accepts the parser's optional as it is, so a failed parse and a missing key
 * both read as an empty list.
 */
#include "features/shop/XmlDictionary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace zv {

namespace {

std::string trimmedXmlText(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// nullopt for an element with neither text nor children.
std::optional<platform::Value> xmlElementValue(xmlNode* element, int depth) {
  // Bounds the recursion: the root is at depth 0, and an element at depth 65 is left out as if it
  // were empty.
  if (depth > 64) return std::nullopt;
  platform::Value object = platform::Value::object();
  std::string text;
  bool hasChildren = false;
  for (xmlNode* child = element->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      hasChildren = true;
      auto value = xmlElementValue(child, depth + 1);
      if (!value) continue;
      std::string name = reinterpret_cast<const char*>(child->name);
      auto* existing = platform::find(object, name);
      // Siblings "1", "2", "3" of one name are stored first as "1", then as the list "1", "2", to
      // which "3" is appended.
      if (!existing) {
        object[name] = std::move(*value);
      } else if (existing->is_array()) {
        // An element's own value is never a list, so a list is repeated siblings.
        object[name].push_back(std::move(*value));
      } else {
        platform::Value list = platform::Value::array();
        list.push_back(std::move(object[name]));
        list.push_back(std::move(*value));
        object[name] = std::move(list);
      }
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content) text += reinterpret_cast<const char*>(child->content);
    }
  }
  // Child values win over text beside them; if every child was empty, the element's own text is
  // used.
  if (hasChildren && !object.empty()) return object;
  std::string trimmed = trimmedXmlText(text);
  if (trimmed.empty()) return std::nullopt;
  return platform::Value(trimmed);
}

}  // namespace

std::optional<platform::Value> XmlDictionary::dictionaryForXMLString(std::string_view text) {
  // xmlReadMemory takes its length as an int, so a longer text is turned away before the cast.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "reply.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(doc);
  platform::Value result = platform::Value::object();
  if (root) {
    auto value = xmlElementValue(root, 0);
    // An empty root gives an empty object, not nullopt.
    if (value) result[reinterpret_cast<const char*>(root->name)] = std::move(*value);
  }
  xmlFreeDoc(doc);
  return result;
}

platform::Value XmlDictionary::listAt(const std::optional<platform::Value>& document, std::string_view path) {
  if (!document) return platform::Value::array();
  const platform::Value* at = &*document;
  std::size_t start = 0;
  while (start <= path.size()) {
    // For "Categories.category" the first dot is at 10, so the next key starts at 11. A list met
    // midway is no object and ends the search with an empty list.
    auto dot = path.find('.', start);
    std::string key(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (!at->is_object()) return platform::Value::array();
    at = platform::find(*at, key);
    if (!at) return platform::Value::array();
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (at->is_array()) return *at;
  platform::Value list = platform::Value::array();
  list.push_back(*at);
  return list;
}

}  // namespace zv
