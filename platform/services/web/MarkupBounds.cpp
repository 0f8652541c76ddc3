#include "platform/services/web/MarkupBounds.h"

#include <cstdint>
#include <vector>

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool startsName(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u == '.' || u >= 0x80;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

class Scan {
 public:
  Scan(std::string_view in, Markup kind, const MarkupBounds& bounds, std::size_t documentBytes)
      : in_(in), xml_(kind == Markup::Xml), bounds_(bounds),
        workBudget_(bounds.maxWorkPerByte * static_cast<double>(documentBytes) + bounds.workAllowance) {}

  std::optional<std::string> run() {
    std::size_t i = 0;
    while ((i = in_.find('<', i)) != std::string_view::npos) {
      i = markup(i);
      if (refusal_) return refusal_;
    }
    return std::nullopt;
  }

 private:
  std::size_t past(std::string_view end, std::size_t from) const {
    std::size_t at = in_.find(end, from);
    return at == std::string_view::npos ? in_.size() : at + end.size();
  }

  // Just past the ">" ending a declaration, quotes honoured.
  std::size_t pastDeclaration(std::size_t p) const {
    char quote = 0;
    for (; p < in_.size(); ++p) {
      char c = in_[p];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (xml_ && (c == '"' || c == '\'')) {
        quote = c;
      } else if (c == '>') {
        return p + 1;
      }
    }
    return in_.size();
  }

  bool at(std::size_t p, std::string_view text) const { return in_.compare(p, text.size(), text) == 0; }

  std::size_t markup(std::size_t lt) {
    const std::size_t n = in_.size();
    if (at(lt, "<!--")) return past("-->", lt + 4);
    if (xml_ && at(lt, "<![CDATA[")) return past("]]>", lt + 9);
    if (at(lt, "<?")) return xml_ ? past("?>", lt + 2) : past(">", lt + 2);
    if (at(lt, "<!")) return pastDeclaration(lt + 2);
    const bool end = at(lt, "</");
    if (end && xml_) {
      if (!scopes_.empty()) {
        inScope_ -= scopes_.back();
        scopes_.pop_back();
      }
      return past(">", lt + 2);
    }
    // An HTML end tag is read as a start tag is, attributes and all (the
    // layout engine's parser checks them for repeats as it goes), then
    // dropped; one that names nothing is passed over to its ">".
    const std::size_t nameAt = lt + (end ? 2 : 1);
    if (nameAt >= n || !startsName(in_[nameAt])) return end ? past(">", nameAt) : lt + 1;  // else a "<" of the text
    std::size_t p = nameAt;
    std::string name;
    while (p < n && !isBlank(in_[p]) && in_[p] != '/' && in_[p] != '>') {
      if (!xml_ && name.size() < 16) name += lower(in_[p]);
      ++p;
    }
    int attributes = 0;
    int namespaces = 0;
    bool selfClosing = false;
    while (p < n) {
      char c = in_[p];
      if (isBlank(c)) {
        ++p;
      } else if (c == '>') {
        ++p;
        break;
      } else if (c == '/') {
        selfClosing = p + 1 < n && in_[p + 1] == '>';
        ++p;
      } else if (c == '=' || c == '"' || c == '\'') {
        ++p;  // no attribute starts here; the parsers pass over it
      } else {
        std::size_t nameAt = p;
        while (p < n && !isBlank(in_[p]) && in_[p] != '=' && in_[p] != '>' && in_[p] != '/') ++p;
        ++attributes;
        std::string_view attribute = in_.substr(nameAt, p - nameAt);
        if (xml_ && (attribute == "xmlns" || attribute.rfind("xmlns:", 0) == 0)) ++namespaces;
        while (p < n && isBlank(in_[p])) ++p;
        if (p < n && in_[p] == '=') {
          ++p;
          while (p < n && isBlank(in_[p])) ++p;
          if (p < n && (in_[p] == '"' || in_[p] == '\'')) {
            std::size_t close = in_.find(in_[p], p + 1);
            p = close == std::string_view::npos ? n : close + 1;
          } else {
            while (p < n && !isBlank(in_[p]) && in_[p] != '>') ++p;
          }
        }
      }
    }
    if (namespaces > bounds_.maxNamespaces) {
      refuse("an element declares more than " + std::to_string(bounds_.maxNamespaces) + " namespaces");
      return n;
    }
    if (attributes > bounds_.maxAttributes) {
      refuse("an element carries more than " + std::to_string(bounds_.maxAttributes) + " attributes");
      return n;
    }
    const double scope = static_cast<double>(inScope_ + namespaces);
    if (scope > bounds_.maxNamespacesInScope) {
      refuse("more than " + std::to_string(bounds_.maxNamespacesInScope) + " namespaces are declared at once");
      return n;
    }
    const double a = attributes;
    work_ += xml_ ? 1 + scope + a * (a + scope) : a * a;
    if (work_ > workBudget_) {
      refuse("its markup would cost the parser more than " + std::to_string(static_cast<int>(bounds_.maxWorkPerByte)) +
             " steps a byte");
      return n;
    }
    if (xml_) {
      if (!selfClosing) {
        scopes_.push_back(namespaces);
        inScope_ += namespaces;
      }
    } else if (!end && !selfClosing && (name == "script" || name == "style")) {
      // Text up to the first "</" and the element's name, whatever follows it:
      // the earliest end any of the parsers reads.
      for (std::size_t close = in_.find("</", p); close != std::string_view::npos; close = in_.find("</", close + 2)) {
        std::size_t k = 0;
        while (k < name.size() && close + 2 + k < n && lower(in_[close + 2 + k]) == name[k]) ++k;
        if (k == name.size()) return close;
      }
      return n;
    }
    return p;
  }

  void refuse(std::string why) { refusal_ = std::move(why); }

  std::string_view in_;
  bool xml_;
  const MarkupBounds& bounds_;
  double workBudget_;
  double work_ = 0;
  std::vector<int> scopes_;
  int inScope_ = 0;
  std::optional<std::string> refusal_;
};

}  // namespace

std::optional<std::string> markupPastBounds(std::string_view bytes, Markup kind, const MarkupBounds& bounds) {
  if (kind == Markup::Xml) {
    bool bigEndian = false;
    int unit = unitSize(bytes, &bigEndian);
    if (unit < 0) return std::string("it is written in EBCDIC, which the app does not read");
    if (unit > 0) {
      std::string units = narrowed(bytes, unit, bigEndian);
      return Scan(units, kind, bounds, units.size()).run();
    }
  }
  return Scan(bytes, kind, bounds, bytes.size()).run();
}

}  // namespace platform
