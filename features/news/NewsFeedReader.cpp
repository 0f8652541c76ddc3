/*
 * Turns the bytes of an RSS or Atom feed into FeedItems and HTML fragments into plain text or
 * summary parts. parse reads the XML, picks the format from the root element, gathers the item
 * nodes and hands each one that ended before any fault to rssItem or atomEntry. The item's summary
 * is kept as it came, markup included; plainText and summaryParts take such HTML apart later, on a
 * tree of their own. The helpers keep no state between calls, and the node pointers they pass
 * around are valid only while the document that owns them lives.
 */
#include "features/news/NewsFeedReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "platform/foundation/Strings.h"
#include "platform/services/web/MarkupBounds.h"
#include "platform/services/web/OutsideHtml.h"
#include "platform/services/web/OutsideXml.h"

namespace zv {

namespace {

// Accepts null, so callers can pass a missing root or child unchecked. The comparison is
// case-sensitive; libxml2's HTML parser lower-cases tag names, so "div" also finds <DIV>.
bool nodeNamed(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// xmlGetProp returns a copy the caller owns, hence the xmlFree once it is in a string. A missing
// attribute and an empty one both give an empty string.
std::string attributeOf(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

// A blank is only remembered, and written when another character follows and something is already
// out. That trims both ends without a second pass: "  a \n b " becomes "a b".
std::string collapseBlanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += static_cast<char>(c);
  }
  return out;
}

// Walks node and its following siblings, descending into elements. The space after each element
// keeps neighbours such as two table cells from running together; the surplus is left for
// collapseBlanks to remove.
void appendText(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content) out += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ELEMENT_NODE) {
      if (nodeNamed(child, "script") || nodeNamed(child, "style")) continue;
      if (nodeNamed(child, "br")) out += ' ';
      appendText(child->children, out);
      out += ' ';
    }
  }
}

std::string plainTextOf(const xmlNode* node) {
  std::string out;
  if (node) appendText(node->children, out);
  return collapseBlanks(out);
}

// Document order, a parent before what it holds, and matches inside a match are collected too.
// summaryParts relies on this order when it picks by position.
void collectElements(xmlNode* node, const char* name, std::vector<xmlNode*>& out) {
  for (xmlNode* child = node; child; child = child->next) {
    if (nodeNamed(child, name)) out.push_back(child);
    if (child->type == XML_ELEMENT_NODE) collectElements(child->children, name, out);
  }
}

std::shared_ptr<xmlDoc> readHtml(const std::string& html) { return platform::readOutsideHtml(html); }

// Tries the patterns in turn and takes the first that fits; text that fits none gives no date, and
// the item is kept without one. Blanks are collapsed first because feeds often break or indent the
// element's text.
std::optional<platform::Date> feedDate(const std::string& text) {
  if (text.empty()) return std::nullopt;
  static const char* const patterns[] = {"EEE, dd MMM yyyy HH:mm:ss Z", "EEE, dd MMM yyyy HH:mm:ss zzz",
                                         "dd MMM yyyy HH:mm:ss Z",      "yyyy-MM-dd'T'HH:mm:ssXXX",
                                         "yyyy-MM-dd'T'HH:mm:ss.SSSXXX"};
  platform::DateFormatter formatter;
  std::string trimmed = collapseBlanks(text);
  for (const char* pattern : patterns) {
    formatter.setDateFormat(pattern);
    if (auto date = formatter.dateFromString(trimmed)) return date;
  }
  return std::nullopt;
}

// The namespaces a feed's own children may come in; a child of any other
// (an iTunes title, a Media description) is another vocabulary's and never
// replaces the item's own.
constexpr const char* kRss1Namespace = "http://purl.org/rss/1.0/";
constexpr const char* kAtomNamespace = "http://www.w3.org/2005/Atom";
constexpr const char* kContentNamespace = "http://purl.org/rss/1.0/modules/content/";
constexpr const char* kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";

// The namespace's address, not its prefix, since a feed may bind any prefix to it. Empty when the
// node has no namespace.
std::string namespaceOf(const xmlNode* node) {
  return node && node->ns && node->ns->href ? reinterpret_cast<const char*>(node->ns->href) : "";
}

