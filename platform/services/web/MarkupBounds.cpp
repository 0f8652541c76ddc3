#include "platform/services/web/MarkupBounds.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsXmlName(char c) {
  auto u = static_cast<unsigned char>(c);
  return isAsciiLetter(c) || u == '_' || u == ':' || u >= 0x80;
}

bool startsIgnoringCase(std::string_view in, std::size_t at, std::string_view word) {
  if (at + word.size() > in.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (lower(in[at + k]) != word[k]) return false;
  return true;
}

std::size_t pastText(std::string_view in, std::string_view end, std::size_t from) {
  std::size_t at = in.find(end, from);
  return at == npos ? in.size() : at + end.size();
}

// An XML document in two- or four-byte units, told as libxml2 tells it (by a
// byte order mark or by how "<" comes out): each unit as one byte, markup
// characters as themselves and every other character as a letter. Zero for
// a document in single bytes, -1 for EBCDIC.
int unitSize(std::string_view b, bool* bigEndian) {
  auto at = [&b](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100u; };
  if ((at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == 0x3C) || (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)) {
    *bigEndian = true;
    return 4;
  }
  if ((at(0) == 0x3C && at(1) == 0 && at(2) == 0 && at(3) == 0) || (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0)) {
    *bigEndian = false;
    return 4;
  }
  if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0 && at(1) == 0x3C)) {
    *bigEndian = true;
    return 2;
  }
  if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0x3C && at(1) == 0)) {
    *bigEndian = false;
    return 2;
  }
  if (at(0) == 0x4C && at(1) == 0x6F && at(2) == 0xA7 && at(3) == 0x94) return -1;
  return 0;
}

std::string narrowed(std::string_view b, int unit, bool bigEndian) {
  std::string out;
  out.reserve(b.size() / static_cast<std::size_t>(unit));
  for (std::size_t i = 0; i + static_cast<std::size_t>(unit) <= b.size(); i += static_cast<std::size_t>(unit)) {
    std::uint32_t value = 0;
    for (int k = 0; k < unit; ++k) {
      auto byte = static_cast<unsigned char>(b[i + static_cast<std::size_t>(bigEndian ? k : unit - 1 - k)]);
      value = (value << 8) | byte;
    }
    out += value < 0x80 ? static_cast<char>(value) : 'x';
  }
  return out;
}

// What one reading of a document has asked of its parser so far, against
// the bounds: each tag's attributes and namespaces as the reading finds
// them, and the list walks they cost.
class Tally {
 public:
  Tally(const MarkupBounds& bounds, std::size_t documentBytes)
      : bounds_(&bounds), budget_(bounds.maxWorkPerByte * static_cast<double>(documentBytes) + bounds.workAllowance) {}

  // A tag read whole (or cut by the document's end): its attributes,
  // namespace declarations among them, with inScope namespaces around it.
  std::optional<std::string> tag(double attributes, double namespaces = 0, double inScope = 0, bool xml = false) {
    if (namespaces > bounds_->maxNamespaces)
      return "an element declares more than " + std::to_string(bounds_->maxNamespaces) + " namespaces";
    if (attributes > bounds_->maxAttributes)
      return "an element carries more than " + std::to_string(bounds_->maxAttributes) + " attributes";
    const double scope = inScope + namespaces;
    if (scope > bounds_->maxNamespacesInScope)
      return "more than " + std::to_string(bounds_->maxNamespacesInScope) + " namespaces are declared at once";
    work += xml ? 1 + scope + attributes * (attributes + scope) : attributes * attributes;
    if (work > budget_)
      return "its markup would cost the parser more than " + std::to_string(static_cast<int>(bounds_->maxWorkPerByte)) +
             " steps a byte";
    return std::nullopt;
  }
  // Whether a tag being read already has more attributes than any may.
  bool tooMany(int attributes) const { return attributes > bounds_->maxAttributes; }

  double work = 0;

 private:
  const MarkupBounds* bounds_;
  double budget_;
};

