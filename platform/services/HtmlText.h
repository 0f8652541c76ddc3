// What a person reads on an HTML page: its title and its visible text, with
// scripts, styles and markup stripped (libxml2's forgiving HTML parser).
// The web view keeps it for the renderer and the driver; composers show an
// HTML body with it.
#pragma once
#include <string>

namespace platform {

struct HtmlText {
  std::string title;
  // Blocks (paragraphs, headings, rows, list items, line breaks) on lines of
  // their own; runs of blanks collapsed.
  std::string text;

  static HtmlText extract(const std::string& html);
};

}  // namespace platform
