// Bounds on what a page may ask of the layout engine. The engine's parser,
// tree building, styling, layout and painting all recurse once per level of
// nesting, and every element and word costs a laid-out box, so a hostile page
// (a million nested divs, a million cells) would overflow the stack or eat
// the memory. boundedHtml passes ordinary pages through unchanged and drops
// the markup beyond the bounds, keeping the text.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

struct HtmlLimits {
  // Open elements inside one another, counted the way the markup reads
  // (implied ends of paragraphs, items, rows and cells understood).
  int maxDepth = 160;
  // Formatting elements (b, i, a, font, ...) left open: the HTML parser
  // re-opens every one of them at each new block.
  int maxOpenFormatting = 24;
  // Elements in the page.
  int maxElements = 40000;
  // Bytes of markup laid out; the rest of a longer page is not drawn.
  std::size_t maxBytes = 1024 * 1024;
  // Columns and rows a cell may span (as HTML itself caps them).
  int maxColspan = 1000;
  int maxRowspan = 65534;
};

// html bounded by limits: start tags beyond the depth, formatting or element
// bounds are dropped with their end tags; text and everything else stay.
std::string boundedHtml(const std::string& html, const HtmlLimits& limits = HtmlLimits());

}  // namespace platform
