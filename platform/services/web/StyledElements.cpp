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
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/Strings.h"
#include "platform/services/web/HtmlLimits.h"

namespace platform {

const char* const StyleLookups::kUnknown = "\x01unknown";

// The values the engine's tag element computes when it is styled, beyond its
// declarations: the layout and painting read these, never the text again.
struct StyleLookups::Computed {
  bool complete = false;
  litehtml::margins margins, padding, borders;
  litehtml::vertical_align verticalAlign;
  litehtml::text_align textAlign;
  litehtml::style_display display;
  litehtml::list_style_type listStyleType;
  litehtml::list_style_position listStylePosition;
  litehtml::white_space whiteSpace;
  litehtml::element_float floating;
  litehtml::element_clear clear;
  litehtml::background background;
  litehtml::element_position position;
  int lineHeight;
  bool lineHeightPredefined;
  litehtml::uint_ptr font;
  int fontSize;
  litehtml::font_metrics fontMetrics;
  litehtml::css_margins cssMargins, cssPadding;
  litehtml::css_borders cssBorders;
  litehtml::css_length width, height, minWidth, minHeight, maxWidth, maxHeight;
  litehtml::css_offsets offsets;
  litehtml::css_length textIndent;
  litehtml::overflow overflow;
  litehtml::visibility visibility;
  int zIndex;
  litehtml::box_sizing boxSizing;
  litehtml::css_length borderSpacingX, borderSpacingY;
  int borderSpacingXPixels, borderSpacingYPixels;
  litehtml::border_collapse borderCollapse;
};

// Elements declared alike, by what they hold: the first element's
// declarations, kept as they were, and their values as asked for.
struct StyleLookups::Declared {
  struct Shared {
    litehtml::style style;
    bool copied = false;
    std::vector<const char*> answers;
  };
  struct KeyHash {
    std::size_t operator()(const std::pair<std::int32_t, std::uint64_t>& key) const {
      std::uint64_t h = (key.second ^ static_cast<std::uint32_t>(key.first)) * 0x9E3779B97F4A7C15ull;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  std::vector<std::unique_ptr<Shared>> shared;
  std::unordered_map<std::pair<std::int32_t, std::uint64_t>, std::int32_t, KeyHash> extended;

  Declared() { shared.push_back(std::make_unique<Shared>()); }  // nothing declared
  Shared* at(std::int32_t declarations) const {
    if (declarations < 0 || static_cast<std::size_t>(declarations) >= shared.size()) return nullptr;
    return shared[static_cast<std::size_t>(declarations)].get();
  }
};

StyleLookups::StyleLookups() {
  // A page styled off the main thread is handed to it once built: it
  // shares with no page the worker styles next, so no two threads ever
  // touch one table.
  if (!isMainThread()) {
    declared_ = std::make_shared<Declared>();
    return;
  }
  // The thread's table while it has room; pages styled with a full one keep
  // it for as long as they live.
  thread_local std::shared_ptr<Declared> current;
  if (!current || current->shared.size() >= kMaxShared) current = std::make_shared<Declared>();
  declared_ = current;
}
StyleLookups::~StyleLookups() = default;

std::size_t StyleLookups::ClassKeyHash::operator()(const ClassKey& key) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.kind);
  h = (h ^ static_cast<std::uint32_t>(key.declarations)) * 0x9E3779B97F4A7C15ull;
  h = (h ^ static_cast<std::uint32_t>(key.parentClass)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

void StyleLookups::newStyling() {
  ++styling_;
  if (!classes_.empty()) classes_.clear();
  if (!classOf_.empty()) classOf_.clear();
}

std::int32_t StyleLookups::styleClass(const void* kind, std::int32_t declarations, std::int32_t parentClass) {
  if (declarations >= 0 && parentClass >= 0) {
    auto [found, made] = classOf_.try_emplace(ClassKey{kind, declarations, parentClass},
                                              static_cast<std::int32_t>(classes_.size()));
    if (!made) return found->second;
  }
  classes_.emplace_back();
  return static_cast<std::int32_t>(classes_.size() - 1);
}

const StyleLookups::Computed* StyleLookups::computed(std::int32_t styleClass) const {
  if (styleClass < 0 || static_cast<std::size_t>(styleClass) >= classes_.size()) return nullptr;
  const Computed* computed = classes_[static_cast<std::size_t>(styleClass)].get();
  return computed && computed->complete ? computed : nullptr;
}

StyleLookups::Computed* StyleLookups::computing(std::int32_t styleClass) {
  if (styleClass < 0 || static_cast<std::size_t>(styleClass) >= classes_.size()) return nullptr;
  auto& computed = classes_[static_cast<std::size_t>(styleClass)];
  if (computed) return nullptr;
  computed = std::make_unique<Computed>();
  return computed.get();
}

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
  newStyling();
  std::vector<const char*>().swap(cells_);
}

std::int32_t StyleLookups::extend(std::int32_t declarations, std::uint64_t block) {
  if (declarations < 0) return -1;
  auto key = std::make_pair(declarations, block);
  if (auto found = declared_->extended.find(key); found != declared_->extended.end()) return found->second;
  if (declared_->shared.size() >= kMaxShared) return -1;
  auto made = static_cast<std::int32_t>(declared_->shared.size());
  declared_->shared.push_back(std::make_unique<Declared::Shared>());
  declared_->extended.emplace(key, made);
  return made;
}

void StyleLookups::declared(std::int32_t declarations, const litehtml::style& style) {
  Declared::Shared* shared = declared_->at(declarations);
  if (!shared || shared->copied) return;
  shared->style = style;
  shared->copied = true;
}

const litehtml::style* StyleLookups::declaredAlike(std::int32_t declarations) const {
  const Declared::Shared* shared = declared_->at(declarations);
  return shared && shared->copied ? &shared->style : nullptr;
}

const char* StyleLookups::sharedValue(std::int32_t declarations, int slot, const char* name,
                                      const litehtml::style& own) {
  Declared::Shared& shared = *declared_->at(declarations);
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

// Property names by slot, one numbering for the process: a page styled on
// a worker is laid out and painted on the main thread, which must find each
// name in the slot the worker gave it. The engine asks by the same few
// literal names, so each thread finds a name by its address first; its
// text confirms it, since an address may also be a built string's that
// later holds another name. Only a name the thread has not met takes the
// lock.
struct NameSlots {
  std::mutex lock;
  // Never erased: a thread keeps a name's text from here.
  std::unordered_map<std::string, int> byText;

  // The slot and the table's own copy of the name, or -1 past most names.
  std::pair<int, const char*> slotOf(const char* name, int most) {
    std::lock_guard<std::mutex> hold(lock);
    if (auto found = byText.find(name); found != byText.end()) return {found->second, found->first.c_str()};
    if (byText.size() >= static_cast<std::size_t>(most)) return {-1, nullptr};
    auto made = byText.emplace(name, static_cast<int>(byText.size())).first;
    return {made->second, made->first.c_str()};
  }
};

// A thread's names met by address.
struct SlotCache {
  struct Entry {
    const char* address = nullptr;
    const char* text = nullptr;
    int slot = -1;
  };
  std::array<Entry, 4096> byAddress{};

  int slotOf(NameSlots& slots, const char* name, int most) {
    Entry& cached = byAddress[(reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 52];
    if (cached.address == name && !std::strcmp(cached.text, name)) return cached.slot;
    auto [slot, text] = slots.slotOf(name, most);
    if (slot >= 0) cached = {name, text, slot};
    return slot;
  }
};

}  // namespace

// Held on the heap, made by a thread's first lookup: a table held in the
// thread itself would be made and zeroed for every thread the process
// starts, though few of them ever style a page.
int inheritedNameSlot(const char* name) {
  static NameSlots slots;
  thread_local std::unique_ptr<SlotCache> cache;
  if (!cache) cache = std::make_unique<SlotCache>();
  return cache->slotOf(slots, name, StyleLookups::kMaxInherited);
}

int ownNameSlot(const char* name) {
  static NameSlots slots;
  thread_local std::unique_ptr<SlotCache> cache;
  if (!cache) cache = std::make_unique<SlotCache>();
  return cache->slotOf(slots, name, StyleLookups::kMaxOwn);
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

// A rule's declarations as the engine parses them, once per thread for
// each text and base address, whichever sheet or page declares them: a
// site's pages, and a page shown again, declare the same rules.
// Declarations naming a custom property's value depend on the element and
// are parsed each time.
// id: the parse's own number in the process, never reused, the same for
// the same text while the thread keeps the parse.
const litehtml::style* parsedDeclarations(const litehtml::tstring& text, const litehtml::tstring& baseurl,
                                          const litehtml::element* el, std::uint64_t& id) {
  if (text.find("var(") != litehtml::tstring::npos) return nullptr;
  struct Parsed {
    litehtml::style style;
    std::uint64_t id = 0;
  };
  using Key = std::pair<std::string, std::string>;
  using Lookup = std::pair<std::string_view, std::string_view>;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const Lookup& key) const {
      std::size_t h = std::hash<std::string_view>()(key.first);
      return h ^ (std::hash<std::string_view>()(key.second) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    }
    std::size_t operator()(const Key& key) const { return (*this)(Lookup(key.first, key.second)); }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(const Lookup& a, const Key& b) const { return a.first == b.first && a.second == b.second; }
    bool operator()(const Key& a, const Key& b) const { return a == b; }
  };
  // Numbered for the process: a page styled on a worker may style a box on
  // the main thread later, and two threads' numbers must never meet.
  static std::atomic<std::uint64_t> parses{0};
  thread_local std::unordered_map<Key, Parsed, KeyHash, KeyEqual> parsed;
  const Lookup lookup(text, baseurl);
  if (auto found = parsed.find(lookup); found != parsed.end()) {
    id = found->second.id;
    return &found->second.style;
  }
  if (parsed.size() >= 4096) parsed.clear();
  Parsed& entry = parsed.try_emplace(Key(text, baseurl)).first->second;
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

// Kinds whose styling only computes values from declarations and what they
// inherit (an image also asks for its picture).
template <class Engine>
constexpr bool kStylingOnlyComputes =
    kAttributesDeclareNothing<Engine> || std::is_same_v<Engine, litehtml::el_para> ||
    std::is_same_v<Engine, litehtml::el_div> || std::is_same_v<Engine, litehtml::el_font> ||
    std::is_same_v<Engine, litehtml::el_tr> || std::is_same_v<Engine, litehtml::el_table> ||
    std::is_same_v<Engine, BoundedCell>;

// An element of our kinds, for its children to find its style class.
class StyleClassed {
 public:
  virtual std::int32_t styleClass() const = 0;

 protected:
  ~StyleClassed() = default;
};

template <class Engine>
class Styled final : public Engine, public StyleClassed {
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
    if (slot < 0) {
      if (!alikeOnly_) return Engine::get_style_property(name, inherited, def);
      // As the engine answers, from the declarations it would hold.
      const char* own = ownValue(name);
      if (!own || !litehtml::t_strcasecmp(own, "inherit"))
        if (auto parent = this->parent()) own = parent->get_style_property(name, true, def);
      return own ? own : def;
    }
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
      holdDeclarations();
      Engine::add_style(text, baseurl);
      declarations_ = -1;
    } else {
      std::int32_t before = declarations_;
      declarations_ = lookups_->extend(declarations_, block);
      // Elements declared alike hold the same; each value was checked once,
      // and the first of them holds them for all.
      if (lookups_->declaredAlike(declarations_)) {
        if (!alikeOnly_) this->m_style.clear();
        alikeOnly_ = true;
      } else {
        holdDeclarations(before);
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
    auto parent = this->parent();
    // Nothing inside a box that is not shown is laid out or drawn (a page's
    // head, its title and meta elements): it is styled when its box is
    // shown, as the page is styled again for the width that shows it.
    if (parent && parent->get_display() == litehtml::display_none) return;
    if (!parent) lookups_->newStyling();
    // The engine reads an element's style attribute into its declarations
    // first thing here.
    if (this->get_attr("style")) {
      holdDeclarations();
      declared_ = true;
      declarations_ = -1;
      lookups_->changedOwn();
    }
    std::int32_t parentClass = -1;
    if (const auto* classed = dynamic_cast<const StyleClassed*>(parent.get())) parentClass = classed->styleClass();
    bool shares = kStylingOnlyComputes<Engine> && !is_reparse;
    styleClass_ = lookups_->styleClass(&kKind, shares ? declarations_ : -1, parentClass);
    styling_ = lookups_->styling();
    if (const StyleLookups::Computed* computed = lookups_->computed(styleClass_)) {
      // What the engine would compute, element for element, from the same
      // declarations and the same inherited values; it parses each value
      // from text every time.
      take(*computed);
      for (const auto& child : this->m_children) child->parse_styles(false);
      return;
    }
    Engine::parse_styles(is_reparse);
    if (!shares || !this->m_bg.m_image.empty()) return;  // styling asked for a picture
    const char* listImage = this->get_style_property("list-style-image", true, nullptr);
    if (listImage && *listImage) return;
    if (StyleLookups::Computed* computed = lookups_->computing(styleClass_)) keep(*computed);
  }

  std::int32_t styleClass() const override { return styling_ == lookups_->styling() ? styleClass_ : -1; }

 private:
  // The element's own value of a property: the same for every element
  // declared alike, so answered once for all of them.
  const char* ownValue(const char* name) const {
    if (declarations_ < 0) return this->m_style.get_property(name);
    int slot = ownNameSlot(name);
    if (slot < 0) return declarations().get_property(name);
    return lookups_->sharedValue(declarations_, slot, name, declarations());
  }

  const litehtml::style& declarations() const {
    if (alikeOnly_)
      if (const litehtml::style* alike = lookups_->declaredAlike(declarations_)) return *alike;
    return this->m_style;
  }

  // The element holds its declarations itself from here on (the engine
  // adds to them or reads them); they were those of the elements declared
  // as it was.
  void holdDeclarations() { holdDeclarations(declarations_); }
  void holdDeclarations(std::int32_t alike) {
    if (!alikeOnly_) return;
    alikeOnly_ = false;
    if (const litehtml::style* held = lookups_->declaredAlike(alike)) this->m_style = *held;
  }

  void declaredOtherwise() {
    holdDeclarations();
    declared_ = true;
    declarations_ = -1;
    lookups_->changed();
  }

  void keep(StyleLookups::Computed& c) const {
    c.margins = this->m_margins;
    c.padding = this->m_padding;
    c.borders = this->m_borders;
    c.verticalAlign = this->m_vertical_align;
    c.textAlign = this->m_text_align;
    c.display = this->m_display;
    c.listStyleType = this->m_list_style_type;
    c.listStylePosition = this->m_list_style_position;
    c.whiteSpace = this->m_white_space;
    c.floating = this->m_float;
    c.clear = this->m_clear;
    c.background = this->m_bg;
    c.position = this->m_el_position;
    c.lineHeight = this->m_line_height;
    c.lineHeightPredefined = this->m_lh_predefined;
    c.font = this->m_font;
    c.fontSize = this->m_font_size;
    c.fontMetrics = this->m_font_metrics;
    c.cssMargins = this->m_css_margins;
    c.cssPadding = this->m_css_padding;
    c.cssBorders = this->m_css_borders;
    c.width = this->m_css_width;
    c.height = this->m_css_height;
    c.minWidth = this->m_css_min_width;
    c.minHeight = this->m_css_min_height;
    c.maxWidth = this->m_css_max_width;
    c.maxHeight = this->m_css_max_height;
    c.offsets = this->m_css_offsets;
    c.textIndent = this->m_css_text_indent;
    c.overflow = this->m_overflow;
    c.visibility = this->m_visibility;
    c.zIndex = this->m_z_index;
    c.boxSizing = this->m_box_sizing;
    c.borderSpacingX = this->m_css_border_spacing_x;
    c.borderSpacingY = this->m_css_border_spacing_y;
    c.borderSpacingXPixels = this->m_border_spacing_x;
    c.borderSpacingYPixels = this->m_border_spacing_y;
    c.borderCollapse = this->m_border_collapse;
    c.complete = true;
  }

  void take(const StyleLookups::Computed& c) {
    this->m_margins = c.margins;
    this->m_padding = c.padding;
    this->m_borders = c.borders;
    this->m_vertical_align = c.verticalAlign;
    this->m_text_align = c.textAlign;
    this->m_display = c.display;
    this->m_list_style_type = c.listStyleType;
    this->m_list_style_position = c.listStylePosition;
    this->m_white_space = c.whiteSpace;
    this->m_float = c.floating;
    this->m_clear = c.clear;
    this->m_bg = c.background;
    this->m_el_position = c.position;
    this->m_line_height = c.lineHeight;
    this->m_lh_predefined = c.lineHeightPredefined;
    this->m_font = c.font;
    this->m_font_size = c.fontSize;
    this->m_font_metrics = c.fontMetrics;
    this->m_css_margins = c.cssMargins;
    this->m_css_padding = c.cssPadding;
    this->m_css_borders = c.cssBorders;
    this->m_css_width = c.width;
    this->m_css_height = c.height;
    this->m_css_min_width = c.minWidth;
    this->m_css_min_height = c.minHeight;
    this->m_css_max_width = c.maxWidth;
    this->m_css_max_height = c.maxHeight;
    this->m_css_offsets = c.offsets;
    this->m_css_text_indent = c.textIndent;
    this->m_overflow = c.overflow;
    this->m_visibility = c.visibility;
    // The engine leaves an element's stacking order alone unless it is placed.
    if (c.position != litehtml::element_position_static) this->m_z_index = c.zIndex;
    this->m_box_sizing = c.boxSizing;
    this->m_css_border_spacing_x = c.borderSpacingX;
    this->m_css_border_spacing_y = c.borderSpacingY;
    this->m_border_spacing_x = c.borderSpacingXPixels;
    this->m_border_spacing_y = c.borderSpacingYPixels;
    this->m_border_collapse = c.borderCollapse;
    // The engine lists the table parts it styles, which its table fixing
    // walks later, in styling order.
    if (this->m_float == litehtml::float_none && isTablePart(this->m_display))
      if (auto doc = this->get_document()) doc->add_tabular(this->shared_from_this());
  }

  static bool isTablePart(litehtml::style_display display) {
    switch (display) {
      case litehtml::display_table:
      case litehtml::display_table_caption:
      case litehtml::display_table_cell:
      case litehtml::display_table_column:
      case litehtml::display_table_column_group:
      case litehtml::display_table_footer_group:
      case litehtml::display_table_header_group:
      case litehtml::display_table_row:
      case litehtml::display_table_row_group:
        return true;
      default:
        return false;
    }
  }

  static constexpr char kKind = 0;

  StyleLookups* lookups_;  // the page's, which outlives its elements
  // Whether anything may have been declared on the element yet.
  bool declared_ = false;
  // Whether its declarations are only those the first element declared
  // alike holds (StyleLookups::declaredAlike), its own m_style empty.
  bool alikeOnly_ = false;
  // Which rules' declarations, in order, and nothing else, the element
  // holds (StyleLookups::extend); -1: declarations of its own as well.
  std::int32_t declarations_ = 0;
  mutable std::int32_t row_ = -1;
  mutable std::uint32_t generation_ = 0;
  // The element's style class in the page's styling styling_.
  std::int32_t styleClass_ = -1;
  std::uint32_t styling_ = 0;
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