// RSS 2.0 puts its elements in no namespace, RSS 1.0 in its own.
bool rssNamed(const xmlNode* node, const char* name) {
  if (!nodeNamed(node, name)) return false;
  std::string ns = namespaceOf(node);
  return ns.empty() || ns == kRss1Namespace;
}

bool namedIn(const xmlNode* node, const char* name, const char* ns) {
  return nodeNamed(node, name) && namespaceOf(node) == ns;
}

// Atom 1.0, and the 0.3 feeds still served and those that name no namespace.
bool atomNamed(const xmlNode* node, const char* name) {
  if (!nodeNamed(node, name)) return false;
  std::string ns = namespaceOf(node);
  return ns.empty() || ns == kAtomNamespace || ns == "http://purl.org/atom/ns#";
}

// Atom content that is neither text nor markup is base64 of something else
// (a picture, a file), nothing to show as text.
bool atomContentIsText(const platform::OutsideXml& xml, const xmlNode* content) {
  std::string type = platform::asciiLowercase(xml.attribute(content, "type", 256));
  if (type.empty() || type == "text" || type == "html" || type == "xhtml") return true;
  if (type.rfind("text/", 0) == 0) return true;
  auto semicolon = type.find(';');
  std::string bare = type.substr(0, semicolon);
  // Parameters were cut off above, so "application/xhtml+xml; charset=utf-8" is judged by its
  // "+xml" ending and accepted, while "image/png" is not. The size test must come first: it keeps
  // size() - 4 from wrapping round on a short type.
  return bare.size() > 4 && (bare.compare(bare.size() - 4, 4, "+xml") == 0 || bare.compare(bare.size() - 4, 4, "/xml") == 0);
}

// Reads the direct children only. When an element is repeated, the last one wins.
FeedItem rssItem(const platform::OutsideXml& xml, const xmlNode* item) {
  FeedItem out;
  std::string date;
  std::string pubDate;
  for (const xmlNode* child = item->children; child; child = child->next) {
    if (rssNamed(child, "title")) out.title = xml.text(child, NewsFeedReader::kMaxTitleBytes);
    else if (rssNamed(child, "link")) out.link = collapseBlanks(xml.text(child, NewsFeedReader::kMaxLinkBytes));
    else if (rssNamed(child, "description")) out.summary = xml.text(child);
    else if (namedIn(child, "encoded", kContentNamespace)) out.content = xml.text(child);
    else if (rssNamed(child, "pubDate")) pubDate = xml.text(child, 256);
    else if (namedIn(child, "date", kDublinCoreNamespace)) date = xml.text(child, 256);
  }
  // Done after the loop because the content may stand before or after the description.
  if (out.summary.empty()) out.summary = out.content;
  // pubDate goes before the Dublin Core date wherever the two stand in the item, which is why both
  // are held until here.
  out.date = feedDate(pubDate.empty() ? date : pubDate);
  return out;
}

FeedItem atomEntry(const platform::OutsideXml& xml, const xmlNode* entry) {
  FeedItem out;
  std::string updated;
  std::string published;
  for (const xmlNode* child = entry->children; child; child = child->next) {
    if (atomNamed(child, "title")) {
      out.title = xml.text(child, NewsFeedReader::kMaxTitleBytes);
    } else if (atomNamed(child, "link")) {
      std::string rel = xml.attribute(child, "rel", 256);
      // The first link is taken as a stopgap and one marked "alternate" replaces it. With "self"
      // to /a, "alternate" to /b and then "enclosure" to /c, the result is /b.
      if (out.link.empty() || rel == "alternate") out.link = xml.attribute(child, "href", NewsFeedReader::kMaxLinkBytes);
    } else if (atomNamed(child, "summary")) {
      out.summary = xml.text(child);
    } else if (atomNamed(child, "content")) {
      if (atomContentIsText(xml, child)) out.content = xml.text(child);
    } else if (atomNamed(child, "published")) {
      published = xml.text(child, 256);
    } else if (atomNamed(child, "updated")) {
      updated = xml.text(child, 256);
    }
  }
  if (out.summary.empty()) out.summary = out.content;
  out.date = feedDate(published.empty() ? updated : published);
  return out;
}

