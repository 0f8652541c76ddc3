/*
 * Turns a page's bytes into a libxml2 tree, or into nullptr when the page is empty, past a bound
 * or yields no tree. The bytes are converted to UTF-8, cleared of NULs and scanned by
 * markupPastBounds, and only then parsed. During the parse a start-element callback keeps its own
 * tally in a Count, which it reaches through the parser's _private pointer. A refusal recorded
 * there discards whatever tree was built before it.
 */
#include "platform/services/web/OutsideHtml.h"

#include <glib.h>
#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>

#include <climits>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/services/web/MarkupBounds.h"

namespace platform {
namespace {

// A conversion that fails for whatever reason falls back to a plain copy of the bytes, so the
// caller gets text to parse even under a wrong encoding name.
std::string asUtf8(std::string_view bytes, const std::string& encoding) {
  const std::string e = asciiLowercase(encoding);
  if (e.empty() || e == "utf-8" || e == "utf8") return std::string(bytes);
  gsize written = 0;
  gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", encoding.c_str(), nullptr,
                               &written, nullptr);
  if (!converted) return std::string(bytes);
  std::string out(converted, written);
  g_free(converted);
  return out;
}

// What the parser has built so far, against the bounds.
struct Count {
  MarkupBounds bounds;
  double budget = 0;
  double work = 0;
  std::optional<std::string> refusal;
};

void countedStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
  auto* parser = static_cast<htmlParserCtxtPtr>(context);
  auto* count = static_cast<Count*>(parser->_private);
  double a = 0;
  for (const xmlChar** at = attributes; at && *at; at += 2) ++a;
  // Names and values arrive in pairs, hence the step of two above. Exactly 1024 attributes still
  // pass; the work is added only for an element within this limit.
  if (a > count->bounds.maxAttributes) {
    count->refusal = "an element carries more than " + std::to_string(count->bounds.maxAttributes) + " attributes";
  } else if ((count->work += a * a) > count->budget) {
    count->refusal = "its markup would cost the parser more than " +
                     std::to_string(static_cast<int>(count->bounds.maxWorkPerByte)) + " steps a byte";
  }
  if (count->refusal) {
    xmlStopParser(parser);
    return;
  }
  xmlSAX2StartElement(context, name, attributes);
}

}  // namespace

std::shared_ptr<_xmlDoc> readOutsideHtml(std::string_view html, const std::string& encoding, std::string* refusal) {
  auto refused = [refusal](std::string why) {
    logWarning("outside HTML not read: " + why);
    if (refusal) *refusal = std::move(why);
    return std::shared_ptr<_xmlDoc>();
  };
  std::string text = asUtf8(html, encoding);
  // This must follow the conversion, since in UTF-16 a zero byte is half of an ordinary character.
  // The replacement is three bytes long, so the search resumes just past it.
  for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 3))
    text.replace(at, 1, "\xEF\xBF\xBD");
  if (text.empty()) return nullptr;
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return refused("it is larger than the parser takes");
  if (auto past = markupPastBounds(text, Markup::Html)) return refused(*past);
  htmlParserCtxtPtr parser = htmlNewParserCtxt();
  if (!parser) return nullptr;
  Count count;
  // For 100,000 bytes the budget is 6,400,000 + 4,000,000 = 10,400,000. Ten elements of 1000
  // attributes spend 10,000,000 of it, and an eleventh is refused.
  count.budget = count.bounds.maxWorkPerByte * static_cast<double>(text.size()) + count.bounds.workAllowance;
  parser->_private = &count;
  parser->sax->startElement = countedStartElement;
  htmlDocPtr doc = htmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  htmlFreeParserCtxt(parser);
  if (count.refusal) {
    if (doc) xmlFreeDoc(doc);
    return refused(*count.refusal);
  }
  if (!doc) return nullptr;
  return std::shared_ptr<_xmlDoc>(doc, xmlFreeDoc);
}

}  // namespace platform
