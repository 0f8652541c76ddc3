#include "platform/services/web/HtmlLimits.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

bool oneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// What the bounding needs to know of a tag, looked up once per tag: a page
// has thousands of them.
enum Kind : unsigned {
  kVoid = 1,
  kRawText = 2,        // content is text up to its own end tag
  kFormatting = 4,
  kClosesParagraph = 8,  // a start tag that ends an open paragraph
  kScopeBoundary = 16,
  kImpliesEnds = 32,     // a start tag that may end an open sibling (li, tr, td, ...)
};

unsigned kindOf(const std::string& name) {
  static const std::unordered_map<std::string, unsigned> kinds = [] {
    std::unordered_map<std::string, unsigned> k;
    auto mark = [&k](unsigned kind, std::initializer_list<const char*> names) {
      for (const char* n : names) k[n] |= kind;
    };
    mark(kVoid, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                 "track", "wbr", "keygen", "basefont", "bgsound", "frame", "image"});
    mark(kRawText, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"});
    mark(kFormatting,
         {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
    mark(kClosesParagraph, {"address", "article", "aside", "blockquote", "center", "details", "dir", "div", "dl",
                            "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
                            "header", "hr", "main", "menu", "nav", "ol", "p", "pre", "section", "table", "ul", "li",
                            "dd", "dt"});
    mark(kScopeBoundary,
         {"table", "td", "th", "caption", "button", "html", "marquee", "object", "applet", "template"});
    mark(kImpliesEnds, {"li", "dt", "dd", "tr", "td", "th", "tbody", "thead", "tfoot", "option"});
    return k;
  }();
  auto found = kinds.find(name);
  return found == kinds.end() ? 0 : found->second;
}

class Bounder {
 public:
  Bounder(const std::string& html, const HtmlLimits& limits) : in_(html), limits_(limits) {
    if (in_.size() > limits_.maxBytes) in_ = in_.substr(0, limits_.maxBytes);
    out_.reserve(in_.size());
  }

  std::string run() {
    std::size_t i = 0;
    while (i < in_.size()) {
      std::size_t lt = in_.find('<', i);
      if (lt == std::string::npos) {
        out_.append(in_, i, std::string::npos);
        break;
      }
      out_.append(in_, i, lt - i);
      i = markup(lt);
    }
    return std::move(out_);
  }

 private:
  // Handles the markup starting at lt; returns where reading goes on.
  std::size_t markup(std::size_t lt) {
    std::size_t n = in_.size();
    if (in_.compare(lt, 4, "<!--") == 0) {
      std::size_t end = in_.find("-->", lt + 4);
      end = end == std::string::npos ? n : end + 3;
      out_.append(in_, lt, end - lt);
      return end;
    }
    bool closing = lt + 1 < n && in_[lt + 1] == '/';
    std::size_t nameAt = lt + (closing ? 2 : 1);
    if (nameAt >= n || !std::isalpha(static_cast<unsigned char>(in_[nameAt]))) {
      if (lt + 1 < n && (in_[lt + 1] == '!' || in_[lt + 1] == '?')) {
        std::size_t end = in_.find('>', lt);
        end = end == std::string::npos ? n : end + 1;
        out_.append(in_, lt, end - lt);
        return end;
      }
      out_ += '<';  // a lone "<" is text
      return lt + 1;
    }
    std::size_t p = nameAt;
    std::string name;
    while (p < n && !std::isspace(static_cast<unsigned char>(in_[p])) && in_[p] != '/' && in_[p] != '>') {
      char c = in_[p];
      name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ++p;
    }
    std::size_t end = tagEnd(p);
    unsigned kind = kindOf(name);
    if (closing) {
      endTag(name, kind, lt, end);
      return end;
    }
    startTag(name, kind, lt, end);
    if ((kind & kRawText) && end < n) {
      // Copied as it stands up to its end tag, which is then read as markup.
      std::size_t close = findEndTag(name, end);
      out_.append(in_, end, close - end);
      return close;
    }
    return end;
  }

  // Just past the ">" that ends a tag whose attributes start at p.
  std::size_t tagEnd(std::size_t p) const {
    char quote = 0;
    for (; p < in_.size(); ++p) {
      char c = in_[p];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        // Only a quote that opens an attribute value quotes.
        if (p > 0 && (in_[p - 1] == '=' || std::isspace(static_cast<unsigned char>(in_[p - 1])))) quote = c;
      } else if (c == '>') {
        return p + 1;
      }
    }
    return in_.size();
  }

  std::size_t findEndTag(const std::string& name, std::size_t from) const {
    for (std::size_t p = in_.find("</", from); p != std::string::npos; p = in_.find("</", p + 2)) {
      std::size_t q = p + 2;
      std::size_t k = 0;
      while (k < name.size() && q + k < in_.size() &&
             std::tolower(static_cast<unsigned char>(in_[q + k])) == name[k])
        ++k;
      if (k == name.size()) {
        char after = q + k < in_.size() ? in_[q + k] : '>';
        if (std::isspace(static_cast<unsigned char>(after)) || after == '>' || after == '/') return p;
      }
    }
    return in_.size();
  }

  // Pops the stack down to (and including) the nearest open element named
  // one of names, unless a boundary comes first. True when one was closed.
  bool closeNearest(std::initializer_list<const char*> names, std::initializer_list<const char*> boundaries) {
    for (std::size_t k = stack_.size(); k-- > 0;) {
      if (oneOf(stack_[k].name, names)) {
        stack_.resize(k);
        return true;
      }
      if (oneOf(stack_[k].name, boundaries)) return false;
    }
    return false;
  }

  void impliedEnds(const std::string& name, unsigned kind) {
    if (kind & kClosesParagraph) {
      for (std::size_t k = stack_.size(); k-- > 0;) {
        if (stack_[k].name == "p") {
          stack_.resize(k);
          break;
        }
        if (stack_[k].kind & kScopeBoundary) break;
      }
    }
    if (!(kind & kImpliesEnds)) return;
    if (name == "li") closeNearest({"li"}, {"ul", "ol", "menu", "dir", "table"});
    if (name == "dt" || name == "dd") closeNearest({"dt", "dd"}, {"dl", "table"});
    if (name == "tr") closeNearest({"tr"}, {"table", "tbody", "thead", "tfoot"});
    if (name == "td" || name == "th") closeNearest({"td", "th"}, {"tr", "table"});
    if (name == "tbody" || name == "thead" || name == "tfoot") closeNearest({"tbody", "thead", "tfoot"}, {"table"});
    if (name == "option") closeNearest({"option"}, {"select", "datalist"});
  }

  void startTag(const std::string& name, unsigned kind, std::size_t from, std::size_t to) {
    impliedEnds(name, kind);
    bool formatting = kind & kFormatting;
    bool isVoid = kind & kVoid;
    bool keep = elements_ < limits_.maxElements && (isVoid || static_cast<int>(stack_.size()) < limits_.maxDepth) &&
                (!formatting || openFormatting_ < limits_.maxOpenFormatting);
    if (!keep) {
      if (!isVoid) ++dropped_[name];
      return;
    }
    ++elements_;
    if (formatting) ++openFormatting_;
    if (!isVoid) stack_.push_back({name, kind});
    out_.append(in_, from, to - from);
  }

  void endTag(const std::string& name, unsigned kind, std::size_t from, std::size_t to) {
    bool open = std::any_of(stack_.begin(), stack_.end(), [&name](const Open& o) { return o.name == name; });
    if (!open) {
      auto d = dropped_.find(name);
      if (d != dropped_.end() && d->second > 0) {
        --d->second;
        return;
      }
    } else {
      while (!stack_.empty()) {
        bool found = stack_.back().name == name;
        stack_.pop_back();
        if (found) break;
      }
    }
    if ((kind & kFormatting) && openFormatting_ > 0) --openFormatting_;
    out_.append(in_, from, to - from);
  }

  std::string in_;
  HtmlLimits limits_;
  std::string out_;
  struct Open {
    std::string name;
    unsigned kind;
  };
  std::vector<Open> stack_;
  std::unordered_map<std::string, int> dropped_;
  int elements_ = 0;
  int openFormatting_ = 0;
};

}  // namespace

std::string boundedHtml(const std::string& html, const HtmlLimits& limits) { return Bounder(html, limits).run(); }

}  // namespace platform
