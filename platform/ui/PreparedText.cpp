#include "platform/ui/PreparedText.h"

#include <dlfcn.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <utility>

#include "platform/foundation/OperationQueue.h"
#include "platform/ui/FontConfiguration.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ThaiWordBreaks.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace textmeasure {

std::mutex& preparedAsciiLock() {
  static std::mutex lock;
  return lock;
}

std::vector<PreparedAscii>& preparedAscii() {
  static std::vector<PreparedAscii> all;
  return all;
}

std::vector<PreparedEmoji>& preparedEmoji() {
  static std::vector<PreparedEmoji> all;
  return all;
}

std::vector<PreparedEmoji>& preparedFallbackLetters() {
  static std::vector<PreparedEmoji> all;
  return all;
}

}  // namespace textmeasure

namespace {

// Unhinted metrics and unrounded glyph positions, at 72 dots an inch.
PangoContext* newTextContext(PangoFontMap* fonts) {
  PangoContext* context = pango_font_map_create_context(fonts);
  pango_cairo_context_set_resolution(context, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  return context;
}

// The font map prepared off the main thread, for the thread that asked for
// it; Pango's font maps are not for two threads at once, so it is handed
// over only once its preparation has ended, and only to that thread.
struct PreparedFonts {
  std::mutex lock;
  std::thread::id forThread;
  std::shared_future<void> done;
  PangoFontMap* fonts = nullptr;  // one reference, until taken
};

PreparedFonts& preparedFonts() {
  static PreparedFonts prepared;
  return prepared;
}

// Whether this thread has made its text context (and so will never take
// prepared fonts).
thread_local bool textContextMade = false;

// The thread the fonts are for waits for the end of their preparation
// rather than shaping with fonts of its own beside it: the text libraries'
// shared caches (font files, faces, glyph extents) then never serve two
// threads at once, and the wait costs no more than making its own fonts.
PangoFontMap* takePreparedFonts() {
  PreparedFonts& prepared = preparedFonts();
  std::shared_future<void> done;
  {
    std::lock_guard<std::mutex> hold(prepared.lock);
    // The fonts are made on the preparation's thread: until it ends they
    // may not be there yet.
    if (!prepared.done.valid() || prepared.forThread != std::this_thread::get_id()) return nullptr;
    done = prepared.done;
  }
  done.wait();
  std::lock_guard<std::mutex> hold(prepared.lock);
  return std::exchange(prepared.fonts, nullptr);
}

}  // namespace

PangoContext* pangoTextContext() {
  struct Holder {
    PangoContext* context = nullptr;
    Holder() {
      textContextMade = true;
      if (PangoFontMap* prepared = takePreparedFonts()) {
        context = newTextContext(prepared);
        g_object_unref(prepared);  // the context holds it now
      } else {
        useAppFontConfiguration();
        context = newTextContext(pango_cairo_font_map_get_default());
      }
    }
    ~Holder() { g_object_unref(context); }
  };
  thread_local Holder holder;
  return holder.context;
}

PangoFontDescription* newPangoDescription(const std::string& family, bool bold, bool italic, double size) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, italic ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

std::shared_future<void> prepareTextOffTheMainThread(StartScreens screens) {
  PreparedFonts& prepared = preparedFonts();
  std::lock_guard<std::mutex> hold(prepared.lock);
  if (prepared.done.valid()) return prepared.done;
  // A thread that already shapes with fonts of its own would never take
  // them, and preparing them would only shape beside it.
  if (textContextMade) {
    std::promise<void> none;
    none.set_value();
    return prepared.done = none.get_future().share();
  }
  prepared.forThread = std::this_thread::get_id();
  // The text libraries free their shared tables at exit in handlers they
  // register on first use; a process that ends while the preparation runs
  // must not free them under it. Their tables are made here first, so that
  // the wait registered after them runs before their clean-up.
  hb_language_get_default();
  hb_unicode_funcs_get_default();
  hb_shape_list_shapers();
  std::atexit([] {
    PreparedFonts& ending = preparedFonts();
    std::shared_future<void> done;
    {
      std::lock_guard<std::mutex> hold(ending.lock);
      done = ending.done;
    }
    if (done.valid()) done.wait();
  });
  prepared.done = std::async(std::launch::async, [screens] {
    // Fontconfig's configuration is read here, not on the thread that asked:
    // the font map, once made, reads the current one at once.
    useAppFontConfiguration();
    PangoFontMap* fonts = pango_cairo_font_map_new();
    {
      PreparedFonts& handed = preparedFonts();
      std::lock_guard<std::mutex> hold(handed.lock);
      handed.fonts = fonts;
    }
    // The faces a start lays out, each once: fontconfig's lists and the
    // font files read and parsed. Another size costs the thread that first
    // uses it about half a millisecond, another face file more, so only
    // what the start's screens will use: a face prepared for a screen that
    // does not show is CPU the process spent for nothing (the lists' faces
    // and pages' faces were a tenth of a start's CPU on a home screen).
    struct Face {
      const char* family;
      bool bold;
      double size;
      bool page;  // with the metrics a page asks of each of its fonts
    };
    // Every start: the default size (16), whose face file the others share,
    // a navigation bar's title (most tab screens sit in one) and an alert's
    // (a first launch's prompt shows one).
    static constexpr Face kEveryStart[] = {
        {"DejaVu Sans", false, 16, false}, {"DejaVu Sans", true, 20, false}, {"DejaVu Sans", true, 18, false}};
    // A page's default size in Sans, regular and bold, and Serif (the demo's
    // pages).
    static constexpr Face kPage[] = {
        {"DejaVu Sans", false, 16, true}, {"DejaVu Sans", true, 16, true}, {"DejaVu Serif", false, 16, true}};
    // A list's cells (17); its titles' size (14) comes with their letters below.
    static constexpr Face kList[] = {{"DejaVu Sans", false, 17, false}};
    PangoContext* context = newTextContext(fonts);
    PangoLayout* layout = pango_layout_new(context);
    auto prepare = [&](const Face& face) {
      PangoFontDescription* description = newPangoDescription(face.family, face.bold, false, face.size);
      pango_layout_set_font_description(layout, description);
      pango_layout_set_text(layout, "Harbour 0123, caf\u00e9", -1);
      PangoRectangle ink;
      pango_layout_get_extents(layout, &ink, nullptr);
      if (face.page) pango_font_metrics_unref(pango_context_get_metrics(context, description, nullptr));
      pango_font_description_free(description);
    };
    for (const Face& face : kEveryStart) prepare(face);
    if (screens.page)
      for (const Face& face : kPage) prepare(face);
    if (!screens.alert.empty()) {
      // Each of the alert's faces with the letters of the texts it shows:
      // its first words measured on the main thread were most of the
      // alert's layout, in the middle of a start's tab bar.
      std::string buttons;
      for (std::size_t i = 2; i < screens.alert.size(); ++i) buttons += screens.alert[i];
      // An alert's title, its message and its buttons' titles, in AlertView's
      // and Button's faces.
      const std::pair<Font, std::string> faces[] = {{Font::boldSystemFont(18), screens.alert[0]},
                                                    {Font::systemFont(16), screens.alert.size() > 1 ? screens.alert[1] : ""},
                                                    {Font::boldSystemFont(15), buttons}};
      for (const auto& [font, letters] : faces) {
        if (letters.empty()) continue;
        const std::string family = TextLayout::familyFor(font);
        const double size = TextLayout::usablePointSize(font.pointSize);
        WordWidths widths(context, family, font.bold, font.italic, size);
        widths.prepareAsciiForOtherThreads(family, font.bold, font.italic, size, letters);
      }
    }
    if (screens.list) {
      for (const Face& face : kList) prepare(face);
      // A character no installed font has (ideographs, most emoji here) is
      // drawn as a box of its code: the first one a font draws makes Pango
      // try every fallback font and load the small monospace face the box's
      // digits come from, about 2 ms of the main thread under a list's first
      // title in another script; later boxes, of any script, then cost tens
      // of microseconds. Laid out once here, in the lists' size, with an
      // unassigned character no font can have. An emoji beside it: the first
      // one makes Pango look up the fonts for emoji (an emoji font where there
      // is one, the fallbacks where not), as much again.
      PangoFontDescription* description = newPangoDescription("DejaVu Sans", false, false, 14);
      pango_layout_set_font_description(layout, description);
      pango_layout_set_text(layout, "\u0378 \U0001F600", -1);
      PangoRectangle ink;
      pango_layout_get_extents(layout, &ink, nullptr);
      pango_font_description_free(description);
      // Which characters no font has, read from every font's set once.
      textmeasure::noInstalledFontHas(0x378);
      // A list's titles' font: every ASCII letter and pair of it measured here
      // is one the main thread's first list does not measure.
      const Font titles = Font::systemFont(14);
      const std::string family = TextLayout::familyFor(titles);
      const double size = TextLayout::usablePointSize(titles.pointSize);
      WordWidths widths(context, family, titles.bold, titles.italic, size);
      widths.prepareAsciiForOtherThreads(family, titles.bold, titles.italic, size);
      widths.prepareDevanagariForOtherThreads();
      widths.prepareThaiForOtherThreads();
      widths.prepareFallbackLettersForOtherThreads(family, titles.bold, titles.italic, size);
      widths.prepareEmojiForOtherThreads(family, titles.bold, titles.italic, size);
    }
    g_object_unref(layout);
    g_object_unref(context);
  }).share();
  return prepared.done;
}

void prepareTextFor(std::string_view bytes) {
  static std::atomic<bool> started{false};
  if (started.load(std::memory_order_relaxed)) return;
  // Thai's block is U+0E00 to U+0E7F: E0 B8 or E0 B9 in UTF-8, \u0e.. in
  // JSON. Looked for in the first titles only: a list in Thai shows it from
  // its start, and other lists' opens should not pay for reading it all.
  const unsigned char* const b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = std::min<std::size_t>(bytes.size(), 16384);
  bool thai = false;
  for (std::size_t i = 0; i + 3 < n && !thai; ++i)
    thai = (b[i] == 0xE0 && (b[i + 1] & 0xFE) == 0xB8) ||
           (b[i] == '\\' && b[i + 1] == 'u' && b[i + 2] == '0' && (b[i + 3] | 0x20) == 'e');
  if (!thai || started.exchange(true)) return;
  // Pango's tailoring of a Thai word loads the dictionary its layouts and
  // the lists' breaks share. A process that ends meanwhile waits for it,
  // so the libraries' clean-up at exit does not run under it.
  static std::promise<void> loaded;
  static const std::shared_future<void> done = loaded.get_future().share();
  std::atexit([] { done.wait(); });
  // The lists' reading of it, for their line breaks, beside Pango's, for
  // the layouts that draw the rows and measure a box: each on a worker of
  // its own, so that neither waits for the other, and the main thread
  // never builds Pango's itself (25 ms on a loaded machine) because its
  // worker was still reading the other.
  runOnWorkerThread([] { textmeasure::loadThaiDictionary(); });
  runOnWorkerThread([] {
    PangoAnalysis analysis{};
    analysis.script = PANGO_SCRIPT_THAI;
    analysis.language = pango_language_from_string("th");
    const char word[] = "\u0E20\u0E32\u0E29\u0E32";
    PangoLogAttr attrs[5] = {};
    pango_tailor_break(word, int(sizeof word - 1), &analysis, -1, attrs, 5);
    loaded.set_value();
  });
}

}  // namespace platform

// Pango's font map starts a thread of its own for fontconfig's set-up and
// two for every font it has not looked up before (its best match and its
// fallbacks), and lets each end unjoined: a start of the app made some
// forty, and on a virtual machine a thread's start and end cost half a
// millisecond of CPU, more than the look-up itself. Those run on the
// process's pooled workers instead; every other caller of glib's threads
// gets a thread of its own, as before. Pango drops the handle at once, so
// it is handed one that stays valid.
extern "C" GThread* g_thread_new(const gchar* name, GThreadFunc func, gpointer data) {
  using Start = GThread* (*)(const gchar*, GThreadFunc, gpointer);
  static const Start own = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "g_thread_new"));
  constexpr char kPango[] = "[pango] ";
  if (own && (!name || !func || std::strncmp(name, kPango, sizeof kPango - 1) != 0)) return own(name, func, data);
  static GThread* const handle = g_thread_ref(g_thread_self());
  platform::runOnWorkerThread([func, data] { func(data); });
  return g_thread_ref(handle);
}
