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
#include <type_traits>
#include <unordered_map>

#include "platform/foundation/Strings.h"
#include "platform/services/web/HtmlLimits.h"

namespace platform {

const char* const StyleLookups::kUnknown = "\x01unknown";

const char** StyleLookups::row(std::int32_t& index, std::uint32_t& generation) {
  if (generation != generation_ || index < 0) {
    generation = generation_;
    index = static_cast<std::int32_t>(cells_.size() / kMaxInherited);
    cells_.resize(cells_.size() + kMaxInherited, kUnknown);
  }
  return cells_.data() + static_cast<std::size_t>(index) * kMaxInherited;
}

void StyleLookups::forget() {
  ++generation_;
  std::vector<const char*>().swap(cells_);
  for (auto& shared : shared_) std::vector<const char*>().swap(shared->answers);
}

std::int32_t StyleLookups::extend(std::int32_t declarations, std::uint64_t block) {
  if (declarations < 0) return -1;
  if (shared_.empty()) shared_.push_back(std::make_unique<Shared>());  // nothing declared
  auto key = std::make_pair(declarations, block);
  if (auto found = extended_.find(key); found != extended_.end()) return found->second;
  if (shared_.size() >= kMaxShared) return -1;
  auto made = static_cast<std::int32_t>(shared_.size());
  shared_.push_back(std::make_unique<Shared>());
  extended_.emplace(key, made);
  return made;
}

void StyleLookups::declared(std::int32_t declarations, const litehtml::style& style) {
  if (declarations < 0 || static_cast<std::size_t>(declarations) >= shared_.size()) return;
  Shared& shared = *shared_[static_cast<std::size_t>(declarations)];
  if (shared.copied) return;
  shared.style = style;
  shared.copied = true;
}

const litehtml::style* StyleLookups::declaredAlike(std::int32_t declarations) const {
  if (declarations < 0 || static_cast<std::size_t>(declarations) >= shared_.size()) return nullptr;
  const Shared& shared = *shared_[static_cast<std::size_t>(declarations)];
  return shared.copied ? &shared.style : nullptr;
}

const char* StyleLookups::sharedValue(std::int32_t declarations, int slot, const char* name,
                                      const litehtml::style& own) {
  if (shared_.empty()) shared_.push_back(std::make_unique<Shared>());
  Shared& shared = *shared_[static_cast<std::size_t>(declarations)];
  if (!shared.copied) {
    shared.style = own;
    shared.copied = true;
  }
  if (shared.answers.empty()) shared.answers.assign(kMaxOwn, kUnknown);
  const char*& answer = shared.answers[static_cast<std::size_t>(slot)];
  if (answer == kUnknown) answer = shared.style.get_property(name);
  return answer;
}

namespace {

// Property names by slot, per thread. The engine asks by the same few
// literal names, so a name is found by its address first; its text
// confirms it, since an address may also be a built string's that later
// holds another name.
struct NameSlots {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> byText;
  std::array<std::pair<const char*, int>, 4096> byAddress{};

