#include "features/news/NewsFeedReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace zv {

namespace {

struct XmlDocCloser {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using NewsXmlDoc = std::unique_ptr<xmlDoc, XmlDocCloser>;

bool nodeNamed(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string nodeContent(const xmlNode* node) {
  xmlChar* text = xmlNodeGetContent(node);
  if (!text) return {};
  std::string out(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return out;
}

std::string attributeOf(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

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

void collectElements(xmlNode* node, const char* name, std::vector<xmlNode*>& out) {
  for (xmlNode* child = node; child; child = child->next) {
    if (nodeNamed(child, name)) out.push_back(child);
    if (child->type == XML_ELEMENT_NODE) collectElements(child->children, name, out);
  }
}

NewsXmlDoc readHtml(const std::string& html) {
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
  return NewsXmlDoc(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
}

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

FeedItem rssItem(const xmlNode* item) {
  FeedItem out;
  std::string date;
  for (const xmlNode* child = item->children; child; child = child->next) {
    if (nodeNamed(child, "title")) out.title = nodeContent(child);
    else if (nodeNamed(child, "link")) out.link = collapseBlanks(nodeContent(child));
    else if (nodeNamed(child, "description")) out.summary = nodeContent(child);
    else if (nodeNamed(child, "encoded")) out.content = nodeContent(child);
    else if (nodeNamed(child, "pubDate") || nodeNamed(child, "date")) date = nodeContent(child);
  }
  if (out.summary.empty()) out.summary = out.content;
  out.date = feedDate(date);
  return out;
}

FeedItem atomEntry(const xmlNode* entry) {
  FeedItem out;
  std::string updated;
  std::string published;
  for (const xmlNode* child = entry->children; child; child = child->next) {
    if (nodeNamed(child, "title")) {
      out.title = nodeContent(child);
    } else if (nodeNamed(child, "link")) {
      std::string rel = attributeOf(child, "rel");
      if (out.link.empty() || rel == "alternate") out.link = attributeOf(child, "href");
    } else if (nodeNamed(child, "summary")) {
      out.summary = nodeContent(child);
    } else if (nodeNamed(child, "content")) {
      out.content = nodeContent(child);
    } else if (nodeNamed(child, "published")) {
      published = nodeContent(child);
    } else if (nodeNamed(child, "updated")) {
      updated = nodeContent(child);
    }
  }
  if (out.summary.empty()) out.summary = out.content;
  out.date = feedDate(published.empty() ? updated : published);
  return out;
}

}  // namespace

std::optional<std::vector<FeedItem>> NewsFeedReader::parse(const std::string& bytes) {
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  NewsXmlDoc doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
  if (!doc) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  std::vector<FeedItem> items;
  if (nodeNamed(root, "rss") || nodeNamed(root, "RDF")) {
    std::vector<xmlNode*> found;
    collectElements(root->children, "item", found);
    for (auto* item : found) items.push_back(rssItem(item));
    return items;
  }
  if (nodeNamed(root, "feed")) {
    for (xmlNode* child = root->children; child; child = child->next)
      if (nodeNamed(child, "entry")) items.push_back(atomEntry(child));
    return items;
  }
  return std::nullopt;
}

std::string NewsFeedReader::plainText(const std::string& html) {
  if (html.empty()) return {};
  auto doc = readHtml(html);
  if (!doc) return collapseBlanks(html);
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
  if (!divs.empty()) collectElements(divs.back()->children, "font", fonts);
  if (fonts.size() < 3) {
    parts.summary = plainTextOf(reinterpret_cast<xmlNode*>(doc.get()));
    return parts;
  }
  parts.publisher = plainTextOf(fonts[1]);
  parts.summary = plainTextOf(fonts[2]);
  std::vector<xmlNode*> images;
  collectElements(top, "img", images);
  if (!images.empty()) {
    std::string src = attributeOf(images.front(), "src");
    // Only an address without a scheme needs one; absolute ones stay.
    parts.thumbnailUrl = src.rfind("//", 0) == 0 ? "http:" + src : src;
  }
  return parts;
}

}  // namespace zv
