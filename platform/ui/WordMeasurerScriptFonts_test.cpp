// Text measured from its words with a Thai, a Devanagari, a CJK and an emoji
// font present (Loma, Lohit Devanagari, Droid Sans Fallback, Noto Color
// Emoji), as a device may have them: the fonts scripts/setup unpacks, which
// this suite's CTest test adds to the font folder fontconfig reads. Run in
// any other process, without them, the suite is skipped.
#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

// The family Pango draws text's first character with in the system font.
std::string familyDrawing(const std::string& text) {
  PangoLayout* layout = pango_layout_new(pangoTextContext());
  PangoFontDescription* description = newPangoDescription(TextLayout::familyFor(Font::systemFont(14)), false, false, 14);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, text.data(), int(text.size()));
  std::string family;
  if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0); line && line->runs) {
    const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
    PangoFontDescription* drawn = pango_font_describe(run->item->analysis.font);
    family = pango_font_description_get_family(drawn);
    pango_font_description_free(drawn);
  }
  pango_font_description_free(description);
  g_object_unref(layout);
  return family;
}

class WordMeasurerScriptFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool present = familyDrawing("東") == "Droid Sans Fallback" && familyDrawing("😀") == "Noto Color Emoji" &&
                         familyDrawing("ภาษา") == "Loma" && familyDrawing("नमस्ते") == "Lohit Devanagari";
    if (present) return;
    if (const char* folder = std::getenv("ZV_SCRIPT_FONTS"))
      FAIL() << "the Thai, Devanagari, CJK and emoji fonts are not in " << folder << ": run scripts/setup";
    GTEST_SKIP() << "runs with the script fonts, in its own CTest test";
  }

  unsigned seed_ = 1;
  unsigned next() { return seed_ = seed_ * 1103515245u + 12345u, (seed_ >> 8); }
  static void put(std::string& out, gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  }
  // Whether the title's size was found from its words (false: left to
  // Pango), checked against the size Pango lays it out in.
  static bool wrapsAsPangoLaysItOut(const std::string& title, const Font& font, double width, int maxLines) {
    SCOPED_TRACE(title + " | " + font.name + " | " + std::to_string(width) + " | " + std::to_string(maxLines));
    const Size pango = TextLayout(title, font, width, LineBreakMode::WordWrap, maxLines).size();
    const std::optional<Size> fromWords = measureWrappedWords(title, font, width, maxLines);
    if (!fromWords) return false;
    EXPECT_EQ(fromWords->width, pango.width);
    EXPECT_EQ(fromWords->height, pango.height);
    return true;
  }
  const Font fonts_[4] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16),
                          Font::named("Courier", 12)};
};

// Ideographs and kana run together, with the commas and full stops between
// them, at widths to a hundredth of a point: the fallback font's glyphs are
// taller than the app's, and a line holding one is as tall as Pango makes it.
TEST_F(WordMeasurerScriptFonts, RandomCjkTitlesWrapAsPangoLaysThemOut) {
  seed_ = 29;
  for (int n = 0; n < 500; ++n) {
    std::string title;
    for (unsigned length = 2 + next() % 40; length; --length) {
      const unsigned kind = next() % 20;
      put(title, kind < 14   ? 0x4E00 + next() % (0x9FA6 - 0x4E00)
                 : kind < 17 ? 0x3041 + next() % (0x3094 - 0x3041)
                             : 0x30A1 + next() % (0x30F4 - 0x30A1));
      if (next() % 12 == 0) title += next() % 2 ? "、" : "。";
    }
    wrapsAsPangoLaysItOut(title, fonts_[next() % std::size(fonts_)], 20 + double(next() % 40000) / 100,
                          int(next() % 4));
  }
}

}  // namespace
}  // namespace platform
