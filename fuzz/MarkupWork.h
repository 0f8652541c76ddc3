// The work a parser did on a document, counted on the tree it built: each
// element costs the walks of its attribute list for every attribute it
// reads (and, in XML, of the namespaces in scope), as the markup's bounds
// reckon it before the parse. A document read within those bounds whose
// tree costs more per byte than they allow got past the count some way the
// parser reads and the count does not; counting, not timing, so the
// property holds under the sanitizers' slowness and the machine's load.
#pragma once
#include <gumbo.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fuzz/FuzzEnvironment.h"
#include "platform/services/web/MarkupBounds.h"

namespace zvfuzz {

inline std::size_t attributesOf(const xmlNode* element) {
  std::size_t count = 0;
  for (const xmlAttr* a = element->properties; a; a = a->next) ++count;
  return count;
}

inline std::size_t namespacesOf(const xmlNode* element) {
  std::size_t count = 0;
  for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) ++count;
  return count;
}

// Iterative, so a deep tree costs no stack.
inline double treeWork(const xmlNode* root, bool xml) {
  double work = 0;
  double inScope = 0;
  const xmlNode* node = root;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) {
      const double a = static_cast<double>(attributesOf(node));
      const double declared = xml ? static_cast<double>(namespacesOf(node)) : 0;
      const double scope = inScope + declared;
      work += xml ? 1 + scope + (a + declared) * (a + declared + scope) : a * a;
      if (node->children) {
        inScope = scope;
        node = node->children;
        continue;
      }
    }
    // Up to the next sibling, leaving each element's namespaces behind.
    while (node && !node->next) {
      node = node->parent;
      if (!node || node == root->parent || node->type == XML_DOCUMENT_NODE ||
          node->type == XML_HTML_DOCUMENT_NODE) {
        node = nullptr;
        break;
      }
      if (xml && node->type == XML_ELEMENT_NODE) inScope -= static_cast<double>(namespacesOf(node));
    }
    if (node) node = node->next;
  }
  return work;
}

// The most attributes any element of a libxml2 tree carries.
inline std::size_t mostAttributes(const xmlNode* root) {
  std::size_t most = 0;
  std::vector<const xmlNode*> stack{root};
  while (!stack.empty()) {
    const xmlNode* node = stack.back();
    stack.pop_back();
    for (; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      most = std::max(most, attributesOf(node));
      if (node->children) stack.push_back(node->children);
    }
  }
  return most;
}

// The layout engine's parser (gumbo) on the same page: each element's
// attributes, which its tokenizer checked one against another as it read
// them, so each costs the walk of those before it.
struct GumboWork {
  double work = 0;
  std::size_t mostAttributes = 0;
};
inline GumboWork gumboWork(const std::string& html) {
  GumboWork out;
  GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  std::vector<const GumboNode*> stack{parsed->document};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      children = &node->v.document.children;
    } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
      const double a = node->v.element.attributes.length;
      out.work += a * a;
      out.mostAttributes = std::max<std::size_t>(out.mostAttributes, node->v.element.attributes.length);
      children = &node->v.element.children;
    }
    if (children)
      for (unsigned i = 0; i < children->length; ++i) stack.push_back(static_cast<const GumboNode*>(children->data[i]));
  }
  gumbo_destroy_output(&kGumboDefaultOptions, parsed);
  return out;
}

// Fails the input when its tree cost more than the bounds let a document of its size cost.
inline void checkWorkPerByte(double work, std::size_t bytes, const std::string& input) {
  const platform::MarkupBounds bounds;
  ZV_FUZZ_CHECK(work <= bounds.maxWorkPerByte * static_cast<double>(bytes) + bounds.workAllowance, input);
}

// Fails the input the bounds passed when a parser's own tree holds an
// element with more attributes than they let through: the bounds read the
// markup another way than that parser.
inline void checkAttributesWithinBounds(std::size_t mostAttributes, const std::string& input) {
  ZV_FUZZ_CHECK(mostAttributes <= static_cast<std::size_t>(platform::MarkupBounds().maxAttributes), input);
}

}  // namespace zvfuzz
