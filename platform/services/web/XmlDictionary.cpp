/*
 * Turns an XML document into nested values and looks up lists in them. The parsed tree is walked
 * recursively from the root: each element gathers its attributes, children and text, and its
 * parent decides whether the result stands alone or joins a list of repeats. The lookup then hides
 * that difference from callers by returning a list in either case.
 */
#include "platform/services/web/XmlDictionary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>

#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/Strings.h"
#include "platform/services/web/OutsideXml.h"

namespace platform {
namespace {

// The key uses the prefix as the document spells it, not the namespace address behind it, so the
// same namespace under another prefix gives other keys.
std::string qualifiedName(const xmlNode* node) {
  std::string name = reinterpret_cast<const char*>(node->name);
  if (node->ns && node->ns->prefix) return reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
  return name;
}

// A field's text grows to OutsideXml::kMaxFieldBytes at most.
void appendField(std::string& field, const xmlChar* part) {
  // Returning here also keeps the subtraction below from wrapping round, since the sizes are
  // unsigned.
  if (field.size() >= OutsideXml::kMaxFieldBytes) return;
  field += utf8Prefix(reinterpret_cast<const char*>(part), OutsideXml::kMaxFieldBytes - field.size());
}

// Nothing for an element that holds nothing at all.
std::optional<Value> elementValue(const xmlNode* element, int depth) {
  // One element level can add two levels to the value, a list and the dictionary in it, hence half
  // the depth. An element beyond the limit is left out as an empty one is.
  if (depth > kMaxJsonDepth / 2) return std::nullopt;
  Value dict = Value::object();
  std::string text;
  for (const xmlAttr* a = element->properties; a; a = a->next) {
    std::string value;
    // libxml2 keeps an attribute's value as a chain of nodes, so the pieces are joined.
    for (const xmlNode* part = a->children; part; part = part->next)
      if (part->type == XML_TEXT_NODE && part->content) appendField(value, part->content);
    std::string attrName = reinterpret_cast<const char*>(a->name);
    if (a->ns && a->ns->prefix) attrName = reinterpret_cast<const char*>(a->ns->prefix) + (":" + attrName);
    dict["@" + attrName] = std::move(value);
  }
  for (const xmlNode* c = element->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (c->content) appendField(text, c->content);
      continue;
    }
    if (c->type != XML_ELEMENT_NODE) continue;
    auto child = elementValue(c, depth + 1);
    if (!child) continue;
    // The first entry is stored plainly, the second turns it into a list of two, and a third is
    // appended.
    std::string key = qualifiedName(c);
    // Element values are texts or dictionaries, never lists: a list is a repeat.
    if (!dict.contains(key))
      dict[key] = std::move(*child);
    else if (dict[key].is_array())
      dict[key].push_back(std::move(*child));
    else
      dict[key] = Value::array({std::move(dict[key]), std::move(*child)});
  }
  // Trimming waits until all pieces are joined, so white space next to a child element inside the
  // text is kept.
  auto first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos) text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  else text.clear();
  if (dict.empty()) {
    if (text.empty()) return std::nullopt;
    return Value(text);
  }
  if (!text.empty()) dict["text"] = text;
  return dict;
}

}  // namespace

std::optional<Value> dictionaryFromXml(std::string_view xml) {
  auto document = OutsideXml::read(xml);
  if (!document) return std::nullopt;
  const xmlNode* root = document->root();
  auto value = elementValue(root, 0);
  // The root is kept even when it holds nothing: <a/> gives {"a":{}}.
  return Value{{qualifiedName(root), value ? *value : Value::object()}};
}

Value xmlListAt(const std::optional<Value>& document, std::string_view path) {
  if (!document) return Value::array();
  const Value* at = &*document;
  std::size_t start = 0;
  while (true) {
    auto dot = path.find('.', start);
    std::string key(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    // Only dictionaries can be stepped into, so a path that goes on past a text or a repeat ends
    // as an empty list.
    at = at->is_object() ? find(*at, key) : nullptr;
    if (!at) return Value::array();
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return at->is_array() ? *at : Value::array({*at});
}

}  // namespace platform
