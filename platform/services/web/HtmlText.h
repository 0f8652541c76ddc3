// What a person reads on an HTML page: its title and its visible text, with
// scripts, styles and markup stripped (libxml2's forgiving HTML parser).
// The web view keeps it for the renderer and the driver; composers show an
// HTML body with it.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct HtmlLink {
  std::string href;  // as written in the page
  std::string text;  // what the link shows
};

struct HtmlText {
  std::string title;
  // Blocks (paragraphs, headings, rows, list items, line breaks) on lines of
  // their own; runs of blanks collapsed.
  std::string text;
  // The page's <a href> links, in order.
  std::vector<HtmlLink> links;

  // encoding: the page's character set when its server named one.
  static HtmlText extract(const std::string& html, const std::string& encoding = "UTF-8");
};

}  // namespace platform