// XML as libxml2 reads it. A document is read only as far as it is
// well-formed: at the first fatal fault the parse stops (OutsideXml stops
// it), so wherever the bytes leave the grammar the count may stop too.
class XmlScan {
 public:
  XmlScan(std::string_view in, const MarkupBounds& bounds) : in_(in), tally_(bounds, in.size()) {}

  std::optional<std::string> run() {
    std::size_t i = 0;
    while ((i = in_.find('<', i)) != npos) {
      i = markup(i);
      if (refusal_) return refusal_;
    }
    return std::nullopt;
  }

 private:
  bool at(std::size_t p, std::string_view text) const { return in_.compare(p, text.size(), text) == 0; }
  bool blank(std::size_t p) const {
    return p < in_.size() && (in_[p] == ' ' || in_[p] == '\t' || in_[p] == '\n' || in_[p] == '\r');
  }

  // Just past the ">" ending a markup declaration: quotes delimit its
  // literals, in which ">" is text.
  std::size_t pastDeclaration(std::size_t p) const {
    for (; p < in_.size(); ++p) {
      char c = in_[p];
      if (c == '"' || c == '\'') {
        p = in_.find(c, p + 1);
        if (p == npos) return in_.size();
      } else if (c == '>') {
        return p + 1;
      }
    }
    return in_.size();
  }

  // The document type: its name and external identifier (quoted literals),
  // then the internal subset as libxml2 reads it: comments and processing
  // instructions (whose quotes are text), declarations (whose quotes
  // delimit literals) and parameter entity references, each to its own
  // end; anything else is a fatal fault, where the parse stops.
  std::size_t doctype(std::size_t p) {
    const std::size_t n = in_.size();
    for (; p < n && in_[p] != '[' && in_[p] != '>'; ++p) {
      if (in_[p] == '"' || in_[p] == '\'') {
        p = in_.find(in_[p], p + 1);
        if (p == npos) return n;
      }
    }
    if (p >= n || in_[p] == '>') return p + 1;
    ++p;
    for (;;) {
      while (blank(p)) ++p;
      if (p >= n) return n;
      if (in_[p] == ']') {
        ++p;
        while (blank(p)) ++p;
        return p < n && in_[p] == '>' ? p + 1 : n;
      }
      if (at(p, "<!--")) {
        p = pastText(in_, "-->", p + 4);
      } else if (at(p, "<?")) {
        p = pastText(in_, "?>", p + 2);
      } else if (at(p, "<!") && p + 2 < n && isAsciiLetter(in_[p + 2])) {
        p = pastDeclaration(p + 2);
      } else if (in_[p] == '%' && p + 1 < n && startsXmlName(in_[p + 1])) {
        std::size_t end = p + 2;
        while (end < n && (startsXmlName(in_[end]) || (in_[end] >= '0' && in_[end] <= '9') || in_[end] == '.' ||
                           in_[end] == '-'))
          ++end;
        if (end >= n || in_[end] != ';') return n;
        p = end + 1;
      } else {
        return n;
      }
    }
  }

