// Any page laid out and painted: no crash, no hang, and what the page says
// of itself holds together: a finite height, links that sit inside the
// page, and a tap at a link's box finds a link there. A page within the
// markup's bounds cost the layout engine's parser no more work per byte
// than they allow, counted on the tree it built (fuzz/MarkupWork.h), and
// none of its elements carries more attributes than they let through, as
// that parser and libxml2's HTML parser each read it.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <libxml/HTMLparser.h>

#include "fuzz/FuzzEnvironment.h"
#include "fuzz/MarkupWork.h"
#include "platform/services/web/HtmlPage.h"
#include "platform/services/web/MarkupBounds.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const double width = 40 + data[0] * 3;
  const std::string html(zvfuzz::text(data + 1, size - 1));

  // Past the bounds a parser's own count could take minutes: only a page
  // they pass is counted.
  if (!platform::markupPastBounds(html, platform::Markup::Html)) {
    const zvfuzz::GumboWork gumbo = zvfuzz::gumboWork(html);
    zvfuzz::checkWorkPerByte(gumbo.work, html.size(), html);
    zvfuzz::checkAttributesWithinBounds(gumbo.mostAttributes, html);
    if (htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                            HTML_PARSE_NONET)) {
      if (const xmlNode* root = xmlDocGetRootElement(doc))
        zvfuzz::checkAttributesWithinBounds(zvfuzz::mostAttributes(root), html);
      xmlFreeDoc(doc);
    }
  }

  platform::HtmlPage page(html, "http://example.com/dir/page.html");
  page.layout(width, 480);
  ZV_FUZZ_CHECK(std::isfinite(page.height()) && page.height() >= 0, html);

  // Every picture the page asks for arrives (a small one), and it lays out again.
  static const std::shared_ptr<platform::Image> picture = [] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    auto image = platform::Image::fromSurface(surface);
    cairo_surface_destroy(surface);
    return image;
  }();
  for (const auto& url : page.takeImageRequests()) page.setImage(url, picture);
  page.layout(width, 480);

  platform::BitmapContext context(platform::Size{width, 240}, 1);
  if (context.isValid()) {
    page.paint(context.cairo(), platform::Rect(0, 0, width, 240));
    cairo_save(context.cairo());
    double middle = std::floor(page.height() / 2);
    cairo_translate(context.cairo(), 0, -middle);
    page.paint(context.cairo(), platform::Rect(0, middle, width, 240));
    cairo_restore(context.cairo());
    ZV_FUZZ_CHECK(cairo_status(context.cairo()) == CAIRO_STATUS_SUCCESS, html);
  }

  for (double y = 0; y < std::min(page.height(), 2000.0); y += 37) page.linkAt({width / 2, y});
  if (auto link = page.linkAt({10, 10})) {
    auto box = page.linkRect(link->text);
    ZV_FUZZ_CHECK(box.has_value(), html);
    ZV_FUZZ_CHECK(page.linkAt({box->midX(), box->midY()}).has_value(), html);
  }
  zvfuzz::forgetLog();
  return 0;
}
