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
    if (in_.size() > limits_.maxBytes) {
      in_ = in_.substr(0, limits_.maxBytes);
      cut_ = true;
    }
    out_.reserve(in_.size());
  }

  bool cut() const { return cut_; }
  int depth() const { return deepest_; }
  // The deepest the engine's own parse could nest the page's elements:
  // markup this reader takes apart differently may nest deeper than depth()
  // says, but every element needs a "<" (and the depth limit holds).
  int depthBound() const {
    auto opens = static_cast<int>(std::min<std::size_t>(std::count(in_.begin(), in_.end(), '<'),
                                                        static_cast<std::size_t>(limits_.maxDepth)));
    return std::max(deepest_, opens);
  }
  // Where each style element's text lies in the output.
  const std::vector<std::pair<std::size_t, std::size_t>>& styles() const { return styles_; }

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
      if (name == "style") styles_.emplace_back(out_.size(), close - end);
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
                (!formatting || openFormatting_ < limits_.maxOpenFormatting) &&
                (name != "table" || openTables() < limits_.maxTableDepth);
    if (!keep) {
      if (!isVoid) ++dropped_[name];
      cut_ = true;
      return;
    }
    ++elements_;
    if (formatting) ++openFormatting_;
    if (!isVoid) {
      stack_.push_back({name, kind});
      deepest_ = std::max(deepest_, static_cast<int>(stack_.size()));
    }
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

  int openTables() const {
    return static_cast<int>(std::count_if(stack_.begin(), stack_.end(), [](const Open& o) { return o.name == "table"; }));
  }

  std::string in_;
  HtmlLimits limits_;
  std::string out_;
  bool cut_ = false;
  int deepest_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> styles_;
  struct Open {
    std::string name;
    unsigned kind;
  };
  std::vector<Open> stack_;
  std::unordered_map<std::string, int> dropped_;
  int elements_ = 0;
  int openFormatting_ = 0;
};

// --- style sheets

// Ways to place k steps among n ancestors, capped once past cap.
double placements(int n, int k, double cap) {
  if (k <= 0) return 1;
  // A search that fails still tries every placement of the steps it gets
  // through, and those peak at half the depth: a chain longer than the
  // page is deep costs the most, not nothing.
  k = std::min(k, n / 2 > 0 ? n / 2 : n);
  double ways = 1;
  for (int i = 1; i <= k; ++i) {
    ways = ways * (n - k + i) / i;
    if (ways > cap) return cap * 2;
  }
  return ways;
}

// Descendant and general-sibling steps of one selector: the steps the engine
// matches by trying every ancestor (or earlier sibling) in turn. Quotes and
// brackets are not trusted to hide anything: the engine reads a stray quote
// or bracket its own way (a lone "'" once hid twenty steps from this count
// and the page hung), so every gap between compounds counts, which at worst
// drops a selector whose attribute value holds spaces on a deep page.
int searchingSteps(const std::string& selector) {
  int steps = 0;
  bool seenCompound = false, space = false, combinator = false;
  for (char c : selector) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = seenCompound;
      continue;
    }
    if (c == '>' || c == '+' || c == '~') {
      if (c == '~') ++steps;
      combinator = true;
      space = false;
      continue;
    }
    if (space && !combinator) ++steps;
    space = combinator = false;
    seenCompound = true;
  }
  return steps;
}

class CssBounder {
 public:
  CssBounder(const std::string& css, int depth, const HtmlLimits& limits) : in_(css), depth_(depth), limits_(limits) {}

  std::string run(bool* cut) {
    std::size_t at = 0;
    rules(at, false);
    if (cut && cut_) *cut = true;
    return std::move(out_);
  }

 private:
  // Past a comment, string or bracketed run starting at i; i itself otherwise.
  std::size_t skipOne(std::size_t i) const {
    const std::size_t n = in_.size();
    if (in_.compare(i, 2, "/*") == 0) {
      std::size_t end = in_.find("*/", i + 2);
      return end == std::string::npos ? n : end + 2;
    }
    char c = in_[i];
    if (c == '"' || c == '\'') {
      for (std::size_t p = i + 1; p < n; ++p) {
        if (in_[p] == '\\') ++p;
        else if (in_[p] == c || in_[p] == '\n') return p + 1;
      }
      return n;
    }
    return i;
  }

  // Where the block opened at open ("{") ends, just past its "}".
  std::size_t blockEnd(std::size_t open) const {
    int level = 0;
    for (std::size_t p = open; p < in_.size();) {
      std::size_t skipped = skipOne(p);
      if (skipped != p) {
        p = skipped;
        continue;
      }
      if (in_[p] == '{') ++level;
      if (in_[p] == '}' && --level == 0) return p + 1;
      ++p;
    }
    return in_.size();
  }

