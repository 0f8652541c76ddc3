// What outside markup (service replies, feeds, web pages) may ask of the
// parsers before they see it. libxml2 and the layout engine's HTML parser
// keep an element's attributes, and libxml2 the namespaces in scope, in
// lists they walk from the start for every attribute, namespace or prefixed
// name they read: one element with 50,000 attributes (half a megabyte) costs
// over a billion string comparisons, minutes of parsing. A single pass over
// the bytes, linear in them, counts what each start tag carries and the work
// the parse would do for it; a document past a bound is refused before any
// parser sees it, with the reason in words.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Markup { Xml, Html };

struct MarkupBounds {
  // Attributes (namespace declarations among them) on one element.
  int maxAttributes = 1024;
  // Namespace declarations on one element, and in scope at once.
  int maxNamespaces = 256;
  int maxNamespacesInScope = 1024;
  // The parse's list walks: each start tag costs its attributes times
  // (its attributes and the namespaces in scope), plus a walk of the scope
  // for its name. A document may cost this much per byte of itself,
  // beyond a small allowance every document has.
  double maxWorkPerByte = 64;
  double workAllowance = 4.0e6;
};

// Nothing when the markup keeps within the bounds; otherwise why not, in
// words ("an element carries more than 1024 attributes"). An XML document
// in two- or four-byte units is counted in its own units; one in EBCDIC is
// refused.
std::optional<std::string> markupPastBounds(std::string_view bytes, Markup kind,
                                            const MarkupBounds& bounds = MarkupBounds());

}  // namespace platform