  std::size_t markup(std::size_t lt) {
    const std::size_t n = in_.size();
    if (at(lt, "<!--")) return pastText(in_, "-->", lt + 4);
    if (at(lt, "<![CDATA[")) return pastText(in_, "]]>", lt + 9);
    if (at(lt, "<?")) return pastText(in_, "?>", lt + 2);
    if (at(lt, "<!DOCTYPE")) return doctype(lt + 9);
    if (at(lt, "<!")) return n;  // no other declaration stands outside the document type
    if (at(lt, "</")) {
      if (!scopes_.empty()) {
        inScope_ -= scopes_.back();
        scopes_.pop_back();
      }
      return pastText(in_, ">", lt + 2);
    }
    if (lt + 1 >= n || !startsXmlName(in_[lt + 1])) return n;  // a "<" in text is a fatal fault
    std::size_t p = lt + 1;
    while (p < n && !blank(p) && in_[p] != '/' && in_[p] != '>') ++p;
    int attributes = 0;
    int namespaces = 0;
    bool selfClosing = false;
    while (p < n) {
      char c = in_[p];
      if (blank(p)) {
        ++p;
      } else if (c == '>') {
        ++p;
        break;
      } else if (c == '/') {
        selfClosing = p + 1 < n && in_[p + 1] == '>';
        ++p;
      } else if (c == '=' || c == '"' || c == '\'') {
        ++p;  // no attribute starts here; the parser stops at it
      } else {
        std::size_t nameAt = p;
        while (p < n && !blank(p) && in_[p] != '=' && in_[p] != '>' && in_[p] != '/') ++p;
        ++attributes;
        std::string_view attribute = in_.substr(nameAt, p - nameAt);
        if (attribute == "xmlns" || attribute.rfind("xmlns:", 0) == 0) ++namespaces;
        while (blank(p)) ++p;
        if (p < n && in_[p] == '=') {
          ++p;
          while (blank(p)) ++p;
          if (p < n && (in_[p] == '"' || in_[p] == '\'')) {
            std::size_t close = in_.find(in_[p], p + 1);
            p = close == npos ? n : close + 1;
          } else {
            while (p < n && !blank(p) && in_[p] != '>') ++p;
          }
        }
      }
    }
    if (auto past = tally_.tag(attributes, namespaces, inScope_, true)) {
      refusal_ = std::move(past);
      return n;
    }
    if (!selfClosing) {
      scopes_.push_back(namespaces);
      inScope_ += namespaces;
    }
    return p;
  }

  std::string_view in_;
  Tally tally_;
  std::vector<int> scopes_;
  int inScope_ = 0;
  std::optional<std::string> refusal_;
};

