// A page's text as the web view reads it (its title, text and links, which
// the driver's tree and a tap on a link use): no crash, no hang, the text
// is at most what the page's bytes can spell, and a page read within the
// markup's bounds cost the HTML parser no more work per byte than they
// allow (fuzz/MarkupWork.h), and no element of its tree carries more
// attributes than they let through; one past them is not read at all.
#include <libxml/HTMLparser.h>

#include <cstdint>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "fuzz/MarkupWork.h"
#include "platform/services/web/HtmlText.h"
#include "platform/services/web/MarkupBounds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(zvfuzz::text(data, size));
  const platform::HtmlText page = platform::HtmlText::extract(html);
  // A byte the parser takes for Latin-1 is two in UTF-8, a reference such
  // as "&#x10FFFF" four for its nine: never more than three a byte.
  ZV_FUZZ_CHECK(page.text.size() <= 3 * html.size() && page.title.size() <= 3 * html.size(), html);
  ZV_FUZZ_CHECK(page.links.size() <= html.size() / 2, html);
  for (const auto& link : page.links) ZV_FUZZ_CHECK(link.href.size() <= 3 * html.size(), html);

  if (platform::markupPastBounds(html, platform::Markup::Html)) {
    ZV_FUZZ_CHECK(page.text.empty() && page.title.empty() && page.links.empty(), html);
  } else if (!html.empty()) {
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (doc) {
      if (const xmlNode* root = xmlDocGetRootElement(doc)) {
        zvfuzz::checkWorkPerByte(zvfuzz::treeWork(root, false), html.size(), html);
        zvfuzz::checkAttributesWithinBounds(zvfuzz::mostAttributes(root), html);
      }
      xmlFreeDoc(doc);
    }
  }
  zvfuzz::forgetLog();
  return 0;
}
