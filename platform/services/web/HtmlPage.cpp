#include "platform/services/web/HtmlPage.h"

#include <litehtml.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/Strings.h"
#include "platform/services/web/HtmlLimits.h"
#include "platform/services/web/MarkupBounds.h"
#include "platform/services/web/StyledElements.h"
#include "platform/services/web/UserAgentStyle.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/Image.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

constexpr int kMaxStyleSheets = 16;
constexpr double kMaxPageHeight = 4.0e6;

// The user-agent style sheet, parsed once for the whole process for each
// set of the sheet's element names that pages have: parsing it again was
// most of what a small page cost, and matching every element against the
// selectors of elements the page has not was most of the rest. A context
// holds nothing but the parsed sheet, and a page only reads it (each page
// keeps its own sheets, media lists and element styles in its document,
// which refers to the sheet's rules as long as it lives), so pages with the
// same names share one. Long pages are built on workers, beside the main
// thread's, so the table is looked up under a lock; a context is only read
// once made. Never destroyed: a page may still be freed while the process
// exits.
litehtml::context& sharedPageContext(const std::string& html) {
  // Every name the parser could read as a tag ("<" or "</" then a letter,
  // up to a space, "/" or ">"), wherever it stands: in a comment or a
  // script too, as a name too many costs only a few selectors.
  std::set<std::string> tagNames;
  for (std::size_t lt = html.find('<'); lt != std::string::npos; lt = html.find('<', lt + 1)) {
    std::size_t at = lt + 1 < html.size() && html[lt + 1] == '/' ? lt + 2 : lt + 1;
    if (at >= html.size() || !std::isalpha(static_cast<unsigned char>(html[at]))) continue;
    std::string name;
    for (; at < html.size() && !std::isspace(static_cast<unsigned char>(html[at])) && html[at] != '/' && html[at] != '>';
         ++at)
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[at])));
    tagNames.insert(std::move(name));
  }
  // Elements the parser makes with no tag of their name in the markup: the
  // document's frame, a table's row group, row and column group, <image> as
  // <img>, the old search field's parts.
  for (const char* made : {"html", "head", "body", "tbody", "tr", "colgroup", "img", "form", "hr", "label", "input"})
    tagNames.insert(made);
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  static auto* const contexts = new std::map<std::string, litehtml::context*>;
  static litehtml::context* const whole = [] {
    auto* made = new litehtml::context;
    made->load_master_stylesheet(kUserAgentStyleSheet);
    return made;
  }();
  std::string key = userAgentSheetKey(tagNames);
  if (auto found = contexts->find(key); found != contexts->end()) return *found->second;
  // Pages of many kinds: the whole sheet serves any of the rest.
  if (contexts->size() >= 64) return *whole;
  auto* made = new litehtml::context;
  made->load_master_stylesheet(userAgentSheetCss(tagNames).c_str());
  contexts->emplace(std::move(key), made);
  return *made;
}

