#include "platform/ui/FontConfiguration.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

// The app's configuration beside the one fontconfig loads from the system's
// files, each with its font list.
struct BothConfigurations : ::testing::Test {
  static void SetUpTestSuite() {
    system = FcInitLoadConfigAndFonts();
    app = newAppFontConfiguration();
  }
  static void TearDownTestSuite() {
    if (system) FcConfigDestroy(system);
    if (app) FcConfigDestroy(app);
    system = app = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(system, nullptr);
    ASSERT_NE(app, nullptr);
  }
  static FcConfig* system;
  static FcConfig* app;
};
FcConfig* BothConfigurations::system = nullptr;
FcConfig* BothConfigurations::app = nullptr;

std::string unparsed(FcPattern* pattern) {
  FcChar8* text = FcNameUnparse(pattern);
  std::string s = text ? reinterpret_cast<const char*>(text) : "(none)";
  FcStrFree(text);
  return s;
}

std::vector<std::string> strings(FcStrList* list) {
  std::vector<std::string> all;
  while (FcChar8* s = FcStrListNext(list)) all.emplace_back(reinterpret_cast<const char*>(s));
  FcStrListDone(list);
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<std::string> fontFiles(FcConfig* config) {
  std::vector<std::string> files;
  for (FcSetName which : {FcSetSystem, FcSetApplication}) {
    const FcFontSet* set = FcConfigGetFonts(config, which);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      files.push_back(std::string(file ? reinterpret_cast<const char*>(file) : "?") + "#" + std::to_string(index));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(BothConfigurations, SeeTheSameFontsInTheSameFolders) {
  EXPECT_EQ(strings(FcConfigGetFontDirs(app)), strings(FcConfigGetFontDirs(system)));
  EXPECT_EQ(strings(FcConfigGetCacheDirs(app)), strings(FcConfigGetCacheDirs(system)));
  const auto fonts = fontFiles(app);
  EXPECT_FALSE(fonts.empty());
  EXPECT_EQ(fonts, fontFiles(system));
}

// What fontconfig makes of a request, as a text per step: the request
// after the configuration's rules, the best match, and the whole fallback
// list as fonts ready to draw (hinting, antialiasing, the LCD filter,
// synthetic bold and slant included).
std::vector<std::string> resolve(FcConfig* config, const std::string& request) {
  std::vector<std::string> steps;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  steps.push_back("request " + unparsed(pattern));
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  steps.push_back("match " + (match ? unparsed(match) : std::string("(none)")));
  if (match) FcPatternDestroy(match);
  FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  for (int i = 0; sorted && i < sorted->nfont; ++i) {
    FcPattern* ready = FcFontRenderPrepare(config, pattern, sorted->fonts[i]);
    steps.push_back("fallback " + std::to_string(i) + " " + unparsed(ready));
    FcPatternDestroy(ready);
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return steps;
}

// The first step that differs, not the whole lists (each font's character
// set and languages make a step a few kilobytes).
void expectSameSteps(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
  ASSERT_FALSE(expected.empty());
  for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
    if (got[i] != expected[i]) {
      EXPECT_EQ(got[i], expected[i]) << "step " << i;
      return;
    }
  EXPECT_EQ(got.size(), expected.size());
}

TEST_F(BothConfigurations, ResolveEveryRequestOfTheAppsAlike) {
  // The families the app names, the generic ones, Pango's emoji; both
  // weights and slants; sizes either side of the small-size hinting rule
  // and the large-size rules; the languages a list's titles come in.
  // (A name's hyphen is escaped: unescaped it would start the size.)
  const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "sans\\-serif",
                                  "serif",       "monospace",    "emoji"};
  const char* const styles[] = {"", ":weight=200", ":slant=110", ":weight=200:slant=110"};
  const char* const sizes[] = {":pixelsize=6:size=6", ":pixelsize=17:size=17", ":pixelsize=48:size=48"};
  const char* const languages[] = {"", ":lang=en", ":lang=ru", ":lang=ja", ":lang=ar", ":lang=und-zsye"};
  int compared = 0;
  for (const char* family : families)
    for (const char* style : styles)
      for (const char* size : sizes)
        for (const char* language : languages) {
          const std::string request = std::string(family) + style + size + language;
          SCOPED_TRACE(request);
          expectSameSteps(resolve(app, request), resolve(system, request));
          ++compared;
        }
  EXPECT_EQ(compared, 7 * 4 * 3 * 6);
}

// A font map of the configuration's with a context set up as the app's
// text context is.
struct AppLikeText {
  explicit AppLikeText(FcConfig* config) {
    fonts = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts), config);
    PangoContext* apps = pangoTextContext();
    context = pango_font_map_create_context(fonts);
    pango_cairo_context_set_resolution(context, pango_cairo_context_get_resolution(apps));
    pango_cairo_context_set_font_options(context, pango_cairo_context_get_font_options(apps));
    pango_context_set_round_glyph_positions(context, pango_context_get_round_glyph_positions(apps));
    pango_context_set_language(context, pango_context_get_language(apps));
  }
  ~AppLikeText() {
    g_object_unref(context);
    g_object_unref(fonts);
  }
  // The fonts each run of the text is set in, as drawn.
  std::vector<std::string> runFonts(const char* text, PangoFontDescription* description) {
    std::vector<std::string> fontsOfRuns;
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text, -1);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter))
        fontsOfRuns.push_back(unparsed(pango_fc_font_get_pattern(PANGO_FC_FONT(run->item->analysis.font))));
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    return fontsOfRuns;
  }
  PangoFontMap* fonts = nullptr;
  PangoContext* context = nullptr;
};

TEST_F(BothConfigurations, SetTheAppsTextInTheSameFonts) {
  AppLikeText systems(system), apps(app);
  const char* const texts[] = {"Harbour caf\u00e9 \u2013 \u201cfly-by-night\u201d",
                               "\u041f\u0440\u0438\u0432\u0435\u0442 \u03b3\u03b5\u03b9\u03ac",
                               "\u6771\u4eac\u30bf\u30ef\u30fc \ud55c\uad6d",
                               "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627",
                               "Party \U0001F389 \u2764\ufe0f \u2153 \u2211 \u2318"};
  for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"})
    for (bool bold : {false, true})
      for (bool italic : {false, true})
        for (double size : {6.0, 17.0}) {
          PangoFontDescription* description = newPangoDescription(family, bold, italic, size);
          for (const char* text : texts) {
            SCOPED_TRACE(std::string(family) + (bold ? " bold" : "") + (italic ? " italic" : "") + " " +
                         std::to_string(size) + " | " + text);
            expectSameSteps(apps.runFonts(text, description), systems.runFonts(text, description));
          }
          pango_font_description_free(description);
        }
}

TEST(AppFontConfiguration, IsTheOneTheAppsTextUses) {
  pangoTextContext();
  // The system's start lists the files it read, its fonts.conf first.
  const auto read = strings(FcConfigGetConfigFiles(FcConfigGetCurrent()));
  EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const std::string& file) { return file.ends_with("/fonts.conf"); }), 0);
}

}  // namespace
}  // namespace platform
