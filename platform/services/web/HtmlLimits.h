// Bounds on what a page may ask of the layout engine. The engine's parser,
// tree building, styling, layout and painting all recurse once per level of
// nesting, and every element and word costs a laid-out box, so a hostile page
// (a million nested divs, a million cells) would overflow the stack or eat
// the memory. Some work grows faster than the page: a table lays out each
// cell several times to size its columns, so a table in a table in a table
// multiplies (twenty levels, 221 bytes, took minutes), and the engine matches
// a descendant selector by trying every choice of ancestors (a selector of
// thirty parts over sixty nested divs, under a kilobyte, took most of a
// minute). boundedHtml passes ordinary pages through unchanged and drops the
// markup beyond the bounds, keeping the text; style rules whose matching
// could cost past the budget are left out.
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
  // Tables inside tables.
  int maxTableDepth = 8;
  // Elements the layout lays out more than once to size them (tables,
  // inline blocks, floats, absolutely placed boxes) inside one another, as
  // the page's styles make them; deeper ones are left out of the layout.
  int maxRelayoutDepth = 10;
  // What matching one selector against one element may cost at most: the
  // number of ways its descendant and sibling steps can be placed among the
  // element's ancestors (selectors past it are dropped from the sheet).
  double maxSelectorWork = 100000;
  // Characters of one selector.
  std::size_t maxSelectorLength = 1024;
};

struct BoundedHtml {
  std::string html;
  // Something was left out (past the bytes, the nesting, the elements, or a
  // style rule past the budget): the page says so.
  bool cut = false;
  // The deepest nesting of elements kept.
  int depth = 0;
};

// html bounded by limits: start tags beyond the depth, formatting or element
// bounds are dropped with their end tags; text and everything else stay.
// Style sheets inside the page are bounded as boundedCss does.
BoundedHtml boundHtml(const std::string& html, const HtmlLimits& limits = HtmlLimits());
std::string boundedHtml(const std::string& html, const HtmlLimits& limits = HtmlLimits());

// A style sheet for a page whose elements nest depth deep, without the
// selectors whose matching would cost past limits.maxSelectorWork (or are
// longer than maxSelectorLength); a rule left with no selector goes whole.
// cut (when given) is set when something was dropped.
std::string boundedCss(const std::string& css, int depth, const HtmlLimits& limits = HtmlLimits(),
                       bool* cut = nullptr);

}  // namespace platform