  // Rules from at up to the end (or, inside a block, its "}").
  void rules(std::size_t& at, bool nested) {
    const std::size_t n = in_.size();
    while (at < n) {
      // The prelude: up to "{", ";" or, nested, "}".
      std::size_t p = at;
      while (p < n) {
        std::size_t skipped = skipOne(p);
        if (skipped != p) {
          p = skipped;
          continue;
        }
        if (in_[p] == '{' || in_[p] == ';' || (nested && in_[p] == '}')) break;
        ++p;
      }
      if (p >= n) {
        // A string left open to the end hid the braces from this reading;
        // the engine may read them as a rule all the same, unchecked.
        if (in_.find('{', at) == std::string::npos) out_.append(in_, at, n - at);
        else cut_ = true;
        at = n;
        return;
      }
      if (in_[p] == '}') {  // the end of the enclosing block
        out_.append(in_, at, p + 1 - at);
        at = p + 1;
        return;
      }
      if (in_[p] == ';') {  // an at-rule without a block, or a stray declaration
        out_.append(in_, at, p + 1 - at);
        at = p + 1;
        continue;
      }
      std::string prelude = in_.substr(at, p - at);
      std::size_t lead = prelude.find_first_not_of(" \t\r\n\f");
      if (lead != std::string::npos && prelude[lead] == '@') {
        std::string keyword = prelude.substr(lead, prelude.find_first_of(" \t\r\n\f{(", lead) - lead);
        out_.append(prelude);
        out_ += '{';
        at = p + 1;
        if (keyword == "@media" || keyword == "@supports" || keyword == "@document" || keyword == "@layer") {
          rules(at, true);  // rules inside, up to and with its "}"
        } else {
          std::size_t end = blockEnd(p);
          out_.append(in_, p + 1, end - p - 1);
          at = end;
        }
        continue;
      }
      std::size_t end = blockEnd(p);
      // A declaration block holds no braces but its own: a quote read one
      // way here and another by the engine could hide a rule inside one.
      std::size_t braces = 0;
      for (std::size_t q = p; q < end; ++q) braces += in_[q] == '{' || in_[q] == '}';
      bool closed = end > p && in_[end - 1] == '}';
      bool plain = braces == (closed ? 2u : 1u);
      std::string kept = plain ? keptSelectors(prelude) : std::string();
      if (!plain) cut_ = true;
      if (!kept.empty()) {
        out_.append(kept);
        out_.append(in_, p, end - p);
      }
      at = end;
    }
  }

  // The selectors of a rule's list that are cheap enough, comma-separated.
  std::string keptSelectors(const std::string& list) {
    std::vector<std::string> selectors;
    std::size_t start = 0;
    int nesting = 0;
    for (std::size_t p = 0; p <= list.size(); ++p) {
      if (p < list.size()) {
        std::size_t skipped = p;
        char c = list[p];
        if (c == '"' || c == '\'') {
          for (skipped = p + 1; skipped < list.size() && list[skipped] != c; ++skipped)
            if (list[skipped] == '\\') ++skipped;
          p = std::min(skipped, list.size() - 1);
          continue;
        }
        if (c == '(' || c == '[') ++nesting;
        if ((c == ')' || c == ']') && nesting > 0) --nesting;
        if (c != ',' || nesting > 0) continue;
      }
      selectors.push_back(list.substr(start, p - start));
      start = p + 1;
    }
    std::string kept;
    for (const auto& selector : selectors) {
      bool cheap = selector.size() <= limits_.maxSelectorLength &&
                   placements(depth_ + 1, searchingSteps(selector), limits_.maxSelectorWork) <= limits_.maxSelectorWork;
      if (!cheap) {
        cut_ = true;
        continue;
      }
      if (!kept.empty()) kept += ',';
      kept += selector;
    }
    return kept;
  }

  const std::string& in_;
  int depth_;
  HtmlLimits limits_;
  std::string out_;
  bool cut_ = false;
};

}  // namespace

BoundedHtml boundHtml(const std::string& html, const HtmlLimits& limits) {
  Bounder bounder(html, limits);
  BoundedHtml result;
  std::string out = bounder.run();
  result.cut = bounder.cut();
  result.depth = bounder.depth();
  const int styleDepth = bounder.depthBound();
  // Style elements' sheets, bounded once the page's depth is known (a
  // sheet may come before the markup it styles).
  const auto& styles = bounder.styles();
  if (styles.empty()) {
    result.html = std::move(out);
    return result;
  }
  std::size_t copied = 0;
  for (const auto& [at, length] : styles) {
    result.html.append(out, copied, at - copied);
    result.html += boundedCss(out.substr(at, length), styleDepth, limits, &result.cut);
    copied = at + length;
  }
  result.html.append(out, copied, std::string::npos);
  return result;
}

std::string boundedHtml(const std::string& html, const HtmlLimits& limits) { return boundHtml(html, limits).html; }

std::string boundedCss(const std::string& css, int depth, const HtmlLimits& limits, bool* cut) {
  return CssBounder(css, std::max(depth, 1), limits).run(cut);
}

}  // namespace platform
