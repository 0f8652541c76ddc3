// The work a parser did on a document, counted on the tree it built: each
// element costs the walks of its attribute list for every attribute it
// reads (and, in XML, of the namespaces in scope), as the markup's bounds
// reckon it before the parse. A document read within those bounds whose
// tree costs more per byte than they allow got past the count some way the
// parser reads and the count does not; counting, not timing, so the
// property holds under the sanitizers' slowness and the machine's load.
#pragma once
#include <libxml/tree.h>

#include <cstddef>
#include <string>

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

// Fails the input when its tree cost more than the bounds let a document of its size cost.
inline void checkWorkPerByte(double work, std::size_t bytes, const std::string& input) {
  const platform::MarkupBounds bounds;
  ZV_FUZZ_CHECK(work <= bounds.maxWorkPerByte * static_cast<double>(bytes) + bounds.workAllowance, input);
}

}  // namespace zvfuzz