std::string collapse(const std::string& s) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    bool nbsp = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0;
    if (std::isspace(c) || nbsp) {
      if (nbsp) ++i;
      blank = !out.empty();
    } else {
      if (blank) out += ' ';
      blank = false;
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Pango wants valid UTF-8; a broken page's bytes are replaced, not trusted.
std::string validUtf8(const char* text) {
  if (g_utf8_validate(text, -1, nullptr)) return text;
  gchar* fixed = g_utf8_make_valid(text, -1);
  std::string out = fixed ? fixed : "";
  g_free(fixed);
  return out;
}

// text as validUtf8 leaves it, copied only when it has to change.
void makeValidUtf8(std::string& text) {
  const char* end = nullptr;
  if (g_utf8_validate(text.c_str(), -1, &end)) {
    text.resize(static_cast<std::size_t>(end - text.c_str()));  // up to a NUL, as the C string reads
    return;
  }
  text = validUtf8(text.c_str());
}

// A CSS font-family list onto the DejaVu faces.
const char* familyFor(const std::string& faceList) {
  std::string list = asciiLowercase(faceList);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    std::string face = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    face.erase(std::remove_if(face.begin(), face.end(), [](char c) { return c == '"' || c == '\'' || c == ' '; }),
               face.end());
    static const char* const mono[] = {"monospace", "courier", "couriernew", "menlo", "monaco",
                                       "consolas", "dejavusansmono", "lucidaconsole"};
    static const char* const serif[] = {"serif", "times", "timesnewroman", "georgia", "palatino", "garamond",
                                        "bookantiqua", "baskerville", "dejavuserif", "cambria"};
    static const char* const sans[] = {"sans-serif", "sans", "helvetica", "helveticaneue", "arial", "verdana",
                                       "tahoma", "trebuchetms", "dejavusans", "lucidagrande", "geneva",
                                       "segoeui", "calibri"};
    for (const char* f : mono)
      if (face == f) return "DejaVu Sans Mono";
    for (const char* f : serif)
      if (face == f) return "DejaVu Serif";
    for (const char* f : sans)
      if (face == f) return "DejaVu Sans";
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return "DejaVu Serif";
}

struct PageFont {
  PangoFontDescription* description = nullptr;
  // What it was asked for by, to find the same font on another thread.
  std::string faceList;
  bool bold = false;
  bool oblique = false;
  unsigned decoration = 0;
  int size = 16;
  litehtml::font_metrics metrics;
  // The thread's table of this face's word widths, which its pages and
  // (on the main thread) the interface's labels share: the engine asks for
  // a word's width many times a page, and pages repeat their words.
  WordWidths* widths = nullptr;
  // One layout per font for drawing, given each text in turn.
  PangoLayout* layout = nullptr;
  ~PageFont() {
    if (layout) g_object_unref(layout);
    if (description) pango_font_description_free(description);
  }
};

// A page's font, made once per thread for each face list,
// size, weight, slant and decoration: every page asks for the same few, and
// making one (its metrics above all) cost more than a small page's parse.
// A handful in practice; a page of many sizes starts the table afresh, the
// pages holding theirs.
std::shared_ptr<PageFont> sharedPageFont(const std::string& faceList, int size, bool bold, bool oblique, unsigned decoration) {
  size = std::clamp(size, 1, 2000);
  std::string key = faceList;
  key += '\0';
  key += std::to_string(size);
  key += bold ? 'b' : '-';
  key += oblique ? 'i' : '-';
  key += std::to_string(decoration);
  thread_local std::unordered_map<std::string, std::shared_ptr<PageFont>> made;
  if (auto found = made.find(key); found != made.end()) return found->second;
  if (made.size() >= 256) made.clear();
  auto font = std::make_shared<PageFont>();
  font->faceList = faceList;
  font->bold = bold;
  font->oblique = oblique;
  font->size = size;
  font->decoration = decoration;
  const char* family = familyFor(faceList);
  font->description = newPangoDescription(family, bold, oblique, font->size);
  font->widths = &wordWidthsFor(family, bold, oblique, font->size);
  PangoFontMetrics* metrics = pango_context_get_metrics(pangoTextContext(), font->description, nullptr);
  int ascent = static_cast<int>(std::ceil(double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE));
  int descent = static_cast<int>(std::ceil(double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE));
  pango_font_metrics_unref(metrics);
  font->metrics.ascent = ascent;
  font->metrics.descent = descent;
  font->metrics.height = ascent + descent;
  font->metrics.x_height = std::max(1, static_cast<int>(std::round(font->size * 0.53)));
  font->metrics.draw_spaces = decoration != 0;
  made.emplace(std::move(key), font);
  return font;
}

void setColor(cairo_t* cr, const litehtml::web_color& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A box with each corner's own radii.
void roundedPath(cairo_t* cr, double x, double y, double w, double h, const litehtml::border_radiuses& r) {
  double tlx = std::min<double>(r.top_left_x, w / 2), tly = std::min<double>(r.top_left_y, h / 2);
  double trx = std::min<double>(r.top_right_x, w / 2), try_ = std::min<double>(r.top_right_y, h / 2);
  double brx = std::min<double>(r.bottom_right_x, w / 2), bry = std::min<double>(r.bottom_right_y, h / 2);
  double blx = std::min<double>(r.bottom_left_x, w / 2), bly = std::min<double>(r.bottom_left_y, h / 2);
  auto corner = [cr](double cx, double cy, double rx, double ry, double from, double to) {
    if (rx <= 0 || ry <= 0) {
      cairo_line_to(cr, cx + std::cos(from) * rx, cy + std::sin(from) * ry);
      return;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(x + w - trx, y + try_, trx, try_, -M_PI / 2, 0);
  corner(x + w - brx, y + h - bry, brx, bry, 0, M_PI / 2);
  corner(x + blx, y + h - bly, blx, bly, M_PI / 2, M_PI);
  corner(x + tlx, y + tly, tlx, tly, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}


// The page's markup with the note that part of it was left out, first in
// its body, where a person sees it before anything else.
std::string withCutNote(const std::string& html) {
  const std::string note = std::string("<div style=\"background:#fff3cd;color:#5c4400;padding:6px 8px;font:13px sans-serif;"
                                       "border-bottom:1px solid #e0c97f\">") +
                           HtmlPage::kCutNote + "</div>";
  std::string lowered = asciiLowercase(html.substr(0, std::min<std::size_t>(html.size(), 64 * 1024)));
  for (std::size_t at = lowered.find("<body"); at != std::string::npos; at = lowered.find("<body", at + 5)) {
    char after = at + 5 < lowered.size() ? lowered[at + 5] : '>';
    if (after != '>' && !std::isspace(static_cast<unsigned char>(after))) continue;
    std::size_t end = lowered.find('>', at);
    if (end == std::string::npos) break;
    return html.substr(0, end + 1) + note + html.substr(end + 1);
  }
  return note + html;
}

}  // namespace

struct HtmlPage::Impl final : litehtml::document_container {
  std::string base;
  std::map<std::string, std::string> sheets;
  std::set<std::string> sheetRequests;
  std::set<std::string> imported;
  int importedCount = 0;
  std::vector<std::string> imageRequests;
  std::set<std::string> requestedImages;
  std::map<std::string, std::shared_ptr<Image>> images;
  std::vector<std::shared_ptr<PageFont>> fonts;  // shared with the thread's other pages, by handle
  // The thread that uses the page: the one that built it until it is
  // handed to another.
  std::thread::id owner = std::this_thread::get_id();
  const std::thread::id builtOn = owner;
  std::thread::id laidOutOn;
  // What the page's elements remember of their styles; outlives them.
  std::shared_ptr<StyleLookups> lookups = std::make_shared<StyleLookups>();
  bool plainElements = false;
  litehtml::document::ptr document;
  int layoutWidth = 0;
  int viewportHeight = 0;
  // How deep the page's elements nest, which bounds what its selectors may cost.
  int depth = 0;
  bool cut = false;
  int clipDepth = 0;
  int textRuns = 0;
  bool sizesChanged = false;
  bool laidOut = false;
  struct LinkBox {
    Rect box;
    std::size_t link;
  };
  // Found from the laid-out page when a tap or a caller first asks, not at
  // every layout: the first paint needs none of them.
  std::vector<Link> links;
  std::vector<LinkBox> linkBoxes;
  bool linksFound = false;

  // --- fonts and text

  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    auto font = sharedPageFont(faceName ? faceName : "", size, weight >= 600, italic == litehtml::fontStyleItalic,
                               decoration);
    if (fm) *fm = font->metrics;
    fonts.push_back(std::move(font));
    return static_cast<litehtml::uint_ptr>(fonts.size());
  }

  PageFont* fontOf(litehtml::uint_ptr handle) const {
    if (handle == 0 || handle > fonts.size()) return nullptr;
    return fonts[handle - 1].get();
  }

  void delete_font(litehtml::uint_ptr) override {}  // fonts live as long as the page

  // The font's layout holding text; valid until the font's next use.
  PangoLayout* layoutFor(const char* text, PageFont& font) const {
    if (!font.layout) {
      font.layout = pango_layout_new(pangoTextContext());
      pango_layout_set_font_description(font.layout, font.description);
    }
    if (g_utf8_validate(text, -1, nullptr)) {
      pango_layout_set_text(font.layout, text, -1);
    } else {
      std::string valid = validUtf8(text);
      pango_layout_set_text(font.layout, valid.data(), static_cast<int>(valid.size()));
    }
    return font.layout;
  }

  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) override {
    PageFont* font = fontOf(handle);
    if (!font || !text || !*text) return 0;
    return static_cast<int>(std::ceil(double(font->widths->of(text).width) / PANGO_SCALE));
  }

  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                 litehtml::web_color color, const litehtml::position& pos) override {
    PageFont* font = fontOf(handle);
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!font || !text || !cr || color.alpha == 0) return;
    ++textRuns;
    std::optional<Rules> rules;
    if (font->decoration) {
      Rules next{cr, color, pos.x, pos.width, std::max(1.0, font->size / 14.0), {}, 0};
      double base = pos.y + font->metrics.ascent;
      if (font->decoration & litehtml::font_decoration_underline)
        next.at[next.count++] = base + std::max(1.0, font->metrics.descent / 3.0);
      if (font->decoration & litehtml::font_decoration_linethrough)
        next.at[next.count++] = base - font->metrics.x_height / 2.0;
      if (font->decoration & litehtml::font_decoration_overline) next.at[next.count++] = pos.y;
      rules = next;
    }
    // Only the text of a run goes under its rules before they are drawn.
    const bool continues = rules && pendingRules && pendingRules->continuedBy(*rules);
    if (!continues) drawPendingRules();
    cairo_save(cr);
    setColor(cr, color);
    if (const WordWidths::Glyphs* shaped = font->widths->glyphsOf(text)) {
      // The engine puts the text's top at pos.y with our ascent above the baseline.
      cairo_move_to(cr, pos.x, pos.y + font->metrics.ascent);
      pango_cairo_show_glyph_string(cr, shaped->font, shaped->glyphs);
    } else {
      PangoLayout* layout = layoutFor(text, *font);
      double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
      cairo_move_to(cr, pos.x, pos.y + font->metrics.ascent - baseline);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
    if (continues)
      pendingRules->width += rules->width;
    else if (rules)
      pendingRules = rules;
  }

  // A decorated text's rules, drawn once for a run of words and blanks that
  // follow each other on a line in one colour (a link of several words)
  // instead of once per word. Anything else drawn, or a clip change, draws
  // them first, so nothing lands under or over them that did not before;
  // only the run's own text, in their colour, is drawn before them. Words
  // sit at whole pixels, so the joined rule covers exactly the pixels the
  // separate ones did.
  struct Rules {
    cairo_t* cr;
    litehtml::web_color color;
    int x, width;
    double thickness;
    double at[3];
    int count;

    bool continuedBy(const Rules& next) const {
      if (next.cr != cr || next.x != x + width || next.thickness != thickness || next.count != count ||
          next.color.red != color.red || next.color.green != color.green || next.color.blue != color.blue ||
          next.color.alpha != color.alpha)
        return false;
      for (int i = 0; i < count; ++i)
        if (next.at[i] != at[i]) return false;
      return true;
    }
  };
  std::optional<Rules> pendingRules;

  void drawPendingRules() {
    if (!pendingRules) return;
    const Rules& r = *pendingRules;
    for (int i = 0; i < r.count; ++i) {
      cairo_save(r.cr);
      setColor(r.cr, r.color);
      cairo_rectangle(r.cr, r.x, r.at[i], r.width, r.thickness);
      cairo_fill(r.cr);
      cairo_restore(r.cr);
    }
    pendingRules.reset();
  }

  // Words and the blanks between them as the engine splits a text: each
  // blank on its own, each CJK ideograph a word of its own. The engine's
  // own split takes every text through wide characters and back, a copy
  // for each word; valid UTF-8 comes out of that unchanged, anything else
  // is left to it.
  void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                  const std::function<void(const litehtml::tchar_t*)>& on_space) override {
    if (!text || plainElements || !g_utf8_validate(text, -1, nullptr)) {
      litehtml::document_container::split_text(text, on_word, on_space);
      return;
    }
    std::string piece;
    const char* start = text;
    auto word = [&](const char* end) {
      if (end == start) return;
      piece.assign(start, end);
      on_word(piece.c_str());
    };
    const char* p = text;
    while (*p) {
      auto c = static_cast<unsigned char>(*p);
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        word(p);
        const char blank[] = {static_cast<char>(c), '\0'};
        on_space(blank);
        start = ++p;
      } else if (c < 0x80) {
        ++p;
      } else if ((c & 0xF0) == 0xE0) {
        auto codepoint = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(p[1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(p[2]) & 0x3Fu);
        if (codepoint >= 0x4E00 && codepoint <= 0x9FCC) {
          word(p);
          start = p;
          word(p + 3);
          start = p + 3;
        }
        p += 3;
      } else {
        p += (c & 0xE0) == 0xC0 ? 2 : 4;
      }
    }
    word(p);
  }

  int pt_to_px(int pt) const override { return static_cast<int>(std::round(pt * 96.0 / 72.0)); }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "Times New Roman"; }

  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    std::string valid = validUtf8(text.c_str());
    gchar* out = nullptr;
    if (tt == litehtml::text_transform_uppercase) out = g_utf8_strup(valid.c_str(), -1);
    if (tt == litehtml::text_transform_lowercase) out = g_utf8_strdown(valid.c_str(), -1);
    if (tt == litehtml::text_transform_capitalize && !valid.empty()) {
      const char* next = g_utf8_next_char(valid.c_str());
      gchar* first = g_utf8_strup(valid.c_str(), next - valid.c_str());
      text = std::string(first) + next;
      g_free(first);
      return;
    }
    if (out) {
      text = out;
      g_free(out);
    }
  }

  // --- markers, backgrounds, borders

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    drawPendingRules();
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr) return;
    // The engine hands over the marker of every item on the page, shown or
    // not; a number may reach a line above or below its box.
    const PageFont* markerFont = fontOf(marker.font);
    double reach = markerFont ? markerFont->metrics.height : 0;
    double clipX1, clipY1, clipX2, clipY2;
    cairo_clip_extents(cr, &clipX1, &clipY1, &clipX2, &clipY2);
    if (marker.pos.y - reach >= clipY2 || marker.pos.bottom() + reach <= clipY1) return;
    if (!marker.image.empty()) {
      auto found = images.find(resolve(marker.image, marker.baseurl));
      if (found != images.end() && found->second) {
        found->second->draw(cr, Rect(marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height));
        return;
      }
    }
    const auto& p = marker.pos;
    cairo_save(cr);
    // The text before the marker left a current point an arc would join.
    cairo_new_path(cr);
    setColor(cr, marker.color);
    switch (marker.marker_type) {
      case litehtml::list_style_type_none: break;
      case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0 - 0.5), 0, 2 * M_PI);
        cairo_stroke(cr);
        break;
      case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        break;
      case litehtml::list_style_type_disc:
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
      default: {
        // Numbered kinds: the number and a dot, ending just before the item.
        PageFont* font = fontOf(marker.font);
        if (!font) break;
        std::string label = markerText(marker.marker_type, marker.index) + ".";
        PangoLayout* layout = layoutFor(label.c_str(), *font);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        double w = double(logical.width) / PANGO_SCALE;
        double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        // The marker box sits on the line's baseline, like a bullet.
        double lineBase = p.y + p.height;
        cairo_move_to(cr, p.x + p.width - w, lineBase - baseline + font->metrics.descent / 2.0);
        pango_cairo_show_layout(cr, layout);
        break;
      }
    }
    cairo_restore(cr);
  }

  static std::string markerText(litehtml::list_style_type type, int index) {
    switch (type) {
      case litehtml::list_style_type_lower_alpha:
      case litehtml::list_style_type_lower_latin:
      case litehtml::list_style_type_upper_alpha:
      case litehtml::list_style_type_upper_latin: {
        std::string s;
        for (int n = std::max(index, 1); n > 0; n = (n - 1) / 26) s.insert(s.begin(), char('a' + (n - 1) % 26));
        if (type == litehtml::list_style_type_upper_alpha || type == litehtml::list_style_type_upper_latin)
          for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
      }
      case litehtml::list_style_type_lower_roman:
      case litehtml::list_style_type_upper_roman: {
        static const std::pair<int, const char*> numerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                               {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                               {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                               {1, "i"}};
        int n = std::clamp(index, 1, 3999);
        std::string s;
        for (auto& [value, text] : numerals)
          while (n >= value) s += text, n -= value;
        if (type == litehtml::list_style_type_upper_roman)
          for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
      }
      case litehtml::list_style_type_decimal_leading_zero:
        return (index >= 0 && index < 10 ? "0" : "") + std::to_string(index);
      default: return std::to_string(index);
    }
  }

  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    drawPendingRules();
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr) return;
    const auto& c = bg.clip_box;
    if (c.width <= 0 || c.height <= 0) return;
    cairo_save(cr);
    roundedPath(cr, c.x, c.y, c.width, c.height, bg.border_radius);
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
      setColor(cr, bg.color);
      cairo_paint(cr);
    }
    if (!bg.image.empty()) {
      auto found = images.find(resolve(bg.image, bg.baseurl.c_str()));
      if (found != images.end() && found->second) drawTiles(cr, *found->second, bg);
    }
    cairo_restore(cr);
  }

  void drawTiles(cairo_t* cr, const Image& image, const litehtml::background_paint& bg) {
    double w = bg.image_size.width, h = bg.image_size.height;
    if (w < 1 || h < 1) return;
    bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    double x0 = bg.position_x, y0 = bg.position_y;
    // Only the tiles over the clip box (and, within it, what Cairo shows) are drawn.
    double cx1, cy1, cx2, cy2;
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    double fromX = x0, fromY = y0, toX = x0 + w, toY = y0 + h;
    if (repeatX) {
      fromX = x0 - std::ceil((x0 - cx1) / w) * w;
      toX = cx2;
    }
    if (repeatY) {
      fromY = y0 - std::ceil((y0 - cy1) / h) * h;
      toY = cy2;
    }
    if ((toX - fromX) / w * (toY - fromY) / h > 100000) return;
    for (double y = fromY; y < toY; y += h)
      for (double x = fromX; x < toX; x += w) image.draw(cr, Rect(x, y, w, h));
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& pos, bool) override {
    drawPendingRules();
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr || pos.width <= 0 || pos.height <= 0) return;
    auto visible = [](const litehtml::border& side) {
      return side.width > 0 && side.style != litehtml::border_style_none &&
             side.style != litehtml::border_style_hidden && side.color.alpha > 0;
    };
    auto same = [](const litehtml::border& a, const litehtml::border& c) {
      return a.width == c.width && a.style == c.style && a.color.red == c.color.red &&
             a.color.green == c.color.green && a.color.blue == c.color.blue && a.color.alpha == c.color.alpha;
    };
    cairo_save(cr);
    if (same(b.left, b.top) && same(b.top, b.right) && same(b.right, b.bottom) && visible(b.top)) {
      // One ring: the outer rounded box less the inner one.
      double w = b.top.width;
      setColor(cr, shadeFor(b.top, true));
      if (b.top.style == litehtml::border_style_dashed || b.top.style == litehtml::border_style_dotted) {
        double dash[] = {b.top.style == litehtml::border_style_dotted ? w : 3 * w};
        cairo_set_dash(cr, dash, 1, 0);
        cairo_set_line_width(cr, w);
        roundedPath(cr, pos.x + w / 2, pos.y + w / 2, pos.width - w, pos.height - w, b.radius);
        cairo_stroke(cr);
      } else {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        roundedPath(cr, pos.x, pos.y, pos.width, pos.height, b.radius);
        litehtml::border_radiuses inner = b.radius;
        litehtml::margins m;
        m.left = m.right = m.top = m.bottom = static_cast<int>(w);
        inner -= m;
        if (pos.width > 2 * w && pos.height > 2 * w)
          roundedPath(cr, pos.x + w, pos.y + w, pos.width - 2 * w, pos.height - 2 * w, inner);
        cairo_fill(cr);
      }
      cairo_restore(cr);
      return;
    }
    // Sides of their own: each a trapezoid meeting its neighbours on the diagonal.
    double x1 = pos.x, y1 = pos.y, x2 = pos.right(), y2 = pos.bottom();
    double l = visible(b.left) ? b.left.width : 0, t = visible(b.top) ? b.top.width : 0;
    double r = visible(b.right) ? b.right.width : 0, bo = visible(b.bottom) ? b.bottom.width : 0;
    auto quad = [cr](const litehtml::web_color& color, std::initializer_list<std::pair<double, double>> points) {
      setColor(cr, color);
      bool first = true;
      for (auto& [x, y] : points) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
      }
      cairo_close_path(cr);
      cairo_fill(cr);
    };
    if (t > 0) quad(shadeFor(b.top, true), {{x1, y1}, {x2, y1}, {x2 - r, y1 + t}, {x1 + l, y1 + t}});
    if (bo > 0) quad(shadeFor(b.bottom, false), {{x1, y2}, {x2, y2}, {x2 - r, y2 - bo}, {x1 + l, y2 - bo}});
    if (l > 0) quad(shadeFor(b.left, true), {{x1, y1}, {x1 + l, y1 + t}, {x1 + l, y2 - bo}, {x1, y2}});
    if (r > 0) quad(shadeFor(b.right, false), {{x2, y1}, {x2 - r, y1 + t}, {x2 - r, y2 - bo}, {x2, y2}});
    cairo_restore(cr);
  }

  // Inset and outset borders darken one pair of sides, as browsers draw them.
  static litehtml::web_color shadeFor(const litehtml::border& side, bool topOrLeft) {
    bool darker = (side.style == litehtml::border_style_inset && topOrLeft) ||
                  (side.style == litehtml::border_style_outset && !topOrLeft) ||
                  (side.style == litehtml::border_style_groove && topOrLeft) ||
                  (side.style == litehtml::border_style_ridge && !topOrLeft);
    if (!darker) return side.color;
    litehtml::web_color c = side.color;
    c.red = static_cast<litehtml::byte>(c.red * 2 / 3);
    c.green = static_cast<litehtml::byte>(c.green * 2 / 3);
    c.blue = static_cast<litehtml::byte>(c.blue * 2 / 3);
    return c;
  }

  // --- clipping

  // The engine opens a clip around an overflow:hidden box, paints its
  // content and closes it again, always on the context being painted.
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool validX,
                bool validY) override {
    drawPendingRules();
    if (!painting) return;
    cairo_save(painting);
    ++clipDepth;
    double x = validX ? pos.x : -1e7, w = validX ? pos.width : 2e7;
    double y = validY ? pos.y : -1e7, h = validY ? pos.height : 2e7;
    roundedPath(painting, x, y, std::max(0.0, w), std::max(0.0, h), radius);
    cairo_clip(painting);
  }
  void del_clip() override {
    drawPendingRules();
    if (!painting || clipDepth == 0) return;
    cairo_restore(painting);
    --clipDepth;
  }
  cairo_t* painting = nullptr;

  // --- images, style sheets, links

  std::string resolve(const std::string& src, const char* baseurl) const {
    std::string trimmed = src;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
    std::size_t lead = 0;
    while (lead < trimmed.size() && std::isspace(static_cast<unsigned char>(trimmed[lead]))) ++lead;
    trimmed = trimmed.substr(lead);
    if (urlScheme(trimmed) == "data") return trimmed;
    std::string b = baseurl && *baseurl ? std::string(baseurl) : base;
    if (urlScheme(b) != "http" && urlScheme(b) != "https" && urlScheme(b) != "file") b = base;
    return WebView::resolveUrl(b, trimmed);
  }

  static bool fetchable(const std::string& url) {
    std::string s = urlScheme(url);
    return s == "http" || s == "https" || s == "file" || s == "data";
  }

  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
    if (!src || !*src) return;
    std::string url = resolve(src, baseurl);
    if (!fetchable(url) || !requestedImages.insert(url).second) return;
    imageRequests.push_back(url);
  }

  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override {
    sz.width = sz.height = 0;
    if (!src) return;
    auto found = images.find(resolve(src, baseurl));
    if (found == images.end() || !found->second) return;
    Size s = found->second->size();
    sz.width = static_cast<int>(std::round(s.width));
    sz.height = static_cast<int>(std::round(s.height));
  }

  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t* url) override {
    if (url && *url) base = WebView::resolveUrl(base, url);
  }

  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {
    if (!doc || !el) return;
    const char* rel = el->get_attr("rel");
    const char* href = el->get_attr("href");
    if (!rel || !href || asciiLowercase(rel).find("stylesheet") == std::string::npos) return;
    std::string text;
    std::string url = resolve(href, nullptr);
    if (!sheetText(url, text)) return;
    const char* media = el->get_attr("media");
    doc->add_stylesheet(text.c_str(), url.c_str(), media ? media : nullptr);
  }

  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
    text.clear();
    std::string resolved = resolve(url, baseurl.c_str());
    if (sheetText(resolved, text)) baseurl = resolved;
  }

  // A sheet's text when it is at hand. A sheet is read once per page and
  // only so many are read, so sheets that import themselves or each other
  // end.
  bool sheetText(const std::string& url, std::string& text) {
    if (importedCount >= kMaxStyleSheets || !imported.insert(url).second) return false;
    auto found = sheets.find(url);
    if (found == sheets.end()) {
      if (urlScheme(url) == "http" || urlScheme(url) == "https") sheetRequests.insert(url);
      return false;
    }
    ++importedCount;
    text = boundedCss(found->second, depth, HtmlLimits(), &cut);
    return true;
  }

  // Styled, before any layout: boxes the layout sizes by laying them out
  // (tables, inline blocks, floats, absolutely placed boxes) multiply its
  // work at each level inside one another; those nested past maxDepth are
  // left out. True when any was.
  bool leaveOutDeepRelayouts(int maxDepth) {
    if (!document || !document->root()) return false;
    bool leftOut = false;
    std::vector<std::pair<litehtml::element::ptr, int>> stack{{document->root(), 0}};
    while (!stack.empty()) {
      auto [el, depth] = std::move(stack.back());
      stack.pop_back();
      for (std::size_t i = el->get_children_count(); i-- > 0;) {
        auto child = el->get_child(static_cast<int>(i));
        if (!child) continue;
        const auto display = child->get_display();
        // Words and spaces hold nothing and are never laid out on their own
        // (asking a word its position walks up through its inline parents).
        if (display == litehtml::display_inline_text) continue;
        const auto position = child->get_element_position();
        const bool relaid = display == litehtml::display_table || display == litehtml::display_inline_table ||
                            display == litehtml::display_inline_block || child->get_float() != litehtml::float_none ||
                            position == litehtml::element_position_absolute ||
                            position == litehtml::element_position_fixed;
        const int childDepth = depth + (relaid ? 1 : 0);
        if (childDepth > maxDepth) {
          el->removeChild(child);
          leftOut = true;
          continue;
        }
        stack.emplace_back(child, childDepth);
      }
    }
    return leftOut;
  }

  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}

  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, layoutWidth, viewportHeight);
  }

  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override {
    if (plainElements) return makePlainElement(tag, attributes, doc);
    return makeStyledElement(tag, attributes, doc, lookups.get());
  }

  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = layoutWidth;
    media.height = media.device_height = viewportHeight;
    media.color = 8;
    media.resolution = 96;
  }

  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }

  // --- after layout

  void collectLinks() {
    links.clear();
    linkBoxes.clear();
    linksFound = true;
    if (!document || !document->root() || !laidOut) return;
    std::vector<litehtml::element::ptr> stack{document->root()};
    while (!stack.empty()) {
      auto el = stack.back();
      stack.pop_back();
      const char* tag = el->get_tagName();
      if (tag && !std::strcmp(tag, "input")) {
        if (auto submit = formSubmitOf(el)) {
          links.push_back(std::move(*submit));
          addBoxes(el, links.size() - 1);
        }
        continue;
      }
      const char* href = tag && !std::strcmp(tag, "a") ? el->get_attr("href") : nullptr;
      if (href) {
        std::string text;
        el->get_text(text);
        links.push_back({collapse(href), collapse(text), std::nullopt});
        addBoxes(el, links.size() - 1);
        continue;
      }
      for (std::size_t i = el->get_children_count(); i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
    }
  }

  // An image or submit input inside a form: a link that submits the form.
  static std::optional<Link> formSubmitOf(const litehtml::element::ptr& input) {
    std::string type = asciiLowercase(input->get_attr("type", ""));
    if (type != "image" && type != "submit") return std::nullopt;
    litehtml::element::ptr form = input->parent();
    while (form && !(form->get_tagName() && !std::strcmp(form->get_tagName(), "form"))) form = form->parent();
    if (!form) return std::nullopt;
    FormSubmission submission;
    submission.action = form->get_attr("action", "");
    submission.method = asciiLowercase(form->get_attr("method", "get")) == "post" ? "POST" : "GET";
    std::vector<litehtml::element::ptr> stack{form};
    while (!stack.empty()) {
      auto el = stack.back();
      stack.pop_back();
      const char* tag = el->get_tagName();
      if (tag && !std::strcmp(tag, "input")) {
        std::string kind = asciiLowercase(el->get_attr("type", "text"));
        const char* name = el->get_attr("name");
        if (name && *name && (kind == "hidden" || kind == "text"))
          submission.fields.emplace_back(name, el->get_attr("value", ""));
      }
      for (std::size_t i = el->get_children_count(); i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
    }
    std::string text = input->get_attr("alt", "");
    if (text.empty()) text = input->get_attr("value", "");
    if (text.empty()) text = input->get_attr("name", type == "submit" ? "Submit" : "");
    Link link{submission.action, collapse(text), std::move(submission)};
    return link;
  }

  // The boxes of a link's words and pictures, in page coordinates, in order.
  void addBoxes(const litehtml::element::ptr& anchor, std::size_t index) {
    std::vector<litehtml::element::ptr> stack{anchor};
    while (!stack.empty()) {
      auto el = stack.back();
      stack.pop_back();
      std::size_t n = el->get_children_count();
      if (n == 0 || el->is_replaced()) {
        if (!el->is_visible()) continue;
        litehtml::position p = el->get_placement();
        if (p.width > 0 && p.height > 0) linkBoxes.push_back({Rect(p.x, p.y, p.width, p.height), index});
        continue;
      }
      for (std::size_t i = n; i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
    }
  }
};

namespace {

// A width or height as the engine takes it: whole points, within reason.
int enginePoints(double length) {
  return std::isfinite(length) ? static_cast<int>(std::clamp(length, 0.0, 100000.0)) : 0;
}

// A page is one thread's at a time: its fonts measure with that thread's
// word tables, and its elements remember what styling asked of them.
void requireOwner(const HtmlPage::Impl& impl, const char* what) {
  if (!kMainThreadChecks || impl.owner == std::this_thread::get_id()) return;
  std::fprintf(stderr, "HtmlPage::%s used on a thread the page was not handed to\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

HtmlPage::HtmlPage(const std::string& html, const std::string& baseUrl,
                   const std::map<std::string, std::string>& styleSheets, Size viewport)
    : impl_(std::make_unique<Impl>()) {
  impl_->plainElements = plainElementsForTesting;
  impl_->base = baseUrl;
  impl_->layoutWidth = enginePoints(viewport.width);
  impl_->viewportHeight = enginePoints(viewport.height);
  impl_->sheets = styleSheets;
  BoundedHtml bounded = boundHtml(html);
  // The engine's parser takes UTF-8; broken bytes become replacement characters.
  makeValidUtf8(bounded.html);
  bool noted = false;
  for (bool changed = true;; changed = false) {
    if (bounded.cut && !noted) {
      bounded.html = withCutNote(bounded.html);
      noted = true;
      changed = true;
    }
    // Markup past the bounds would hold the parser for minutes: the page
    // says why it shows nothing instead (the words hold no markup). They
    // read what the parser will, the note included: set inside a quoted
    // value, its own quotes would make markup of what the value held.
    if (auto past = changed ? markupPastBounds(bounded.html, Markup::Html) : std::nullopt) {
      bounded = boundHtml("<p>This page is not shown: " + *past + ".</p>");
      noted = true;
    }
    impl_->depth = bounded.depth;
    litehtml::context& context = sharedPageContext(bounded.html);
    impl_->imported.clear();
    impl_->importedCount = 0;
    impl_->document = litehtml::document::createFromUTF8(bounded.html.c_str(), impl_.get(), &context);
    // What is left out only once styled: the page is read again with its note.
    if (impl_->document && impl_->leaveOutDeepRelayouts(HtmlLimits().maxRelayoutDepth)) bounded.cut = true;
    if (!bounded.cut || noted) break;
    impl_->document.reset();
  }
  impl_->cut = bounded.cut || impl_->cut;
  impl_->lookups->forget();
}

bool HtmlPage::plainElementsForTesting = false;

bool HtmlPage::wasCut() const { return impl_->cut; }

std::thread::id HtmlPage::builtOn() const { return impl_->builtOn; }
std::thread::id HtmlPage::laidOutOn() const { return impl_->laidOutOn; }

void HtmlPage::handOverToThisThread() {
  impl_->owner = std::this_thread::get_id();
  // The same fonts from this thread's tables: the builder's tables go on
  // with its next page, or go with the thread.
  for (auto& font : impl_->fonts)
    font = sharedPageFont(font->faceList, font->size, font->bold, font->oblique, font->decoration);
}

HtmlPage::~HtmlPage() {
  // The document calls back into the container while it goes.
  if (impl_) impl_->document.reset();
}

void HtmlPage::layout(double width, double viewportHeight) {
  requireOwner(*impl_, "layout");
  if (!impl_->document) return;
  int w = enginePoints(width);
  int h = enginePoints(viewportHeight);
  if (impl_->laidOut && w == impl_->layoutWidth && h == impl_->viewportHeight && !impl_->sizesChanged) return;
  impl_->layoutWidth = w;
  impl_->viewportHeight = h;
  impl_->sizesChanged = false;
  impl_->laidOut = true;
  impl_->laidOutOn = std::this_thread::get_id();
  impl_->document->media_changed();
  impl_->document->render(w);
  impl_->lookups->forget();
  width_ = w;
  height_ = std::clamp(static_cast<double>(impl_->document->height()), 0.0, kMaxPageHeight);
  impl_->linksFound = false;
}

void HtmlPage::paint(cairo_t* cr, const Rect& visible) {
  requireOwner(*impl_, "paint");
  impl_->textRuns = 0;
  if (!impl_->document || !impl_->laidOut || !cr) return;
  litehtml::position clip(static_cast<int>(std::floor(visible.x())), static_cast<int>(std::floor(visible.y())),
                          static_cast<int>(std::ceil(visible.width())) + 1,
                          static_cast<int>(std::ceil(visible.height())) + 1);
  cairo_save(cr);
  cairo_rectangle(cr, visible.x(), visible.y(), visible.width(), visible.height());
  cairo_clip(cr);
  impl_->painting = cr;
  impl_->clipDepth = 0;
  impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
  impl_->drawPendingRules();
  for (; impl_->clipDepth > 0; --impl_->clipDepth) cairo_restore(cr);
  impl_->painting = nullptr;
  cairo_restore(cr);
}

int HtmlPage::lastPaintTextRuns() const { return impl_->textRuns; }

std::optional<HtmlPage::Link> HtmlPage::linkAt(Point point) const {
  requireOwner(*impl_, "linkAt");
  if (!impl_->linksFound) impl_->collectLinks();
  // Later boxes lie over earlier ones where they overlap.
  for (auto it = impl_->linkBoxes.rbegin(); it != impl_->linkBoxes.rend(); ++it)
    if (it->box.contains(point)) return impl_->links[it->link];
  return std::nullopt;
}

std::optional<Rect> HtmlPage::linkRect(const std::string& textOrHref) const {
  requireOwner(*impl_, "linkRect");
  if (!impl_->linksFound) impl_->collectLinks();
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& box : impl_->linkBoxes) {
      const Link& link = impl_->links[box.link];
      if ((pass == 0 ? link.text : link.href) == textOrHref) return box.box;
    }
  }
  return std::nullopt;
}

std::string HtmlPage::baseUrl() const { return impl_->base; }

std::vector<std::string> HtmlPage::takeImageRequests() {
  requireOwner(*impl_, "takeImageRequests");
  std::vector<std::string> out;
  out.swap(impl_->imageRequests);
  return out;
}

std::size_t HtmlPage::pictureBytes() const {
  std::size_t bytes = 0;
  for (const auto& [url, image] : impl_->images)
    if (image) bytes += std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4;
  return bytes;
}

void HtmlPage::setImage(const std::string& url, std::shared_ptr<Image> image) {
  requireOwner(*impl_, "setImage");
  if (!impl_->requestedImages.count(url)) return;
  impl_->images[url] = std::move(image);
  impl_->sizesChanged = true;
}

const std::set<std::string>& HtmlPage::styleSheetRequests() const { return impl_->sheetRequests; }

}  // namespace platform
