/*
 * Turns an HTML page into its title, readable text and links. The parsed tree is walked once in
 * document order by a Collector, which appends text as it goes and records links on the way.
 * Blanks are not written when met but remembered, so a later word or line break decides whether
 * they appear. The text is complete only after finish() trims its end.
 */
#include "platform/services/web/HtmlText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstring>
#include <set>

#include "platform/services/web/OutsideHtml.h"

namespace platform {
namespace {

bool isBlock(const char* name) {
  static const std::set<std::string> blocks{
      "p",       "div",     "br",     "h1",     "h2",  "h3",   "h4",    "h5",         "h6",    "li",
      "tr",      "table",   "ul",     "ol",     "dl",  "dt",   "dd",    "blockquote", "pre",   "hr",
      "section", "article", "header", "footer", "nav", "form", "title", "body",       "center"};
  return blocks.count(name) > 0;
}

bool isHidden(const char* name) {
  return std::strcmp(name, "script") == 0 || std::strcmp(name, "style") == 0 || std::strcmp(name, "head") == 0 ||
         std::strcmp(name, "noscript") == 0 || std::strcmp(name, "template") == 0;
}

class Collector {
 public:
  void walk(xmlNode* node) {
    // Siblings are looped over and only children recurse, so the call depth follows the nesting of
    // the page, not its length.
    for (xmlNode* n = node; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        add(reinterpret_cast<const char*>(n->content));
      } else if (n->type == XML_ELEMENT_NODE) {
        const char* name = reinterpret_cast<const char*>(n->name);
        if (std::strcmp(name, "title") == 0 || std::strcmp(name, "head") == 0) {
          findTitle(n);
          // Nothing under a title or head reaches the visible text.
          continue;
        }
        if (isHidden(name)) continue;
        bool block = isBlock(name);
        if (block) newline();
        if (std::strcmp(name, "a") == 0) {
          xmlChar* href = xmlGetProp(n, reinterpret_cast<const xmlChar*>("href"));
          xmlChar* content = xmlNodeGetContent(n);
          // An anchor without href gives no link, but its words still reach the text through the
          // walk of its children below.
          if (href) {
            links.push_back({collapse(reinterpret_cast<const char*>(href)),
                             content ? collapse(reinterpret_cast<const char*>(content)) : ""});
          }
          xmlFree(href);
          xmlFree(content);
        }
        walk(n->children);
        if (block)
          newline();
        else if (std::strcmp(name, "td") == 0 || std::strcmp(name, "th") == 0)
          space();
      }
    }
  }

  std::string finish() {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
  }

  std::string title;
  std::vector<HtmlLink> links;

 private:
  void findTitle(xmlNode* n) {
    // The first title that is not blank wins; an empty one leaves the search open for a later one.
    if (!title.empty() || n->type != XML_ELEMENT_NODE) return;
    if (std::strcmp(reinterpret_cast<const char*>(n->name), "title") == 0) {
      xmlChar* t = xmlNodeGetContent(n);
      if (t) title = collapse(reinterpret_cast<const char*>(t));
      xmlFree(t);
      return;
    }
    for (xmlNode* c = n->children; c; c = c->next) findTitle(c);
  }

  static std::string collapse(const std::string& s) {
    std::string out;
    bool blank = false;
    for (unsigned char c : s) {
      if (std::isspace(c)) {
        // A blank is noted only once something precedes it and written only before the next
        // character, so " Opening  Hours " becomes "Opening Hours".
        blank = !out.empty();
      } else {
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(c);
      }
    }
    return out;
  }
  void add(const char* s) {
    if (!s) return;
    for (const char* p = s; *p; ++p) {
      // Unsigned, because isspace is undefined for negative values and UTF-8 bytes may be negative
      // as char.
      unsigned char c = *p;
      // A no-break space counts as a blank between words.
      if (c == 0xC2 && static_cast<unsigned char>(p[1]) == 0xA0) {
        space();
        ++p;
      } else if (std::isspace(c)) {
        space();
      } else {
        // The flag outlives a text node, so "Mon" and "9:00" in neighbouring cells join as "Mon
        // 9:00". No blank starts the text or a line.
        if (pendingSpace_ && !text.empty() && text.back() != '\n') text += ' ';
        pendingSpace_ = false;
        text += static_cast<char>(c);
      }
    }
  }
  void space() { pendingSpace_ = true; }
  void newline() {
    pendingSpace_ = false;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Nested or adjacent blocks ask for several breaks but get one, and none comes before the
    // first word.
    if (!text.empty() && text.back() != '\n') text += '\n';
  }

  std::string text;
  bool pendingSpace_ = false;
};

}  // namespace

HtmlText HtmlText::extract(const std::string& html, const std::string& encoding) {
  HtmlText out;
  // Empty input and anything above 64 MiB give an empty result, without parsing.
  if (html.empty() || html.size() > 64u * 1024 * 1024) return out;
  // Past the markup's bounds the parse would take minutes: nothing is read.
  std::shared_ptr<_xmlDoc> read = readOutsideHtml(html, encoding);
  if (!read) return out;
  // Borrowed from read, which must outlive the walk.
  xmlDocPtr doc = read.get();
  Collector c;
  c.walk(xmlDocGetRootElement(doc));
  out.title = c.title;
  out.text = c.finish();
  out.links = std::move(c.links);
  return out;
}

}  // namespace platform
