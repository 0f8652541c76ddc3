#include "platform/services/web/StyledElements.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/foundation/Strings.h"
#include "platform/services/web/HtmlLimits.h"

namespace platform {

const char* const StyleLookups::kUnknown = "\x01unknown";

const char** StyleLookups::row(std::int32_t& index, std::uint32_t& generation) {
  if (generation != generation_ || index < 0) {
    generation = generation_;
    index = static_cast<std::int32_t>(cells_.size() / kMaxNames);
    cells_.resize(cells_.size() + kMaxNames, kUnknown);
  }
  return cells_.data() + static_cast<std::size_t>(index) * kMaxNames;
}

int inheritedNameSlot(const char* name) {
  // The engine asks by the same few literal names, so a name is found by
  // its address first; its text confirms it, since an address may also be
  // a built string's that later holds another name.
  thread_local std::vector<std::string> names;
  thread_local std::array<std::pair<const char*, int>, 256> byAddress{};
  auto& cached = byAddress[(reinterpret_cast<std::uintptr_t>(name) >> 3) & 255];
  if (cached.first == name && names[static_cast<std::size_t>(cached.second)] == name) return cached.second;
  int slot = -1;
  for (std::size_t i = 0; i < names.size() && slot < 0; ++i)
    if (names[i] == name) slot = static_cast<int>(i);
  if (slot < 0) {
    if (names.size() >= static_cast<std::size_t>(StyleLookups::kMaxNames)) return -1;
    names.emplace_back(name);
    slot = static_cast<int>(names.size() - 1);
  }
  cached = {name, slot};
  return slot;
}

namespace {

// Table cells whose spans are capped as HTML caps them: a span of a
// hundred million would make the table grid that many columns wide.
class BoundedCell : public litehtml::el_td {
 public:
  using litehtml::el_td::el_td;
  void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* value) override {
    if (!name || !value) return;
    std::string n = asciiLowercase(name);
    if (n == "colspan" || n == "rowspan") {
      HtmlLimits limits;
      long v = std::strtol(value, nullptr, 10);
      long cap = n == "colspan" ? limits.maxColspan : limits.maxRowspan;
      v = std::clamp(v, 1L, cap);
      litehtml::el_td::set_attr(name, std::to_string(v).c_str());
      return;
    }
    litehtml::el_td::set_attr(name, value);
  }
};

// A rule's declarations as the engine parses them, once per process for
// each text (the engine's rules keep their text for as long as their sheet
// lives, so the text's address finds it; the text itself confirms it).
// Declarations naming a custom property's value depend on the element and
// are parsed each time.
const litehtml::style* parsedDeclarations(const litehtml::tstring& text, const litehtml::tstring& baseurl,
                                          const litehtml::element* el) {
  if (text.find("var(") != litehtml::tstring::npos) return nullptr;
  struct Parsed {
    litehtml::tstring text;
    litehtml::tstring baseurl;
    litehtml::style style;
  };
  thread_local std::unordered_map<const litehtml::tstring*, Parsed> parsed;
  auto found = parsed.find(&text);
  if (found != parsed.end() && found->second.text == text && found->second.baseurl == baseurl)
    return &found->second.style;
  if (parsed.size() >= 4096) {
    parsed.clear();
    found = parsed.end();
  }
  if (found == parsed.end()) found = parsed.try_emplace(&text).first;
  Parsed& entry = found->second;
  entry.text = text;
  entry.baseurl = baseurl;
  entry.style.clear();
  entry.style.add(text.c_str(), baseurl.c_str(), el);
  return &entry.style;
}

template <class Engine>
class Styled final : public Engine {
 public:
  Styled(const std::shared_ptr<litehtml::document>& doc, std::shared_ptr<StyleLookups> lookups)
      : Engine(doc), lookups_(std::move(lookups)) {}

  const litehtml::tchar_t* get_style_property(const litehtml::tchar_t* name, bool inherited,
                                              const litehtml::tchar_t* def) const override {
    if (!inherited || !name) return Engine::get_style_property(name, inherited, def);
    int slot = inheritedNameSlot(name);
    if (slot < 0) return Engine::get_style_property(name, inherited, def);
    const char** answers = lookups_->row(row_, generation_);
    const char* answer = answers[slot];
    if (answer == StyleLookups::kUnknown) {
      // As the engine answers: the element's own value unless it says
      // "inherit" or has none, then what its parent answers.
      answer = this->m_style.get_property(name);
      if (!answer || !litehtml::t_strcasecmp(answer, "inherit"))
        if (auto parent = this->parent()) answer = parent->get_style_property(name, true, nullptr);
      // The parent's answer may have started a new generation (an element
      // of the engine's own kind between); this row is then stale anyway.
      if (generation_ == lookups_->generation()) lookups_->row(row_, generation_)[slot] = answer;
    }
    return answer ? answer : def;
  }