bool isBlankHtml(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// HTML as libxml2's own HTML parser reads it (2.9, forgiving), given UTF-8
// without NUL bytes (OutsideHtml.h makes it so): "<!--" ends at the first "-->" or "--!>" after
// it; "<?" with a name runs to the first ">"; a document type's literals
// are quoted and the rest runs to the first ">"; an end tag runs to its
// ">"; a start tag's attributes are names of letters, digits and ":_.-"
// (anything else is passed over to a blank); script and style hold text
// up to "</" and their name. Every other "<" is text.
class LibxmlHtmlScan {
 public:
  LibxmlHtmlScan(std::string_view in, const MarkupBounds& bounds)
      : in_(in), tally_(bounds, in.size()) {}

  std::optional<std::string> run() {
    std::size_t i = skipBlanks(0);
    bool prolog = true;
    while (i < in_.size()) {
      if (in_[i] != '<') {
        prolog = false;
        i = in_.find('<', i);
        if (i == npos) break;
      }
      // A document type met in the content is followed at once, without
      // a blank passed over, by a comment, a processing instruction or a
      // start tag, else its "<" is text: a second document type or an end
      // tag right after it is read as text.
      const bool afterDoctype = i == doctypeEnd_ && !prolog;
      if (afterDoctype && in_.compare(i, 4, "<!--") != 0 && at(i + 1) != '?' && !isAsciiLetter(at(i + 1))) {
        ++i;
        continue;
      }
      const bool quiet = in_.compare(i, 4, "<!--") == 0 || at(i + 1) == '?';
      const bool doctype = at(i + 1) == '!' && startsIgnoringCase(in_, i + 2, "doctype");
      i = markup(i);
      if (refusal_) return refusal_;
      if (doctype && !prolog) doctypeEnd_ = i;
      if (prolog && !quiet) {
        prolog = false;
        if (doctype) i = skipBlanks(i);
      } else if (prolog) {
        i = skipBlanks(i);
      }
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kNameChunk = 100;
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool nameStart(char c) { return isAsciiLetter(c) || c == '_' || c == ':' || c == '.'; }
  static bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-'; }
  char at(std::size_t p) const { return p < in_.size() ? in_[p] : '\0'; }
  std::size_t skipBlanks(std::size_t p) const {
    while (blank(at(p))) ++p;
    return p;
  }
  std::size_t pastName(std::size_t p) const {
    while (nameChar(at(p))) ++p;
    return p;
  }
  std::size_t pastGt(std::size_t p) const { return pastText(in_, ">", p); }

  std::size_t comment(std::size_t from) const {
    for (std::size_t p = in_.find("--", from); p != npos; p = in_.find("--", p + 1)) {
      if (at(p + 2) == '>') return p + 3;
      if (at(p + 2) == '!' && at(p + 3) == '>') return p + 4;
    }
    return in_.size();
  }

  // A quoted literal of the document type; it also ends at a control
  // character, where the parser gives it up.
  std::size_t literal(std::size_t p) const {
    char quote = at(p);
    for (++p; p < in_.size(); ++p) {
      auto c = static_cast<unsigned char>(in_[p]);
      if (in_[p] == quote) return p + 1;
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return p;
    }
    return p;
  }

  std::size_t doctype(std::size_t p) const {
    p = skipBlanks(p);
    while (at(p) && !blank(at(p)) && at(p) != '>') {
      auto c = static_cast<unsigned char>(at(p));
      if (!(nameChar(at(p)) || c >= 0x80)) break;
      ++p;
    }
    p = skipBlanks(p);
    const bool isPublic = startsIgnoringCase(in_, p, "public");
    if (isPublic || startsIgnoringCase(in_, p, "system")) {
      p = skipBlanks(p + 6);
      if (at(p) == '"' || at(p) == '\'') {
        p = literal(p);
        if (isPublic) {
          p = skipBlanks(p);
          if (at(p) == '"' || at(p) == '\'') p = literal(p);
        }
      }
    }
    return pastGt(p);
  }

  std::size_t markup(std::size_t lt) {
    const std::size_t n = in_.size();
    if (at(lt + 1) == '/') {
      if (!nameStart(at(lt + 2))) return lt + 2;
      return pastGt(lt + 2);
    }
    if (at(lt + 1) == '!' && startsIgnoringCase(in_, lt + 2, "doctype")) return doctype(lt + 9);
    if (in_.compare(lt, 4, "<!--") == 0) return comment(lt + 4);
    if (at(lt + 1) == '?') return nameStart(at(lt + 2)) ? pastGt(lt + 2) : lt + 2;
    if (!isAsciiLetter(at(lt + 1))) return lt + 1;
    std::size_t nameEnd = pastName(lt + 1);
    std::string name;
    for (std::size_t k = lt + 1; k < nameEnd && name.size() < 8; ++k) name += lower(in_[k]);
    std::size_t p = skipBlanks(nameEnd);
    // The parser reads a name 100 characters at a time: the rest of a
    // longer one is read as further attributes.
    int attributes = static_cast<int>((nameEnd - lt - 2) / kNameChunk);
    bool empty = false;
    while (p < n && in_[p] != '>' && !(in_[p] == '/' && at(p + 1) == '>')) {
      if (nameStart(in_[p])) {
        const std::size_t nameAt = p;
        p = pastName(p);
        attributes += static_cast<int>((p - nameAt + kNameChunk - 1) / kNameChunk);
        p = skipBlanks(p);
        if (tally_.tooMany(attributes)) break;
        if (at(p) == '=') {
          p = skipBlanks(p + 1);
          if (at(p) == '"' || at(p) == '\'') {
            std::size_t close = in_.find(in_[p], p + 1);
            p = close == npos ? n : close + 1;
          } else {
            while (p < n && !blank(in_[p]) && in_[p] != '>') ++p;
          }
        }
      } else {
        while (p < n && !blank(in_[p]) && in_[p] != '>' && !(in_[p] == '/' && at(p + 1) == '>')) ++p;
      }
      p = skipBlanks(p);
    }
    if (auto past = tally_.tag(attributes)) {
      refusal_ = std::move(past);
      return n;
    }
    if (at(p) == '/') {
      empty = true;
      p += 2;
    } else if (at(p) == '>') {
      ++p;
    }
    if (!empty && (name == "script" || name == "style")) {
      for (std::size_t close = in_.find("</", p); close != npos; close = in_.find("</", close + 2))
        if (startsIgnoringCase(in_, close + 2, name)) return close;
      return n;
    }
    return p;
  }

  std::string_view in_;
  Tally tally_;
  std::size_t doctypeEnd_ = npos;
  std::optional<std::string> refusal_;
};

// HTML as the layout engine's parser (an HTML5 tokenizer) reads it. What
// its tokenizer does with a "<" depends, in a few places, on where the tree
// builder stands: a start tag of script, style, title, textarea, xmp,
// iframe, noembed, noframes or plaintext turns what follows into text
// unless the tree builder ignores it (in a select, a frameset) or it
// stands in SVG or MathML, where "<![CDATA[" also opens a section. A page
// holding any of those is read every way it can be (the readings that meet
// again at one place go on as one), and the costliest reading counts.
class Html5Scan {
 public:
  Html5Scan(std::string_view in, const MarkupBounds& bounds)
      : in_(in), bounds_(bounds), forks_(mayLeaveTextElementsAsMarkup(in)) {}

  std::optional<std::string> run() {
    readings_.push_back(Reading{0, Mode::Data, 0, Tally(bounds_, in_.size())});
    settle(readings_.back());
    while (!readings_.empty()) {
      // The reading furthest behind goes on, so readings that meet again are
      // found at the same place.
      auto next = std::min_element(readings_.begin(), readings_.end(),
                                   [](const Reading& a, const Reading& b) { return a.pos < b.pos; });
      Reading reading = std::move(*next);
      readings_.erase(next);
      if (reading.mode == Mode::Done) continue;
      step(reading);
      if (refusal_) return refusal_;
      if (readings_.size() > kMaxReadings) return std::string("its markup can be read too many ways");
    }
    return std::nullopt;
  }

 private:
  enum class Mode : std::uint8_t { Data, Text, Script, Done };
  struct Reading {
    std::size_t pos;
    Mode mode;
    std::uint8_t element;  // which text element holds a Text or Script mode
    Tally tally;
  };
  static constexpr std::size_t kMaxReadings = 64;
  static constexpr const char* kTextElements[] = {"script", "style",   "title",    "textarea", "xmp",
                                                  "iframe", "noembed", "noframes", "plaintext"};

  static bool mayLeaveTextElementsAsMarkup(std::string_view in) {
    for (std::size_t lt = in.find('<'); lt != npos; lt = in.find('<', lt + 1))
      for (const char* name : {"svg", "math", "select", "frameset"})
        if (startsIgnoringCase(in, lt + 1, name)) return true;
    return false;
  }

  char at(std::size_t p) const { return p < in_.size() ? in_[p] : '\0'; }
  bool more(std::size_t p) const { return p < in_.size(); }

  // A Data reading waits at its next "<"; readings waiting at the same
  // place in the same mode are one, costing the most either counted.
  void settle(Reading& reading) {
    if (reading.mode == Mode::Data) {
      reading.pos = in_.find('<', reading.pos);
      if (reading.pos == npos) reading.mode = Mode::Done;
    }
    if (reading.pos >= in_.size()) reading.mode = Mode::Done;
  }
  void keep(Reading reading) {
    settle(reading);
    if (reading.mode == Mode::Done) return;
    for (auto& other : readings_) {
      if (other.pos == reading.pos && other.mode == reading.mode && other.element == reading.element) {
        if (reading.tally.work > other.tally.work) other.tally = reading.tally;
        return;
      }
    }
    readings_.push_back(std::move(reading));
  }

  std::size_t bogusComment(std::size_t p) const { return pastText(in_, ">", p); }

  // "<!--" ends at "-->", "--!>", or at once as "<!-->" or "<!--->".
  std::size_t comment(std::size_t p) const {
    if (at(p) == '>') return p + 1;
    if (at(p) == '-' && at(p + 1) == '>') return p + 2;
    enum { Inside, Dash, End, Bang } state = Inside;
    if (at(p) == '-') {
      state = at(p + 1) == '-' ? End : Inside;
      p += at(p + 1) == '-' ? 2 : 1;
    }
    for (; more(p); ++p) {
      char c = in_[p];
      switch (state) {
        case Inside:
          if (c == '-') state = Dash;
          break;
        case Dash:
          state = c == '-' ? End : Inside;
          break;
        case End:
          if (c == '>') return p + 1;
          state = c == '!' ? Bang : c == '-' ? End : Inside;
          break;
        case Bang:
          if (c == '>') return p + 1;
          state = c == '-' ? Dash : Inside;
          break;
      }
    }
    return in_.size();
  }

  // A start or end tag from its name: its attributes as the tokenizer
  // reads them (a quote or "=" where a name begins starts a name). Returns
  // where it ends and the name's first letters, lowered.
  std::size_t tag(std::size_t p, Reading& reading, std::string* name) {
    const std::size_t n = in_.size();
    for (; p < n && !isBlankHtml(in_[p]) && in_[p] != '/' && in_[p] != '>'; ++p)
      if (name->size() < 10) *name += lower(in_[p]);
    enum { BeforeName, Name, AfterName, BeforeValue, AfterQuoted } state = BeforeName;
    int attributes = 0;
    bool ended = false;
    while (p < n && !ended) {
      char c = in_[p];
      switch (state) {
        case BeforeName:
        case AfterName:
          if (isBlankHtml(c)) {
            ++p;
          } else if (c == '/') {
            state = BeforeName;  // what follows a "/" but ">" is read as after a blank
            ++p;
          } else if (c == '>') {
            ended = true;
          } else if (c == '=' && state == AfterName) {
            state = BeforeValue;
            ++p;
          } else {
            ++attributes;
            if (reading.tally.tooMany(attributes)) ended = true;
            state = Name;
            ++p;
          }
          break;
        case Name:
          if (isBlankHtml(c)) {
            state = AfterName;
          } else if (c == '/') {
            state = BeforeName;
          } else if (c == '=') {
            state = BeforeValue;
          } else if (c == '>') {
            ended = true;
            break;
          }
          ++p;
          break;
        case BeforeValue:
          if (isBlankHtml(c)) {
            ++p;
          } else if (c == '>') {
            ended = true;
          } else if (c == '"' || c == '\'') {
            std::size_t close = in_.find(c, p + 1);
            p = close == npos ? n : close + 1;
            state = AfterQuoted;
          } else {
            while (p < n && !isBlankHtml(in_[p]) && in_[p] != '>') ++p;
            state = BeforeName;
          }
          break;
        case AfterQuoted:
          // Whatever follows a quoted value is read as if after a blank.
          state = BeforeName;
          break;
      }
    }
    if (auto past = reading.tally.tag(attributes)) refusal_ = std::move(past);
    return p < n ? p + 1 : n;
  }

  // Where the text of element ends: at "</" and its name followed by a
  // blank, "/" or ">" (the end tag's name, from which it is read as a tag).
  std::size_t textEnd(std::size_t p, const char* element) const {
    const std::string_view name(element);
    for (std::size_t close = in_.find("</", p); close != npos; close = in_.find("</", close + 2)) {
      std::size_t after = close + 2 + name.size();
      if (startsIgnoringCase(in_, close + 2, name) && (isBlankHtml(at(after)) || at(after) == '/' || at(after) == '>'))
        return close + 2;
    }
    return npos;
  }

  // Where a script's text ends, through its escaped and double escaped
  // runs ("<!--" and "<script" inside them), at the end tag's name.
  std::size_t scriptEnd(std::size_t p) const {
    enum { Plain, Escaped, Double } state = Plain;
    auto endsName = [this](std::size_t after) {
      return isBlankHtml(at(after)) || at(after) == '/' || at(after) == '>';
    };
    for (; more(p); ++p) {
      char c = in_[p];
      if (state == Plain) {
        if (c == '<' && at(p + 1) == '!' && at(p + 2) == '-' && at(p + 3) == '-') {
          state = Escaped;
          p += 1;  // its "--" counts towards a "-->" as well
        } else if (c == '<' && at(p + 1) == '/' && startsIgnoringCase(in_, p + 2, "script") && endsName(p + 8)) {
          return p + 2;
        }
      } else if (state == Escaped) {
        if (c == '-' && at(p + 1) == '-' && at(p + 2) == '>') {
          state = Plain;
          p += 2;
        } else if (c == '<' && at(p + 1) == '/' && startsIgnoringCase(in_, p + 2, "script") && endsName(p + 8)) {
          return p + 2;
        } else if (c == '<' && startsIgnoringCase(in_, p + 1, "script") && endsName(p + 7)) {
          state = Double;
          p += 6;
        }
      } else {
        if (c == '-' && at(p + 1) == '-' && at(p + 2) == '>') {
          state = Plain;
          p += 2;
        } else if (c == '<' && at(p + 1) == '/' && startsIgnoringCase(in_, p + 2, "script") && endsName(p + 8)) {
          state = Escaped;
          p += 7;
        }
      }
    }
    return npos;
  }

  void step(Reading& reading) {
    const std::size_t lt = reading.pos;
    if (reading.mode == Mode::Text || reading.mode == Mode::Script) {
      const char* element = kTextElements[reading.element];
      std::size_t name = reading.mode == Mode::Script ? scriptEnd(lt) : textEnd(lt, element);
      if (std::string_view(element) == "plaintext" || name == npos) return;
      std::string ignored;
      reading.pos = tag(name, reading, &ignored);
      reading.mode = Mode::Data;
      keep(std::move(reading));
      return;
    }
    // A Data reading at "<".
    if (at(lt + 1) == '!') {
      if (in_.compare(lt + 2, 2, "--") == 0) {
        reading.pos = comment(lt + 4);
      } else if (in_.compare(lt + 2, 7, "[CDATA[") == 0 && forks_) {
        Reading section = reading;
        section.pos = pastText(in_, "]]>", lt + 9);
        keep(std::move(section));
        reading.pos = bogusComment(lt + 2);
      } else {
        reading.pos = bogusComment(lt + 2);  // a document type too ends at its first ">"
      }
    } else if (at(lt + 1) == '/') {
      if (isAsciiLetter(at(lt + 2))) {
        std::string ignored;
        reading.pos = tag(lt + 2, reading, &ignored);
      } else {
        reading.pos = at(lt + 2) == '>' ? lt + 3 : bogusComment(lt + 2);
      }
    } else if (at(lt + 1) == '?') {
      reading.pos = bogusComment(lt + 1);
    } else if (isAsciiLetter(at(lt + 1))) {
      std::string name;
      reading.pos = tag(lt + 1, reading, &name);
      for (std::uint8_t k = 0; k < std::size(kTextElements); ++k) {
        if (name != kTextElements[k]) continue;
        if (forks_) keep(reading);  // the tree builder may leave it as markup
        reading.mode = name == "script" ? Mode::Script : Mode::Text;
        reading.element = k;
        break;
      }
    } else {
      reading.pos = lt + 1;
    }
    keep(std::move(reading));
  }

  std::string_view in_;
  const MarkupBounds& bounds_;
  bool forks_;
  std::vector<Reading> readings_;
  std::optional<std::string> refusal_;
};

}  // namespace

std::optional<std::string> markupPastBounds(std::string_view bytes, Markup kind, const MarkupBounds& bounds) {
  if (kind == Markup::Html) {
    if (auto past = LibxmlHtmlScan(bytes, bounds).run()) return past;
    return Html5Scan(bytes, bounds).run();
  }
  bool bigEndian = false;
  int unit = unitSize(bytes, &bigEndian);
  if (unit < 0) return std::string("it is written in EBCDIC, which the app does not read");
  if (unit > 0) {
    std::string units = narrowed(bytes, unit, bigEndian);
    return XmlScan(units, bounds).run();
  }
  return XmlScan(bytes, bounds).run();
}

}  // namespace platform
