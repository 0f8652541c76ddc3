// What the runs of a block whose units WordWidths shapes directly
// (Devanagari's syllables, Thai's cells) share: the font Pango takes for the
// block, shaped on its own hb_font_t, and what is known of its glyphs.
#pragma once
#include <glib-object.h>
#include <hb.h>
#include <pango/pango.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct BlockRun {
  explicit BlockRun(hb_script_t script) : script(script) {}
  BlockRun(const BlockRun&) = delete;
  BlockRun& operator=(const BlockRun&) = delete;
  ~BlockRun() {
    if (buffer) hb_buffer_destroy(buffer);
    if (attaching) hb_set_destroy(attaching);
    if (font) g_object_unref(font);
  }

  PangoFont* font = nullptr;
  hb_font_t* shapingFont = nullptr;  // the font's own, alive while it is
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_feature_t> features;
  hb_script_t script;
  hb_language_t language = nullptr;
  int space = 0;  // the font's space, as the run shapes it
  hb_set_t* attaching = nullptr;  // the glyphs of the lookups that attach marks
  // By glyph, where its ink ends from its origin, as the font gives it.
  static constexpr int kUnknownInk = INT_MIN, kNoInk = INT_MIN + 1;
  std::vector<int> inkOfGlyph;
  std::size_t used = 0;
  std::size_t shaped = 0;
};

// Shapes text as Pango shapes the block's run: the glyphs stay in the run's
// buffer.
unsigned shapeInRun(BlockRun& run, std::string_view text);

// Glyphs as shaped in the run: their advances, where their ink ends from
// their start (0 with none), and whether a mark that a lookup attaches to
// the glyph before leads them, which may reach into the unit before.
struct ShapedGlyphs {
  int width = 0;
  int inkRight = 0;
  bool ledByAttachingMark = false;
};
// False where a glyph is the font's .notdef or moves vertically. Each
// glyph's ink is asked of the font once: a new unit is mostly glyphs met
// before.
bool measureShapedGlyphs(BlockRun& run, const hb_glyph_info_t* infos, const hb_glyph_position_t* positions,
                         unsigned count, ShapedGlyphs& measured);

// The face and language Pango's layout takes for letter alone, as a
// prepared run is matched by; false where no font has it.
bool faceOfLetter(PangoLayout* layout, const char* letter, hb_face_t*& face, hb_language_t& language);

// A block's run as the launch found it off the main thread (only data and
// the face, which the font map handed to the main thread keeps): the main
// thread's first word of the block in a fresh process read the font's
// tables and laid out the block. Entry is the run's table by character
// from the block's first, Unit what it keeps of a unit shaped.
template <typename Entry, typename Unit>
struct PreparedRun {
  hb_face_t* face = nullptr;  // only compared
  std::string description;
  hb_language_t language = nullptr;
  bool usable = false;  // false: the font's block is Pango's
  hb_set_t* attaching = nullptr;
  Entry ofCharacter[128] = {};
  int space = 0;
  std::vector<int> inkOfGlyph;
  std::vector<Unit> units;  // those shaped
  std::size_t used = 0;     // of units, where they are kept as the run's own table
  PreparedRun() = default;
  PreparedRun(const PreparedRun&) = delete;
  PreparedRun& operator=(const PreparedRun&) = delete;
  ~PreparedRun() {
    if (attaching) hb_set_destroy(attaching);
  }

  // What any block's run keeps alike (its units are the caller's).
  void takeFrom(const BlockRun& run, const Entry (&table)[128]) {
    attaching = hb_set_copy(run.attaching);
    std::copy(std::begin(table), std::end(table), std::begin(ofCharacter));
    space = run.space;
    inkOfGlyph = run.inkOfGlyph;
  }
  void giveTo(BlockRun& run, Entry (&table)[128]) const {
    run.attaching = hb_set_copy(attaching);
    std::copy(std::begin(ofCharacter), std::end(ofCharacter), std::begin(table));
    run.space = space;
    run.inkOfGlyph = inkOfGlyph;
  }

  // Hands a run over to the main thread's.
  static void publish(std::unique_ptr<PreparedRun> prepared) {
    std::lock_guard<std::mutex> hold(lock());
    runs().push_back(std::move(prepared));
  }
  // Calls take with the run prepared for face, description and language,
  // the lock held; false where none was.
  template <typename Take>
  static bool find(hb_face_t* face, const std::string& description, hb_language_t language, Take&& take) {
    std::lock_guard<std::mutex> hold(lock());
    for (const std::unique_ptr<PreparedRun>& prepared : runs()) {
      if (prepared->face != face || prepared->description != description || prepared->language != language)
        continue;
      take(*prepared);
      return true;
    }
    return false;
  }

 private:
  static std::mutex& lock() {
    static std::mutex held;
    return held;
  }
  static std::vector<std::unique_ptr<PreparedRun>>& runs() {
    static std::vector<std::unique_ptr<PreparedRun>> all;
    return all;
  }
};

}  // namespace platform