  void add_style(const litehtml::tstring& text, const litehtml::tstring& baseurl) override {
    lookups_->changed();
    const litehtml::style* parsed = parsedDeclarations(text, baseurl, this);
    if (!parsed)
      Engine::add_style(text, baseurl);
    else if (declared_)
      this->m_style.combine(*parsed);
    else
      this->m_style = *parsed;  // what combining into nothing gives, each value already checked
    declared_ = true;
  }

  void apply_stylesheet(const litehtml::css& stylesheet) override {
    lookups_->changed();
    Engine::apply_stylesheet(stylesheet);
    lookups_->changed();
  }
  void refresh_styles() override {
    declared_ = true;
    lookups_->changed();
    Engine::refresh_styles();
    lookups_->changed();
  }
  void parse_attributes() override {
    declared_ = true;  // attributes such as a cell's width become declarations
    lookups_->changed();
    Engine::parse_attributes();
    lookups_->changed();
  }
  void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* value) override {
    lookups_->changed();
    Engine::set_attr(name, value);
  }
  bool set_pseudo_class(const litehtml::tchar_t* pclass, bool add) override {
    declared_ = true;
    lookups_->changed();
    bool changed = Engine::set_pseudo_class(pclass, add);
    lookups_->changed();
    return changed;
  }
  bool set_class(const litehtml::tchar_t* pclass, bool add) override {
    declared_ = true;
    lookups_->changed();
    bool changed = Engine::set_class(pclass, add);
    lookups_->changed();
    return changed;
  }
  void parse_styles(bool is_reparse) override {
    // The engine reads an element's style attribute into its declarations
    // first thing here.
    if (this->get_attr("style")) {
      declared_ = true;
      lookups_->changed();
    }
    Engine::parse_styles(is_reparse);
  }

 private:
  std::shared_ptr<StyleLookups> lookups_;
  // Whether anything may have been declared on the element yet.
  bool declared_ = false;
  mutable std::int32_t row_ = -1;
  mutable std::uint32_t generation_ = 0;
};

bool isImageButton(const char* tag, const litehtml::string_map& attributes) {
  if (std::strcmp(tag, "input") != 0) return false;
  auto type = attributes.find("type");
  return type != attributes.end() && asciiLowercase(type->second) == "image";
}

}  // namespace

std::shared_ptr<litehtml::element> makeStyledElement(const char* tag, const litehtml::string_map& attributes,
                                                     const std::shared_ptr<litehtml::document>& doc,
                                                     const std::shared_ptr<StyleLookups>& lookups) {
  if (!tag) return nullptr;
  auto is = [tag](const char* name) { return std::strcmp(tag, name) == 0; };
  // The engine's kind for each tag it knows; the kinds not derived from its
  // tag element (style, script) and those it keeps to itself (li) stay its own.
  if (is("td") || is("th")) return std::make_shared<Styled<BoundedCell>>(doc, lookups);
  // An image button shows its picture as an <img> would.
  if (is("img") || isImageButton(tag, attributes)) return std::make_shared<Styled<litehtml::el_image>>(doc, lookups);
  if (is("style") || is("script") || is("li")) return nullptr;
  if (is("br")) return std::make_shared<Styled<litehtml::el_break>>(doc, lookups);
  if (is("p")) return std::make_shared<Styled<litehtml::el_para>>(doc, lookups);
  if (is("table")) return std::make_shared<Styled<litehtml::el_table>>(doc, lookups);
  if (is("link")) return std::make_shared<Styled<litehtml::el_link>>(doc, lookups);
  if (is("title")) return std::make_shared<Styled<litehtml::el_title>>(doc, lookups);
  if (is("a")) return std::make_shared<Styled<litehtml::el_anchor>>(doc, lookups);
  if (is("tr")) return std::make_shared<Styled<litehtml::el_tr>>(doc, lookups);
  if (is("base")) return std::make_shared<Styled<litehtml::el_base>>(doc, lookups);
  if (is("body")) return std::make_shared<Styled<litehtml::el_body>>(doc, lookups);
  if (is("div")) return std::make_shared<Styled<litehtml::el_div>>(doc, lookups);
  if (is("font")) return std::make_shared<Styled<litehtml::el_font>>(doc, lookups);
  return std::make_shared<Styled<litehtml::html_tag>>(doc, lookups);
}

std::shared_ptr<litehtml::element> makePlainElement(const char* tag, const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) {
  if (!tag) return nullptr;
  if (!std::strcmp(tag, "td") || !std::strcmp(tag, "th")) return std::make_shared<BoundedCell>(doc);
  if (isImageButton(tag, attributes)) return std::make_shared<litehtml::el_image>(doc);
  return nullptr;
}

}  // namespace platform