  int slotOf(const char* name, int most) {
    auto& cached = byAddress[(reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 52];
    if (cached.first == name && !std::strcmp(names[static_cast<std::size_t>(cached.second)].c_str(), name))
      return cached.second;
    int slot;
    if (auto found = byText.find(name); found != byText.end()) {
      slot = found->second;
    } else {
      if (names.size() >= static_cast<std::size_t>(most)) return -1;
      slot = static_cast<int>(names.size());
      names.emplace_back(name);
      byText.emplace(name, slot);
    }
    cached = {name, slot};
    return slot;
  }
};

}  // namespace

int inheritedNameSlot(const char* name) {
  thread_local NameSlots slots;
  return slots.slotOf(name, StyleLookups::kMaxInherited);
}

int ownNameSlot(const char* name) {
  thread_local NameSlots slots;
  return slots.slotOf(name, StyleLookups::kMaxOwn);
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
// id: the parse's own number in the process, never reused.
const litehtml::style* parsedDeclarations(const litehtml::tstring& text, const litehtml::tstring& baseurl,
                                          const litehtml::element* el, std::uint64_t& id) {
  if (text.find("var(") != litehtml::tstring::npos) return nullptr;
  struct Parsed {
    litehtml::tstring text;
    litehtml::tstring baseurl;
    litehtml::style style;
    std::uint64_t id = 0;
  };
  thread_local std::uint64_t parses = 0;
  thread_local std::unordered_map<const litehtml::tstring*, Parsed> parsed;
  auto found = parsed.find(&text);
  if (found != parsed.end() && found->second.text == text && found->second.baseurl == baseurl) {
    id = found->second.id;
    return &found->second.style;
  }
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
  entry.id = id = ++parses;
  return &entry.style;
}

// Kinds whose attributes never become declarations (a cell's width, a
// paragraph's alignment, a table's spacing do in theirs).
template <class Engine>
constexpr bool kAttributesDeclareNothing =
    std::is_same_v<Engine, litehtml::html_tag> || std::is_same_v<Engine, litehtml::el_anchor> ||
    std::is_same_v<Engine, litehtml::el_body> || std::is_same_v<Engine, litehtml::el_break> ||
    std::is_same_v<Engine, litehtml::el_title> || std::is_same_v<Engine, litehtml::el_base>;

template <class Engine>
class Styled final : public Engine {
 public:
  Styled(const std::shared_ptr<litehtml::document>& doc, StyleLookups* lookups) : Engine(doc), lookups_(lookups) {}

  const litehtml::tchar_t* get_style_property(const litehtml::tchar_t* name, bool inherited,
                                              const litehtml::tchar_t* def) const override {
    if (!name) return Engine::get_style_property(name, inherited, def);
    if (!inherited) {
      // As the engine answers: the element's own value, or its parent's
      // where it says "inherit".
      const char* own = ownValue(name);
      if (own && !litehtml::t_strcasecmp(own, "inherit"))
        if (auto parent = this->parent()) return parent->get_style_property(name, false, def);
      return own ? own : def;
    }
    int slot = inheritedNameSlot(name);
    if (slot < 0) return Engine::get_style_property(name, inherited, def);
    const char** answers = lookups_->row(row_, generation_);
    const char* answer = answers[slot];
    if (answer == StyleLookups::kUnknown) {
      // The element's own value unless it says "inherit" or has none, then
      // what its parent answers.
      answer = ownValue(name);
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
    std::uint64_t block = 0;
    const litehtml::style* parsed = parsedDeclarations(text, baseurl, this, block);
    if (!parsed) {
      Engine::add_style(text, baseurl);
      declarations_ = -1;
    } else {
      declarations_ = lookups_->extend(declarations_, block);
      // Elements declared alike hold the same; each value was checked once.
      if (const litehtml::style* alike = lookups_->declaredAlike(declarations_))
        this->m_style = *alike;
      else {
        if (declared_)
          this->m_style.combine(*parsed);
        else
          this->m_style = *parsed;  // what combining into nothing gives
        lookups_->declared(declarations_, this->m_style);
      }
    }
    declared_ = true;
  }

  void apply_stylesheet(const litehtml::css& stylesheet) override {
    lookups_->changed();
    Engine::apply_stylesheet(stylesheet);
    lookups_->changed();
  }
  void refresh_styles() override {
    declaredOtherwise();
    Engine::refresh_styles();
    lookups_->changed();
  }
  void parse_attributes() override {
    // Attributes such as a cell's width become declarations.
    if (!kAttributesDeclareNothing<Engine>) {
      for (const auto& [attribute, value] : this->m_attrs)
        if (attribute != "class" && attribute != "id") declaredOtherwise();
    }
    lookups_->changed();
    Engine::parse_attributes();
    lookups_->changed();
  }
  void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* value) override {
    lookups_->changed();
    Engine::set_attr(name, value);
  }
  bool set_pseudo_class(const litehtml::tchar_t* pclass, bool add) override {
    declaredOtherwise();
    bool changed = Engine::set_pseudo_class(pclass, add);
    lookups_->changed();
    return changed;
  }
  bool set_class(const litehtml::tchar_t* pclass, bool add) override {
    declaredOtherwise();
    bool changed = Engine::set_class(pclass, add);
    lookups_->changed();
    return changed;
  }
  void parse_styles(bool is_reparse) override {
    // Nothing inside a box that is not shown is laid out or drawn (a page's
    // head, its title and meta elements): it is styled when its box is
    // shown, as the page is styled again for the width that shows it.
    if (auto parent = this->parent(); parent && parent->get_display() == litehtml::display_none) return;
    // The engine reads an element's style attribute into its declarations
    // first thing here.
    if (this->get_attr("style")) declaredOtherwise();
    Engine::parse_styles(is_reparse);
  }

 private:
  // The element's own value of a property: the same for every element
  // declared alike, so answered once for all of them.
  const char* ownValue(const char* name) const {
    if (declarations_ < 0) return this->m_style.get_property(name);
    int slot = ownNameSlot(name);
    if (slot < 0) return this->m_style.get_property(name);
    return lookups_->sharedValue(declarations_, slot, name, this->m_style);
  }

  void declaredOtherwise() {
    declared_ = true;
    declarations_ = -1;
    lookups_->changed();
  }

  StyleLookups* lookups_;  // the page's, which outlives its elements
  // Whether anything may have been declared on the element yet.
  bool declared_ = false;
  // Which rules' declarations, in order, and nothing else, the element
  // holds (StyleLookups::extend); -1: declarations of its own as well.
  std::int32_t declarations_ = 0;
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
                                                     StyleLookups* lookups) {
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