// The items of an RSS document: those of the channel (RSS 2.0) or beside it
// (RSS 1.0), never an element named item inside an item.
void collectRssItems(xmlNode* node, std::vector<xmlNode*>& out) {
  // Descends into channel but not into item, so both layouts give their items in document order.
  for (xmlNode* child = node; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (rssNamed(child, "item")) out.push_back(child);
    else if (rssNamed(child, "channel")) collectRssItems(child->children, out);
  }
}

}  // namespace

std::optional<std::vector<FeedItem>> NewsFeedReader::parse(const std::string& bytes, bool* complete,
                                                            std::string* refusal) {
  // Feeds in the wild carry stray "&"s and undeclared Latin-1: read them as
  // a browser would rather than show nothing.
  platform::OutsideXmlOptions options;
  options.keepBeforeFault = true;
  options.undeclaredEightBitAsWindows1252 = true;
  auto xml = platform::OutsideXml::read(bytes, options, refusal);
  if (!xml) return std::nullopt;
  xmlNode* root = xml->root();
  std::vector<xmlNode*> found;
  // The root alone decides the format. A missing root matches neither name and ends in the nullopt
  // below.
  if (nodeNamed(root, "rss") || nodeNamed(root, "RDF")) {
    collectRssItems(root->children, found);
  } else if (atomNamed(root, "feed")) {
    for (xmlNode* child = root->children; child; child = child->next)
      if (atomNamed(child, "entry")) found.push_back(child);
  } else {
    return std::nullopt;
  }
  std::vector<FeedItem> items;
  // An item the fault cut short is left out.
  for (auto* item : found)
    if (xml->closedBeforeFault(item)) items.push_back(atomNamed(root, "feed") ? atomEntry(*xml, item) : rssItem(*xml, item));
  // A whole feed without items is a valid empty answer, but a broken one from which nothing was
  // saved counts as unreadable.
  if (!xml->complete() && items.empty()) return std::nullopt;
  // Written only on success; after a nullopt the caller's flag still holds what it held before.
  if (complete) *complete = xml->complete();
  return items;
}

std::string NewsFeedReader::plainText(const std::string& html) {
  if (html.empty() || platform::markupPastBounds(html, platform::Markup::Html)) return {};
  auto doc = readHtml(html);
  // With no tree to read, the text itself is given with its blanks collapsed, so any markup in it
  // stays.
  if (!doc) return collapseBlanks(html);
  // libxml2's xmlDoc and xmlNode begin with the same fields, children among them, so the document
  // can be walked as a node.
  return plainTextOf(reinterpret_cast<xmlNode*>(doc.get()));
}

NewsSummaryParts NewsFeedReader::summaryParts(const std::string& html) {
  NewsSummaryParts parts;
  auto doc = html.empty() ? nullptr : readHtml(html);
  if (!doc) return parts;
  xmlNode* top = reinterpret_cast<xmlNode*>(doc.get())->children;
  std::vector<xmlNode*> divs;
  collectElements(top, "div", divs);
  std::vector<xmlNode*> fonts;
  // The last div in document order, which is the innermost one when the divs are nested. Only
  // fonts inside it count.
  if (!divs.empty()) collectElements(divs.back()->children, "font", fonts);
  // Index 2 is read below, so fewer than three fonts means another shape and the whole text
  // becomes the summary.
  if (fonts.size() < 3) {
    parts.summary = plainTextOf(reinterpret_cast<xmlNode*>(doc.get()));
    return parts;
  }
  parts.publisher = plainTextOf(fonts[1]);
  parts.summary = plainTextOf(fonts[2]);
  std::vector<xmlNode*> images;
  // Searched from the top, since the picture may lie outside the last div.
  collectElements(top, "img", images);
  if (!images.empty()) {
    std::string src = attributeOf(images.front(), "src");
    // Only an address without a scheme needs one; absolute ones stay.
    parts.thumbnailUrl = src.rfind("//", 0) == 0 ? "http:" + src : src;
  }
  return parts;
}

}  // namespace zv
