#include "platform/ui/WordMeasurer.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/OperationQueue.h"
#include "platform/ui/BlockRun.h"
#include "platform/ui/CharacterPages.h"
#include "platform/ui/DevanagariRun.h"
#include "platform/ui/FontConfiguration.h"
#include "platform/ui/LineBreakClasses.h"
#include "platform/ui/PreparedText.h"
#include "platform/ui/ScriptRun.h"
#include "platform/ui/ThaiRun.h"
#include "platform/ui/TextClusters.h"
#include "platform/ui/TextLayout.h"

namespace platform {

using textmeasure::appendLineBreaks;
using textmeasure::breaksOnlyAfterSpaces;
using textmeasure::breaksOnlyAfterSpacesIn;
using textmeasure::CharInfo;
using textmeasure::charInfo;
using textmeasure::clusterEnd;
using textmeasure::decodeUtf8;
using textmeasure::decodeWhole;
using textmeasure::extendsCluster;
using textmeasure::findLineBreaksByWords;
using textmeasure::firstCharOf;
using textmeasure::kAsciiSeen;
using textmeasure::kBoxScript;
using textmeasure::kCyrillicLetters;
using textmeasure::kDictionary;
using textmeasure::kGreekLetters;
using textmeasure::kLatinLetters;
using textmeasure::kLeftToRightLetter;
using textmeasure::kRightToLeft;
using textmeasure::kSeenUnwrapped;
using textmeasure::kWraps;
using textmeasure::lastCharOf;
using textmeasure::lastCharStart;
using textmeasure::lastClusterStart;
using textmeasure::latinLetter;
using textmeasure::mayStartApartCluster;
using textmeasure::plainBox;
using textmeasure::PreparedAscii;
using textmeasure::preparedAscii;
using textmeasure::preparedAsciiLock;
using textmeasure::PreparedEmoji;
using textmeasure::preparedEmoji;
using textmeasure::regionalIndicator;
using textmeasure::seenOf;
using textmeasure::shapesWordByWord;
using textmeasure::standsAloneAsBox;
using textmeasure::sumsAsLetters;

struct WordWidths::Shaping {
  hb_font_t* font = nullptr;  // the analysis font's own, alive while it is
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_feature_t> features;
  hb_script_t script = HB_SCRIPT_COMMON;
  hb_language_t language = nullptr;
};

struct WordWidths::PreparedLatin {
  std::unique_ptr<Letter[]> pages[2];  // U+0000 to U+01FF
  std::vector<std::unique_ptr<LatinRow>> rows;
  std::unordered_map<std::uint64_t, int> otherPairs;  // the sweeps' pairs no row keeps
};

WordWidths::WordWidths(const std::string& family, bool bold, bool italic, double size)
    : WordWidths(pangoTextContext(), family, bold, italic, size, SpaceLater{}) {
  const void* fonts = pango_context_get_font_map(pango_layout_get_context(layout_));
  std::lock_guard<std::mutex> hold(preparedAsciiLock());
  for (PreparedAscii& prepared : preparedAscii()) {
    if (prepared.fonts != fonts || prepared.family != family || prepared.bold != bold || prepared.italic != italic || prepared.size != size)
      continue;
    const bool pairs = !prepared.pairs.empty();
    for (int i = 0; i < 95; ++i) {
      if (!prepared.single[std::size_t(i)]) continue;
      Letter& letter = asciiLetters_[i];
      letter.known = letter.single = letter.standsAlone = true;
      letter.box = false;
      letter.advance = prepared.advancesAndInk[std::size_t(i)][0];
      letter.inkRight = prepared.advancesAndInk[std::size_t(i)][1];
      swept_[i] = pairs && prepared.swept[std::size_t(i)] != 0;
    }
    // Taken, not copied: the pages the preparation wrote are already the
    // process's, where a copy was 18 KB of fresh memory to fault in. Only
    // the thread the fonts were handed to makes tables on them, and its
    // first of the font keeps it; a later one measures its own pairs.
    asciiPairs_ = std::move(prepared.pairs);
    prepared.pairs.clear();
    joins_ = std::move(prepared.joins);
    joinsSwept_ = std::move(prepared.joinsSwept);
    prepared.joins.clear();
    prepared.joinsSwept.clear();
    for (auto& [group, extent] : prepared.joinedGroups) words_.emplace(std::move(group), LaidOut{{extent[0], extent[1]}});
    prepared.joinedGroups.clear();
    // The accented letters' pages and rows, taken as the pairs are.
    if (auto* latin = static_cast<PreparedLatin*>(prepared.latin.get())) {
      letterPages_.resize(kPagedLetters >> 8);
      for (std::size_t page = 0; page < 2; ++page) letterPages_[page] = std::move(latin->pages[page]);
      latinRows_ = std::move(latin->rows);
      otherPairs_ = std::move(latin->otherPairs);
    }
    prepared.latin.reset();
    break;
  }
  for (PreparedEmoji& prepared : preparedEmoji()) {
    if (prepared.fonts != fonts || prepared.family != family || prepared.bold != bold || prepared.italic != italic || prepared.size != size)
      continue;
    // Taken, not copied, as the pairs above.
    takePreparedEmoji(prepared.tables);
    prepared.tables.reset();
    break;
  }
  for (const PreparedEmoji& prepared : textmeasure::preparedFallbackLetters()) {
    if (prepared.fonts != fonts || prepared.family != family || prepared.bold != bold || prepared.italic != italic || prepared.size != size)
      continue;
    // Shared, not taken: nothing changes them.
    takePreparedFallbackLetters(prepared.tables);
    break;
  }
  // After the prepared letters: the space is one of them.
  space_ = of(" ").width;
}

WordWidths::WordWidths(PangoContext* context, const std::string& family, bool bold, bool italic, double size)
    : WordWidths(context, family, bold, italic, size, SpaceLater{}) {
  space_ = of(" ").width;
}

WordWidths::WordWidths(PangoContext* context, const std::string& family, bool bold, bool italic, double size,
                       SpaceLater)
    : description_(newPangoDescription(family, bold, italic, size)) {
  // One layout per font, given each word in turn: a layout of its own per
  // word would set up the font and its fallbacks again every time.
  layout_ = pango_layout_new(context);
  pango_layout_set_font_description(layout_, description_);
}

void WordWidths::prepareAsciiForOtherThreads(const std::string& family, bool bold, bool italic, double size,
                                             std::string_view letters) {
  if (asciiPairs_.empty()) asciiPairs_.assign(95 * 95, kUnknownAsciiPair);
  // The letters most words are made of: their pairs are a sweep's cost
  // squared, and a rarer letter is measured, with its pairs, where met.
  auto common = [letters](unsigned c) {
    if (!letters.empty()) return letters.find(char(c)) != std::string_view::npos;
    return g_ascii_isalnum(char(c)) || std::strchr(" .,'-!?:%&", int(c)) != nullptr;
  };
  for (unsigned c = 0x20; c < 0x7F; ++c)
    if (common(c)) letter(c);
  for (unsigned c = 0x20; c < 0x7F; ++c)
    if (common(c) && !swept_[c - 0x20]) sweepPairsOf(c);
  // The groups those letters join into (fi, ff, ffi): each one's layout and
  // its pairs with the lowercase letters, which a first list's words with
  // one measured on its main thread, a layout and a sweep a group.
  auto joined = [this](unsigned a, unsigned b) { return pairKerning(a, b) == kShapedTogether; };
  std::vector<std::string> groups;
  for (unsigned a = 0x21; a < 0x7F; ++a)
    for (unsigned b = 0x21; b < 0x7F; ++b) {
      if (!common(a) || !common(b) || !joined(a, b)) continue;
      groups.push_back({char(a), char(b)});
      for (unsigned c = 0x21; c < 0x7F; ++c)
        if (common(c) && joined(b, c)) groups.push_back({char(a), char(b), char(c)});
    }
  std::vector<std::pair<std::string, std::array<int, 2>>> joinedGroups;
  for (const std::string& group : groups) {
    const Extent extent = fromLayout(group);
    joinedGroups.push_back({group, {extent.width, extent.inkRight}});
    if (joinsSwept_.insert(group).second) sweepJoinsOf(group);
  }
  // The accented letters of Western and Central European words (Latin-1's
  // and Latin Extended-A's) and their pairs with the lowercase letters, a
  // shaping a letter: a first list of accented words measured each one it
  // met, and swept its pairs, on its main thread.
  for (std::uint32_t c = 0xC0; c < 0x180 && letters.empty(); ++c) {
    if (!latinLetter(c)) continue;
    const Letter& shape = letter(c);
    if (shape.single && !shape.swept) sweepLatinPairsOf(c);
  }
  // Handed over whole: this table measures them again if it needs them.
  auto latin = std::make_shared<PreparedLatin>();
  if (!letterPages_.empty())
    for (std::size_t page = 0; page < 2; ++page) latin->pages[page] = std::move(letterPages_[page]);
  latin->rows = std::move(latinRows_);
  latinRows_.clear();
  latin->otherPairs = std::move(otherPairs_);
  otherPairs_.clear();
  PreparedAscii prepared{pango_context_get_font_map(pango_layout_get_context(layout_)),
                         family, bold, italic, size, asciiPairs_, {}, {}, {}, joins_, joinsSwept_, std::move(joinedGroups),
                         std::move(latin)};
  for (int i = 0; i < 95; ++i) {
    const Letter& known = asciiLetters_[i];
    // Only what a letter alone in this font is: one glyph of its own.
    const bool plain = known.known && known.single && !known.box && known.standsAlone;
    prepared.single.push_back(plain);
    prepared.swept.push_back(plain && swept_[i]);
    prepared.advancesAndInk.push_back({known.advance, known.inkRight});
  }
  std::lock_guard<std::mutex> hold(preparedAsciiLock());
  preparedAscii().push_back(std::move(prepared));
}

WordWidths::~WordWidths() {
  forgetDrawn();
  if (analysis_) {
    hb_buffer_destroy(shaping_->buffer);
    g_object_unref(analysis_->font);
    g_free(analysis_);
    pango_glyph_string_free(sweepGlyphs_);
  }
  g_object_unref(layout_);
  pango_font_description_free(description_);
}

// Pango refuses invalid UTF-8: such a word is measured as made valid.
void WordWidths::setLayoutText(std::string_view word) {
  if (g_utf8_validate(word.data(), gssize(word.size()), nullptr)) {
    pango_layout_set_text(layout_, word.data(), int(word.size()));
  } else {
    gchar* valid = g_utf8_make_valid(word.data(), gssize(word.size()));
    pango_layout_set_text(layout_, valid, -1);
    g_free(valid);
  }
}

WordWidths::Extent WordWidths::of(std::string_view word) {
  if (std::optional<Extent> summed = fromLetters(word)) return *summed;
  return fromLayout(word);
}

// Latin fonts shape a word as its letters' glyphs, each pair moved closer or
// apart by the font's kerning, and a few pairs (fi, fl, ff) joined into one
// glyph. So a word is its pieces (a letter, or letters whose pairs join)
// added up, each boundary moved by what a layout of the two pieces alone
// moves it. Where a boundary shapes otherwise (a ligature across it, a
// letter from another font, an adjustment beyond the first piece's last
// advance) the word is laid out whole.
std::optional<WordWidths::Extent> WordWidths::fromLetters(std::string_view word, std::uint32_t* lastLetter) {
  if (lastLetter) *lastLetter = 0;
  if (word.empty()) return std::nullopt;

  // Most words: printable ASCII whose letters and pairs are all measured
  // and none joined, summed in one pass; anything else takes the pieces.
  const char* stopped = nullptr;
  if (std::optional<Extent> summed = sumAsciiLetters<false>(word.data(), word.data() + word.size(), stopped)) {
    if (lastLetter) *lastLetter = static_cast<unsigned char>(word.back());
    return summed;
  }
  std::uint32_t sole = 0;
  if (std::optional<Extent> alone = soleLetter(word, sole)) {
    if (lastLetter) *lastLetter = sole;
    return alone;
  }
  // A word of pieces is often asked for again at once: a title's words are
  // summed to tell whether they fill its rows, then wrapped, and a long
  // word with letters joined (fi, ff) cost a look-up by text per join.
  if (lastPieced_.valid && word == lastPieced_.word) {
    if (lastLetter) *lastLetter = lastPieced_.lastLetter;
    return lastPieced_.extent;
  }
  bool ascii = true;
  for (char c : word) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii && !g_utf8_validate(word.data(), gssize(word.size()), nullptr)) return std::nullopt;

  // The word's pieces: where each starts, and the kerning of the letters
  // before and after the boundary it begins with.
  struct Piece {
    std::size_t start;
    int letterKerning;
    std::uint32_t letter;  // its only letter; 0 when it has more, kApartPiece for an apart cluster
  };
  // Past any character: a cluster shaped as a run of its own (apartCluster).
  constexpr std::uint32_t kApartPiece = 0xFFFFFFFF;
  thread_local std::vector<Piece> pieces;
  pieces.clear();
  std::uint32_t previous = 0;  // 0 after an apart cluster
  for (std::size_t i = 0; i < word.size();) {
    const unsigned char byte = static_cast<unsigned char>(word[i]);
    const std::uint32_t c = byte < 0x80 ? byte : g_utf8_get_char(word.data() + i);
    if (!sumsAsLetters(c)) {
      // A box for a character no font has is summed as a letter: it is
      // placed and moved by nothing around it.
      if (c < 0x80) return std::nullopt;
      // An emoji sequence or a pictograph Pango shapes as a run of its own
      // is a piece of its own, as wide as laid out alone, that meets the
      // letters on either side across runs: no kerning, no ligature.
      if (!letter(c).alone()) {
        const std::size_t end = apartClusterEnd(word, i, c, previous);
        if (end == kNotApart) return std::nullopt;
        pieces.push_back({i, 0, kApartPiece});
        previous = 0;
        i = end;
        continue;
      }
      if (i > 0 && previous == 0) return std::nullopt;  // a box after an apart cluster may share its run
    } else if (!letter(c).single) {
      return std::nullopt;
    }
    const int kerning = previous == 0 ? 0 : pairKerning(previous, c);
    if (i != 0 && kerning == kShapedTogether)
      pieces.back().letter = 0;
    else
      pieces.push_back({i, kerning, c});
    previous = c;
    i += byte < 0x80 ? 1 : std::size_t(g_utf8_skip[byte]);
  }

  int x = 0;
  int inkRight = 0;
  for (std::size_t n = 0; n < pieces.size(); ++n) {
    const std::size_t to = n + 1 < pieces.size() ? pieces[n + 1].start : word.size();
    const std::string_view text(word.data() + pieces[n].start, to - pieces[n].start);
    if (n > 0) {
      int kerning = pieces[n].letterKerning;
      if (pieces[n].letter == kApartPiece || pieces[n - 1].letter == kApartPiece) {
        kerning = 0;
      } else if ((pieces[n].letter && letter(pieces[n].letter).alone()) ||
                 (pieces[n - 1].letter && letter(pieces[n - 1].letter).alone())) {
        // A box standing alone beside joined letters (fi, ffl) is moved by
        // nothing, as beside a letter: its pair with the letter next to it.
      } else if (!pieces[n].letter || !pieces[n - 1].letter) {
        const std::size_t from = pieces[n - 1].start;
        kerning = joinKerning(std::string_view(word.data() + from, pieces[n].start - from), text);
        if (kerning == kShapedTogether) return std::nullopt;
      }
      x += kerning;
    }
    Extent piece;
    if (pieces[n].letter == kApartPiece) {
      piece = clusterExtent(text);
    } else if (pieces[n].letter) {
      const Letter& shape = letter(pieces[n].letter);
      piece = {shape.advance, shape.inkRight};
    } else {
      piece = fromLayout(text);
    }
    if (piece.inkRight != 0) inkRight = std::max(inkRight, x + piece.inkRight);
    x += piece.width;
  }
  const std::uint32_t last = pieces.back().letter == kApartPiece ? 0 : pieces.back().letter;
  if (lastLetter) *lastLetter = last;
  lastPieced_.word.assign(word.data(), word.size());
  lastPieced_.extent = Extent{x, inkRight};
  lastPieced_.lastLetter = last;
  lastPieced_.valid = true;
  return Extent{x, inkRight};
}

// The letters from text on, to its end or (untilSpace) the first space,
// summed from the tables where all are printable ASCII, measured and
// single, and their pairs measured and not joined; stopped is where the
// sum ended. A byte outside printable ASCII, a letter not single and a pair
// unknown or joined all end the pass, so it needs no look at the text first.
template <bool untilSpace>
std::optional<WordWidths::Extent> WordWidths::sumAsciiLetters(const char* text, const char* end, const char*& stopped) {
  if (asciiPairs_.empty() || text == end) return std::nullopt;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const last = reinterpret_cast<const unsigned char*>(end);
  unsigned c = unsigned(*p) - 0x20u;  // below 0x20 wraps past the table
  if (c >= 95 || (untilSpace && c == 0) || !asciiLetters_[c].single) return std::nullopt;
  int x = 0, inkRight = 0;
  for (;;) {
    const Letter& shape = asciiLetters_[c];
    if (shape.inkRight != 0) inkRight = std::max(inkRight, x + shape.inkRight);
    x += shape.advance;
    if (++p == last || (untilSpace && *p == ' ')) {
      stopped = reinterpret_cast<const char*>(p);
      return Extent{x, inkRight};
    }
    const unsigned next = unsigned(*p) - 0x20u;
    if (next >= 95) return std::nullopt;
    // A pair holds a kerning only once both its letters are known and
    // single, and the markers sit at the bottom of int's range, below any
    // kerning: one comparison stands for all three.
    static_assert(kUnknownAsciiPair < kJoinedAsciiPair);
    const int kerning = asciiPairs_[c * 95 + next];
    if (kerning <= kJoinedAsciiPair) return std::nullopt;
    x += kerning;
    c = next;
  }
}

WordWidths::Extent WordWidths::ofWordAt(const char* word, const char* end, const char*& wordEnd) {
  if (std::optional<Extent> summed = sumAsciiLetters<true>(word, end, wordEnd)) return *summed;
  wordEnd = word;
  while (wordEnd < end && *wordEnd != ' ') ++wordEnd;
  return of(std::string_view(word, std::size_t(wordEnd - word)));
}

// The advances of the glyphs of one run a layout of text alone makes; false
// where it makes more than one line or run, or moves a glyph off its place.
bool WordWidths::glyphAdvances(std::string_view text, std::vector<int>& advances) {
  advances.clear();
  pango_layout_set_text(layout_, text.data(), int(text.size()));
  PangoLayoutLine* line = pango_layout_get_line_count(layout_) == 1 ? pango_layout_get_line_readonly(layout_, 0) : nullptr;
  if (!line || !line->runs || line->runs->next) return false;
  const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(line->runs->data)->glyphs;
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    const PangoGlyphGeometry& g = glyphs->glyphs[i].geometry;
    if (g.x_offset != 0 || g.y_offset != 0) return false;
    advances.push_back(g.width);
  }
  PangoRectangle logical;
  pango_layout_line_get_extents(line, nullptr, &logical);
  return logical.x == 0 && !advances.empty();
}

// The same for text of printable ASCII and Latin letters with a letter in
// it, which a layout makes one Latin run of in this font where the font has
// every letter: shaped alone, as that run is.
bool WordWidths::shapedAdvances(std::string_view text, std::vector<int>& advances) {
  bool latin = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      latin = latin || std::isalpha(byte);
      ++i;
      continue;
    }
    std::size_t at = i;
    const std::optional<gunichar> c = decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), at);
    if (!c || !latinLetter(*c)) return glyphAdvances(text, advances);
    latin = true;
    i = at;
  }
  const PangoAnalysis* analysis = latin ? latinAnalysis() : nullptr;
  if (!analysis) return glyphAdvances(text, advances);
  advances.clear();
  shapeLatin(text);
  for (int i = 0; i < sweepGlyphs_->num_glyphs; ++i) {
    const PangoGlyphInfo& info = sweepGlyphs_->glyphs[i];
    // A letter the font lacks: a layout would take another font.
    if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0 || info.glyph == PANGO_GLYPH_EMPTY) return glyphAdvances(text, advances);
    if (info.geometry.x_offset != 0 || info.geometry.y_offset != 0) return false;
    advances.push_back(info.geometry.width);
  }
  return !advances.empty();
}

// A box's width is its digits' (four up to U+FFFF, six past it); its script
// and break class are kept apart too, as what a layout makes its run of.
std::uint32_t WordWidths::boxKindOf(std::uint32_t c) {
  return (c > 0xFFFF ? 1u : 0u) | (std::uint32_t(g_unichar_get_script(c)) << 1) |
         (std::uint32_t(g_unichar_break_type(c)) << 16);
}

namespace {

// The character sets of every font fontconfig lists, which Pango's font
// map takes every font it may fall back on from: a character none has is a
// box in any font. Read once per process, from fontconfig as Pango's font
// map already loaded it, into one set of all they have by page of 256 (the
// sets' own pages ORed): a list of ideographs asks of thousands of
// characters, and asking each font's set in turn was a search of each.
class FontCharsets {
 public:
  static const FontCharsets& instance() {
    static const FontCharsets charsets;
    return charsets;
  }
  // False where the sets could not be read: the caller lays the character out.
  bool noneHas(std::uint32_t c) const { return read_ && !some_.has(c); }
  // Whether none has any character from first to last; false where the
  // sets could not be read.
  bool noneHasFrom(std::uint32_t first, std::uint32_t last) const {
    if (!read_) return false;
    for (std::uint32_t c = first; c <= last; ++c) {
      if ((c & 0xFF) == 0 && c + 0xFF <= last && some_.pageEmpty(c)) {
        c += 0xFF;  // a page no font has any of
        continue;
      }
      if (!noneHas(c)) return false;
    }
    return true;
  }

 private:
  FontCharsets() {
    // Held for the process: the sets belong to it.
    FcConfig* config = FcConfigReference(nullptr);
    if (!config) return;
    std::vector<const FcCharSet*> sets;
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
      const FcFontSet* fonts = FcConfigGetFonts(config, which);
      for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcCharSet* set = nullptr;
        // A font listed without its characters could have any: no shortcut.
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &set) != FcResultMatch || !set) return;
        if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
      }
    }
    for (const FcCharSet* set : sets) some_.add(set);
    read_ = true;
  }
  bool read_ = false;
  textmeasure::CharacterPages some_;  // what some font has
};

}  // namespace

bool WordWidths::noFontHas(std::uint32_t c) { return FontCharsets::instance().noneHas(c); }

bool WordWidths::noFontHasAlikeIdeographs(int block) {
  static const auto none = [] {
    std::array<bool, std::size(textmeasure::kAlikeIdeographs)> blocks{};
    for (std::size_t i = 0; i < blocks.size(); ++i)
      blocks[i] = FontCharsets::instance().noneHasFrom(textmeasure::kAlikeIdeographs[i].first,
                                                       textmeasure::kAlikeIdeographs[i].last);
    return blocks;
  }();
  return none[std::size_t(block)];
}

bool textmeasure::noInstalledFontHas(std::uint32_t c) { return FontCharsets::instance().noneHas(c); }

const WordWidths::Letter& WordWidths::findLetter(std::uint32_t c) {
  const bool ascii = c >= 0x20 && c < 0x7F;
  if (ascii && asciiLetters_[c - 0x20].known) return asciiLetters_[c - 0x20];
  Letter* page = nullptr;
  if (!ascii) {
    if (c < kPagedLetters) {
      if (letterPages_.empty()) letterPages_.resize(kPagedLetters >> 8);
      std::unique_ptr<Letter[]>& pageOf = letterPages_[c >> 8];
      if (!pageOf) pageOf = std::make_unique<Letter[]>(256);
      page = pageOf.get();
      if (page[c & 0xFF].known) return page[c & 0xFF];
    } else if (const Letter* boxed = knownBox(c)) {
      recentLetters_[c % kRecentLetters] = {c, boxed};
      return *boxed;
    } else if (auto found = letters_.find(c); found != letters_.end()) {
      recentLetters_[c % kRecentLetters] = {c, &found->second};
      return found->second;
    }
  }
  auto keep = [&](const Letter& shape) -> const Letter& {
    if (ascii) return asciiLetters_[c - 0x20] = shape;
    if (page) return page[c & 0xFF] = shape;
    const Letter& kept = letters_.emplace(c, shape).first->second;
    recentLetters_[c % kRecentLetters] = {c, &kept};
    return kept;
  };
  Letter shape;
  shape.known = true;
  shape.standsAlone = standsAloneAsBox(c);
  // Part of another's cluster (a selector, joiner, skin tone, flag's
  // letter, mark): never a box alone nor a letter a word sums, so no
  // layout of it alone is asked for (its clusters are laid out whole).
  if (!shape.standsAlone && !sumsAsLetters(c)) return keep(shape);
  // A box like one laid out before: no layout (each loads the fontset and
  // finds no font, several times a letter's shaping).
  const bool box = plainBox(c) && noFontHas(c);
  const std::uint32_t boxKind = box ? boxKindOf(c) : 0;
  if (box)
    for (std::size_t kind = 0; kind < boxes_.size(); ++kind)
      if (boxes_[kind].kind == boxKind) return page || ascii ? keep(boxes_[kind].letter) : keepBox(c, kind);
  if (!box && c >= 0x2E80 && untouchedFallbackLetter(c, shape)) {
    // Kept by kind, as boxes are, where its ink is within its advance: a
    // list of ideographs meets thousands, of one advance or a few.
    if (page || (shape.inkRight != 0 && shape.inkRight != shape.advance)) return keep(shape);
    const std::uint32_t kind = kUntouchedKind | (shape.inkRight != 0 ? kUntouchedInked : 0) |
                               (std::uint32_t(shape.advance) & (kUntouchedInked - 1));
    for (std::size_t known = 0; known < boxes_.size(); ++known)
      if (boxes_[known].kind == kind && boxes_[known].letter.advance == shape.advance) return keepBox(c, known);
    boxes_.push_back({kind, shape});
    return keepBox(c, boxes_.size() - 1);
  }
  char text[8];
  const int length = g_unichar_to_utf8(c, text);
  // A pictograph of a run of its own (an emoji font's): its run's one glyph
  // shaped alone, as a layout of it alone makes it.
  if (!box && shape.standsAlone && mayStartApartCluster(c)) {
    Extent alone;
    if (int glyphs = 0; oneRunAlone(std::string_view(text, std::size_t(length)), alone, glyphs) && glyphs == 1) {
      shape.advance = alone.width;
      shape.inkRight = alone.inkRight;
      shape.single = true;
      return keep(shape);
    }
  }
  thread_local std::vector<int> advances;
  // A Latin letter alone is the one glyph a layout's Latin run gives it:
  // shaped as that run, its ink the glyph's own.
  const PangoAnalysis* analysis = latinLetter(c) ? latinAnalysis() : nullptr;
  if (analysis) {
    shapeLatin(std::string_view(text, std::size_t(length)));
    const PangoGlyphInfo* info = sweepGlyphs_->num_glyphs == 1 ? &sweepGlyphs_->glyphs[0] : nullptr;
    if (info && (info->glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && info->glyph != PANGO_GLYPH_EMPTY &&
        info->geometry.x_offset == 0 && info->geometry.y_offset == 0) {
      PangoRectangle ink;
      pango_font_get_glyph_extents(analysis->font, info->glyph, &ink, nullptr);
      shape.advance = info->geometry.width;
      shape.inkRight = ink.width > 0 ? ink.x + ink.width : 0;
      shape.single = true;
      return keep(shape);
    }
  }
  if (glyphAdvances(std::string_view(text, std::size_t(length)), advances) && advances.size() == 1) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout_, &ink, &logical);
    shape.advance = logical.width;
    shape.inkRight = ink.width > 0 ? ink.x + ink.width : 0;
    shape.single = logical.width == advances[0];
    const PangoGlyphItem* run = static_cast<const PangoGlyphItem*>(pango_layout_get_line_readonly(layout_, 0)->runs->data);
    shape.box = !ascii && (run->glyphs->glyphs[0].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0;
  }
  if (box && shape.box && shape.single) {
    boxes_.push_back({boxKind, shape});
    if (!page && !ascii) return keepBox(c, boxes_.size() - 1);
  }
  return keep(shape);
}

const WordWidths::Letter& WordWidths::keepBox(std::uint32_t c, std::size_t kind) {
  const Letter* kept = &boxes_[kind].letter;
  if (const int block = textmeasure::alikeIdeographBlock(c); block >= 0 && noFontHasAlikeIdeographs(block)) {
    alikeBoxes_[block] = kept;
  } else if (kind + 1 <= 0xFFFF) {
    auto& plane = boxPlanes_[c >> 16];
    if (!plane) plane = std::make_unique<std::unique_ptr<std::uint16_t[]>[]>(256);
    std::unique_ptr<std::uint16_t[]>& page = plane[(c >> 8) & 0xFF];
    if (!page) page = std::make_unique<std::uint16_t[]>(256);
    page[c & 0xFF] = std::uint16_t(kind + 1);
  } else {
    kept = &letters_.emplace(c, *kept).first->second;
  }
  recentLetters_[c % kRecentLetters] = {c, kept};
  return *kept;
}

// What a pair of letters adds to their advances: the kerning Pango puts on
// the first glyph's advance, or kShapedTogether.
int WordWidths::pairKerning(std::uint32_t a, std::uint32_t b) {
  if (a >= 0x20 && a < 0x7F && b >= 0x20 && b < 0x7F) {
    if (asciiPairs_.empty()) asciiPairs_.assign(95 * 95, kUnknownAsciiPair);
    std::int16_t& stored = asciiPairs_[(a - 0x20) * 95 + (b - 0x20)];
    // A fresh process meets hundreds of new pairs in its first list: each
    // letter's pairs are measured together, in one layout, the first time
    // one of them is asked for.
    if (stored == kUnknownAsciiPair && !swept_[a - 0x20]) sweepPairsOf(a);
    if (stored == kUnknownAsciiPair && !swept_[b - 0x20]) sweepPairsOf(b);
    if (stored == kUnknownAsciiPair) stored = asciiPair(measurePair(a, b));
    return stored == kJoinedAsciiPair ? kShapedTogether : stored;
  }
  // A Latin letter past ASCII beside printable ASCII: from the letter's row.
  std::int16_t* row = latinRowSlot(a, b);
  if (row && *row != kUnknownAsciiPair) return *row == kJoinedAsciiPair ? kShapedTogether : *row;
  const int kerning = otherPairKerning(a, b);
  // Kept where the row holds it; the rest stay with otherPairs_.
  if (row && (kerning == kShapedTogether || (kerning > kJoinedAsciiPair && kerning <= INT16_MAX)))
    *row = kerning == kShapedTogether ? kJoinedAsciiPair : std::int16_t(kerning);
  return kerning;
}

std::int16_t* WordWidths::latinRowSlot(std::uint32_t a, std::uint32_t b) {
  const bool asciiFirst = a - 0x20u < 95u;
  const std::uint32_t latin = asciiFirst ? b : a, ascii = asciiFirst ? a : b;
  if (latin < kLatinRowsFrom || latin >= kLatinRowsTo || ascii - 0x20u >= 95u) return nullptr;
  if (latinRows_.empty()) latinRows_.resize(kLatinRowsTo - kLatinRowsFrom);
  std::unique_ptr<LatinRow>& row = latinRows_[latin - kLatinRowsFrom];
  if (!row) {
    row = std::make_unique<LatinRow>();
    std::fill(std::begin(row->before), std::end(row->before), kUnknownAsciiPair);
    std::fill(std::begin(row->after), std::end(row->after), kUnknownAsciiPair);
  }
  return asciiFirst ? &row->before[ascii - 0x20] : &row->after[ascii - 0x20];
}

int WordWidths::otherPairKerning(std::uint32_t a, std::uint32_t b) {
  // A box (a character no font has) is one glyph no font kerns or joins,
  // and so is a glyph of a fallback font none of its lookups touch.
  const Letter& first = letter(a);
  const Letter& second = letter(b);
  if (first.single && second.single && (first.box || second.box || first.untouched || second.untouched)) return 0;
  auto found = otherPairs_.find((std::uint64_t(a) << 32) | b);
  if (found != otherPairs_.end() && found->second != kUnknownPair) return found->second;
  // An accented letter meets most of ASCII's lowercase letters: its pairs
  // with them are measured together, in one shaping, the first time one is
  // asked for. Its pairs with the rest (capitals, digits, most marks) are
  // rarer and measured one by one where met: shaping costs by the glyph,
  // and sweeping them too cost a fresh process's first list of accented
  // words more than the pairs it met.
  auto sweep = [this](std::uint32_t accented, const Letter& shape, std::uint32_t other) {
    if (accented >= 0x80 && !shape.swept && shape.single && sweptWithLowercase(other) && latinLetter(accented))
      sweepLatinPairsOf(accented);
  };
  sweep(a, first, b);
  sweep(b, second, a);
  int& slot = otherPairs_.try_emplace((std::uint64_t(a) << 32) | b, kUnknownPair).first->second;
  if (slot == kUnknownPair) slot = measurePair(a, b);
  return slot;
}

// A pair's kerning as the table of ASCII pairs keeps it, in half the room
// of an int (a table per font, its pages touched by a fresh process's first
// list): one past the range is kept as shaped together, which lays the word
// out.
std::int16_t WordWidths::asciiPair(int kerning) {
  if (kerning == kShapedTogether || kerning <= kJoinedAsciiPair || kerning > INT16_MAX) return kJoinedAsciiPair;
  return std::int16_t(kerning);
}

int WordWidths::measurePair(std::uint32_t a, std::uint32_t b) {
  const Letter first = letter(a), second = letter(b);
  if (!first.single || !second.single) return kShapedTogether;
  // Each letter alone is one glyph of its advance: only the pair is laid out.
  ++pairsLaidOut_;
  char text[16];
  int length = g_unichar_to_utf8(a, text);
  length += g_unichar_to_utf8(b, text + length);
  return measureJoin(std::string_view(text, std::size_t(length)), {first.advance}, {second.advance});
}

const PangoAnalysis* WordWidths::soleRunOf(const char* sample) {
  pango_layout_set_text(layout_, sample, -1);
  PangoLayoutLine* line = pango_layout_get_line_count(layout_) == 1 ? pango_layout_get_line_readonly(layout_, 0) : nullptr;
  if (!line || !line->runs || line->runs->next) return nullptr;
  const PangoAnalysis& found = static_cast<const PangoGlyphItem*>(line->runs->data)->item->analysis;
  if (!found.font || found.extra_attrs ||
      (found.flags & (PANGO_ANALYSIS_FLAG_CENTERED_BASELINE | PANGO_ANALYSIS_FLAG_IS_ELLIPSIS |
                      PANGO_ANALYSIS_FLAG_NEED_HYPHEN)) != 0 ||
      PANGO_GRAVITY_IS_VERTICAL(found.gravity) || PANGO_GRAVITY_IS_IMPROPER(found.gravity))
    return nullptr;
  return &found;
}

bool WordWidths::openBlockRun(BlockRun& run, const char* letter, int script, std::uint32_t codepoint) {
  // A letter alone gives the analysis every run of the script is shaped
  // with: the font Pango takes for it, the script, the language.
  const PangoAnalysis* sole = soleRunOf(letter);
  if (!sole || sole->level % 2 != 0 || int(sole->script) != script) return false;
  hb_font_t* shapingFont = pango_font_get_hb_font(sole->font);
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(shapingFont, codepoint, &glyph)) return false;
  run.language = hb_language_from_string(pango_language_to_string(sole->language), -1);
  run.font = PANGO_FONT(g_object_ref(sole->font));
  run.shapingFont = shapingFont;
  run.buffer = hb_buffer_create();
  hb_feature_t features[32];
  guint featureCount = 0;
  pango_font_get_features(run.font, features, G_N_ELEMENTS(features), &featureCount);
  run.features.assign(features, features + featureCount);
  return true;
}

std::array<bool, 128> WordWidths::ofBlockRun(const BlockRun& run, const char* letter, std::uint32_t block, int script,
                                             bool (*inWords)(unsigned)) {
  // The whole block in one layout, each character after the letter.
  std::string all = letter;
  std::vector<int> startOf(128, -1);
  for (unsigned i = 0; i < 128; ++i) {
    if (!inWords(i) || g_unichar_type(block + i) == G_UNICODE_UNASSIGNED) continue;
    startOf[i] = int(all.size());
    char bytes[8];
    all.append(bytes, std::size_t(g_unichar_to_utf8(block + i, bytes)));
  }
  std::array<bool, 128> ofTheRun{};
  hb_face_t* face = hb_font_get_face(run.shapingFont);
  hb_codepoint_t glyph = 0;
  pango_layout_set_text(layout_, all.data(), int(all.size()));
  for (GSList* lines = pango_layout_get_lines_readonly(layout_); lines; lines = lines->next)
    for (GSList* runs = static_cast<PangoLayoutLine*>(lines->data)->runs; runs; runs = runs->next) {
      const PangoItem* item = static_cast<const PangoGlyphItem*>(runs->data)->item;
      if (!item->analysis.font || hb_font_get_face(pango_font_get_hb_font(item->analysis.font)) != face ||
          int(item->analysis.script) != script || item->analysis.level % 2 != 0)
        continue;
      for (unsigned i = 0; i < 128; ++i)
        if (startOf[i] >= item->offset && startOf[i] < item->offset + item->length &&
            hb_font_get_nominal_glyph(run.shapingFont, block + i, &glyph))
          ofTheRun[i] = true;
    }
  return ofTheRun;
}

// The analysis a layout gives a run of Latin letters in this font: its
// font, script, language and gravity, which shaping a text alone with it
// reproduces. Null where the font has no such run.
const PangoAnalysis* WordWidths::latinAnalysis() {
  if (analysisTried_) return analysis_;
  analysisTried_ = true;
  // Shaping it alone hands HarfBuzz a left-to-right run.
  const PangoAnalysis* sole = soleRunOf("ab");
  if (!sole || sole->level % 2 != 0) return nullptr;
  const PangoAnalysis& found = *sole;
  analysis_ = g_new(PangoAnalysis, 1);
  *analysis_ = found;
  g_object_ref(analysis_->font);
  sweepGlyphs_ = pango_glyph_string_new();
  // What Pango's shaping of such a run hands HarfBuzz, set once: the font's
  // own HarfBuzz font (the run's letters are all its own, so none of
  // Pango's stand-ins for missing glyphs apply), its features, and the
  // run's direction, script and language.
  shaping_ = std::make_unique<Shaping>();
  shaping_->font = pango_font_get_hb_font(analysis_->font);
  shaping_->buffer = hb_buffer_create();
  hb_feature_t features[32];
  guint featureCount = 0;
  pango_font_get_features(analysis_->font, features, G_N_ELEMENTS(features), &featureCount);
  shaping_->features.assign(features, features + featureCount);
  shaping_->script = hb_script_t(g_unicode_script_to_iso15924(GUnicodeScript(analysis_->script)));
  shaping_->language = hb_language_from_string(pango_language_to_string(analysis_->language), -1);
  return analysis_;
}

// Shapes text, printable ASCII, into sweepGlyphs_ as pango_shape_full
// shapes it with the Latin analysis: the same HarfBuzz call on the same
// font, buffer settings and features. Pango's own way costs several times
// HarfBuzz's set-up per call (a font wrapper, a buffer, its features read
// again), which the many short texts of a fresh process's first list
// would pay hundreds of times.
void WordWidths::shapeLatin(std::string_view text) {
  hb_buffer_t* buffer = shaping_->buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, shaping_->script);
  hb_buffer_set_language(buffer, shaping_->language);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_set_flags(buffer, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_set_invisible_glyph(buffer, PANGO_GLYPH_EMPTY);
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
  hb_shape(shaping_->font, buffer, shaping_->features.data(), unsigned(shaping_->features.size()));
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  pango_glyph_string_set_size(sweepGlyphs_, int(count));
  int lastCluster = -1;
  for (unsigned i = 0; i < count; ++i) {
    PangoGlyphInfo& glyph = sweepGlyphs_->glyphs[i];
    // The font's .notdef: a letter it lacks, which Pango would take from another font.
    glyph.glyph = infos[i].codepoint == 0 ? PANGO_GLYPH_UNKNOWN_FLAG : infos[i].codepoint;
    sweepGlyphs_->log_clusters[i] = int(infos[i].cluster);
    glyph.attr.is_cluster_start = int(infos[i].cluster) != lastCluster;
    lastCluster = int(infos[i].cluster);
    glyph.geometry.width = positions[i].x_advance;
    glyph.geometry.x_offset = positions[i].x_offset;
    glyph.geometry.y_offset = -positions[i].y_offset;
  }
}

// Shapes the letter between every printable ASCII letter measured so far
// ("cAcBc...") as a layout's one run of them would be, which gives at once
// its kerning before and after each: a glyph's advance there is its
// letter's own plus the kerning with the next one. A pair is taken only
// where both letters are glyphs of the font's own, unmoved; the rest
// (ligatures such as fi) are left to the pair alone. A pair whose letters
// were both known by the time the second was swept is measured, so each
// letter is swept once.
void WordWidths::sweepPairsOf(unsigned c) {
  swept_[c - 0x20] = true;
  if (c == ' ' || !letter(c).single) return;
  std::string text(1, char(c));
  for (unsigned other = 0x21; other < 0x7F; ++other) {
    const Letter& known = asciiLetters_[other - 0x20];
    if (!known.known || !known.single) continue;
    // Pairs an earlier sweep measured both ways need no shaping again.
    if (asciiPairs_[(c - 0x20) * 95 + (other - 0x20)] != kUnknownAsciiPair &&
        asciiPairs_[(other - 0x20) * 95 + (c - 0x20)] != kUnknownAsciiPair)
      continue;
    text.push_back(char(other));
    text.push_back(char(c));
  }
  if (text.size() < 3) return;
  const PangoAnalysis* analysis = latinAnalysis();
  if (!analysis) return;
  // Shaped as the layout's one run would be, without the layout's own
  // itemizing, breaking and line building, which cost several times the
  // shaping over such a text.
  shapeLatin(text);
  PangoGlyphString* glyphs = sweepGlyphs_;
  // glyphOf[i]: the one glyph that is letter i and nothing else, or -1.
  thread_local std::vector<int> glyphOf;
  glyphOf.assign(text.size(), -1);
  for (int g = 0; g < glyphs->num_glyphs; ++g) {
    const int at = glyphs->log_clusters[g];
    const int next = g + 1 < glyphs->num_glyphs ? glyphs->log_clusters[g + 1] : int(text.size());
    const PangoGlyphInfo& info = glyphs->glyphs[g];
    const bool alone = at >= 0 && at < int(text.size()) && next == at + 1 && (g == 0 || glyphs->log_clusters[g - 1] != at);
    // A letter the font lacks comes from another font in a layout: left to a layout of the pair.
    const bool own = (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && info.glyph != PANGO_GLYPH_EMPTY;
    if (alone && own && info.geometry.x_offset == 0 && info.geometry.y_offset == 0) glyphOf[std::size_t(at)] = g;
  }
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (glyphOf[i] < 0 || glyphOf[i + 1] < 0) continue;
    const unsigned first = static_cast<unsigned char>(text[i]), second = static_cast<unsigned char>(text[i + 1]);
    std::int16_t& pair = asciiPairs_[(first - 0x20) * 95 + (second - 0x20)];
    if (pair == kUnknownAsciiPair)
      pair = asciiPair(glyphs->glyphs[glyphOf[i]].geometry.width - asciiLetters_[first - 0x20].advance);
  }
}

// The same for a Latin letter past ASCII (c, a glyph of its own) with the
// ASCII letters sweptWithLowercase names: "cacbc..." shaped once, each
// pair whose two letters are glyphs of their own, in place, kept.
void WordWidths::sweepLatinPairsOf(std::uint32_t c) {
  Letter& swept = const_cast<Letter&>(letter(c));
  swept.swept = true;
  const PangoAnalysis* analysis = latinAnalysis();
  if (!analysis) return;
  char own[8];
  const std::size_t ownLength = std::size_t(g_unichar_to_utf8(c, own));
  thread_local std::string text;
  thread_local std::vector<std::uint32_t> codes;  // by byte where a character starts, else 0
  text.assign(own, ownLength);
  for (unsigned other = 0x21; other < 0x7F; ++other) {
    if (!sweptWithLowercase(other) || !letter(other).single) continue;
    text.push_back(char(other));
    text.append(own, ownLength);
  }
  if (text.size() <= ownLength) return;
  codes.assign(text.size() + 1, 0);
  for (std::size_t at = 0; at < text.size();) {
    const bool ascii = static_cast<unsigned char>(text[at]) < 0x80;
    codes[at] = ascii ? static_cast<unsigned char>(text[at]) : c;
    at += ascii ? 1 : ownLength;
  }
  shapeLatin(text);
  const PangoGlyphString* glyphs = sweepGlyphs_;
  // The glyph of each character where it is one glyph of its own, in place.
  thread_local std::vector<int> glyphOf;
  glyphOf.assign(text.size(), -1);
  for (int g = 0; g < glyphs->num_glyphs; ++g) {
    const int at = glyphs->log_clusters[g];
    const int next = g + 1 < glyphs->num_glyphs ? glyphs->log_clusters[g + 1] : int(text.size());
    if (at < 0 || at >= int(text.size()) || codes[std::size_t(at)] == 0 || (g > 0 && glyphs->log_clusters[g - 1] == at))
      continue;
    const std::size_t length = codes[std::size_t(at)] < 0x80 ? 1 : ownLength;
    const PangoGlyphInfo& info = glyphs->glyphs[g];
    if (next == at + int(length) && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && info.glyph != PANGO_GLYPH_EMPTY &&
        info.geometry.x_offset == 0 && info.geometry.y_offset == 0)
      glyphOf[std::size_t(at)] = g;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::uint32_t first = codes[at];
    const std::size_t next = at + (first < 0x80 ? 1 : ownLength);
    if (next >= text.size()) break;
    const std::uint32_t second = codes[next];
    if (glyphOf[at] >= 0 && glyphOf[next] >= 0) {
      const int kerning = glyphs->glyphs[glyphOf[at]].geometry.width - letter(first).advance;
      // Straight into the letter's row, where pairKerning looks first: a
      // sweep's sixty pairs cost no hash nodes.
      std::int16_t* row = latinRowSlot(first, second);
      if (row && kerning > kJoinedAsciiPair && kerning <= INT16_MAX) {
        if (*row == kUnknownAsciiPair) *row = std::int16_t(kerning);
      } else {
        otherPairs_.try_emplace((std::uint64_t(first) << 32) | second, kerning);
      }
    }
    at = next;
  }
}

// The same for two pieces, kept by their texts.
int WordWidths::joinKerning(std::string_view a, std::string_view b) {
  thread_local std::string key;
  key.assign(a).push_back('\0');  // never inside valid UTF-8 a layout takes
  key.append(b);
  if (auto found = joins_.find(key); found != joins_.end()) return found->second;
  // Joined letters (fi, ffl) meet most lowercase letters on either side:
  // their pairs are measured together, the first time one is asked for.
  const bool letterFirst = a.size() == 1 && sweptWithLowercase(static_cast<unsigned char>(a[0]));
  const std::string_view group = letterFirst ? b : a;
  if ((letterFirst || (b.size() == 1 && sweptWithLowercase(static_cast<unsigned char>(b[0])))) && group.size() >= 2 &&
      joinsSwept_.insert(std::string(group)).second) {
    sweepJoinsOf(group);
    if (auto found = joins_.find(key); found != joins_.end()) return found->second;
  }
  std::string together(a);
  together.append(b);
  const std::vector<int> first = pieceAdvances(a);  // a copy: the next look-up may start the pieces afresh
  const std::vector<int>& second = pieceAdvances(b);
  const int kerning = !first.empty() && !second.empty() ? measureJoin(together, first, second) : kShapedTogether;
  if (joins_.size() >= 16384) {  // bounded as the words are
    joins_.clear();
    joinsSwept_.clear();
  }
  joins_.emplace(key, kerning);
  return kerning;
}

// Shapes the group of joined letters between the letters sweptWithLowercase
// names ("fiafibfi...") as one run and keeps each pair of the group and a
// letter where the group's glyphs are those it has alone, in place (the
// last's advance aside) and the letter's is its own: what joinKerning would
// find in a layout of the pair, at the cost of one shaping for all.
void WordWidths::sweepJoinsOf(std::string_view group) {
  for (const char c : group)
    if (static_cast<unsigned char>(c) - 0x20u >= 95u) return;
  const std::vector<int> alone = pieceAdvances(group);  // a copy, as in joinKerning
  if (alone.empty() || !latinAnalysis()) return;
  thread_local std::string text;
  thread_local std::vector<int> glyphAt;  // by byte: the first glyph of its cluster, or -1
  text.assign(group);
  for (unsigned other = 0x21; other < 0x7F; ++other) {
    if (!sweptWithLowercase(other) || !letter(other).single) continue;
    text.push_back(char(other));
    text.append(group);
  }
  if (text.size() == group.size()) return;
  shapeLatin(text);
  const PangoGlyphString* glyphs = sweepGlyphs_;
  glyphAt.assign(text.size() + 1, -1);
  for (int g = glyphs->num_glyphs - 1; g >= 0; --g) {
    const int at = glyphs->log_clusters[g];
    if (at < 0 || at >= int(text.size())) return;
    glyphAt[std::size_t(at)] = g;
  }
  glyphAt[text.size()] = glyphs->num_glyphs;
  auto usable = [glyphs](int g) {
    const PangoGlyphInfo& info = glyphs->glyphs[g];
    return (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && info.glyph != PANGO_GLYPH_EMPTY &&
           info.geometry.x_offset == 0 && info.geometry.y_offset == 0;
  };
  // The group at byte at: its glyphs start there and are as many as alone,
  // the next glyph starts the next character, and each but the last is as
  // wide as alone.
  auto groupAt = [&](std::size_t at) {
    const int from = glyphAt[at], to = glyphAt[at + group.size()];
    if (from < 0 || to != from + int(alone.size())) return false;
    for (int g = from; g < to; ++g) {
      if (!usable(g) || (g + 1 < to && glyphs->glyphs[g].geometry.width != alone[std::size_t(g - from)])) return false;
      if (glyphs->log_clusters[g] < int(at) || glyphs->log_clusters[g] >= int(at + group.size())) return false;
    }
    return true;
  };
  // The letter at byte at: one glyph of its own.
  auto letterAt = [&](std::size_t at) {
    const int g = glyphAt[at];
    return g >= 0 && glyphAt[at + 1] == g + 1 && usable(g);
  };
  std::string key;
  for (std::size_t at = group.size(); at < text.size(); at += 1 + group.size()) {
    const char c = text[at];
    if (!letterAt(at)) continue;
    if (groupAt(at - group.size())) {
      key.assign(group).push_back('\0');
      key.push_back(c);
      joins_.try_emplace(key, glyphs->glyphs[glyphAt[at] - 1].geometry.width - alone.back());
    }
    if (groupAt(at + 1)) {
      key.assign(1, c).push_back('\0');
      key.append(group);
      joins_.try_emplace(key, glyphs->glyphs[glyphAt[at]].geometry.width - letter(static_cast<unsigned char>(c)).advance);
    }
  }
}

// The glyph advances of a piece laid out alone (empty where it is not one
// run of glyphs in place); a piece meets many neighbours.
const std::vector<int>& WordWidths::pieceAdvances(std::string_view piece) {
  if (auto found = pieces_.find(piece); found != pieces_.end()) return found->second;
  std::vector<int> advances;
  if (!shapedAdvances(piece, advances)) advances.clear();
  if (pieces_.size() >= 4096) pieces_.clear();  // bounded as the joins are
  return pieces_.emplace(std::string(piece), std::move(advances)).first->second;
}

// Lays out two pieces together, given the glyph advances of each alone:
// the pair's glyphs must be the first's then the second's, the second's as
// they are alone, the first's but for the last one's advance.
int WordWidths::measureJoin(std::string_view together, const std::vector<int>& first, const std::vector<int>& second) {
  thread_local std::vector<int> both;
  if (first.empty() || second.empty() || !shapedAdvances(together, both) || both.size() != first.size() + second.size())
    return kShapedTogether;
  if (!std::equal(first.begin(), first.end() - 1, both.begin()) ||
      !std::equal(second.begin(), second.end(), both.begin() + std::ptrdiff_t(first.size())))
    return kShapedTogether;
  return both[first.size() - 1] - first.back();
}

// Whether c is a box standing alone (see standsAloneAsBox).
bool WordWidths::loneBox(std::uint32_t c) {
  if (c < 0x80) return false;
  const Letter& shape = letter(c);
  return shape.alone();
}

// Whether a cluster (clusterEnd's: a pictograph, an emoji sequence, a
// flag) is shaped apart from the Latin letters on either side of it: Pango
// gives emoji a run of their own, in the font it picks for emoji, so no
// kerning or ligature crosses its edges, and it is as wide as laid out
// alone. Found once per cluster from Pango's own itemizing of it between
// letters of the font, which costs a fraction of a layout: a run exactly
// the cluster's, left to right. A pictograph of the font drawn as text (no
// emoji presentation) shares the letters' run and is not apart. The same
// itemizing shows whether a space after it goes with the next word's run,
// in the font's own space (kSpaceOfTheFont).
unsigned char WordWidths::apartnessOf(std::string_view cluster) {
  // A pictograph alone keeps its answer with its letter.
  Letter* own = nullptr;
  if (const unsigned char lead = static_cast<unsigned char>(cluster[0]);
      lead >= 0xC0 && std::size_t(g_utf8_skip[lead]) == cluster.size()) {
    own = ownPictograph(g_utf8_get_char(cluster.data()));
    if (own && (own->apartness & kApartnessKnown)) return own->apartness & (kApart | kSpaceOfTheFont);
  }
  if (!own)
    if (auto found = apart_.find(cluster); found != apart_.end()) return found->second;
  // a, the cluster, a, the cluster, a space and a: five runs.
  std::string probe = "a";
  probe.append(cluster).push_back('a');
  probe.append(cluster).append(" a");
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description_));
  GList* items =
      pango_itemize(pango_layout_get_context(layout_), probe.data(), 0, int(probe.size()), attributes, nullptr);
  const int size = int(cluster.size());
  const int lengths[] = {1, size, 1, size, 2};
  unsigned char apartness = 0;
  const PangoItem* run[5] = {};
  int count = 0, at = 0;
  bool expected = true;
  for (GList* i = items; i && expected; i = i->next, ++count) {
    const PangoItem* item = static_cast<const PangoItem*>(i->data);
    expected = count < 5 && item->offset == at && item->length == lengths[count] && item->analysis.level == 0;
    if (expected) run[count] = item;
    at += count < 5 ? lengths[count] : 0;
  }
  if (run[2]) apartness |= kApart;
  if (expected && count == 5 && run[4]->analysis.font == run[0]->analysis.font) apartness |= kSpaceOfTheFont;
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  pango_attr_list_unref(attributes);
  if (own) {
    own->apartness = apartness | kApartnessKnown;
    return apartness;
  }
  if (apart_.size() >= 16384) apart_.clear();  // bounded as spacesBetween_ is
  apart_.emplace(cluster, apartness);
  return apartness;
}

WordWidths::Letter* WordWidths::ownPictograph(std::uint32_t c) {
  if (c < 0x80) return nullptr;
  const Letter& shape = letter(c);
  if (shape.box || shape.untouched) return nullptr;
  // Every letter not kept by kind is the character's own, in a page or a
  // node of this table that is never moved.
  return const_cast<Letter*>(&shape);
}

// Where the apart cluster starting at byte at of word (with c there, not
// a box standing alone, and previous before it, 0 where that ends an apart
// cluster) ends, where one starts there and sums with its neighbours;
// kNotApart where not. Kept out of fromLetters, whose loop most words run.
[[gnu::noinline]] std::size_t WordWidths::apartClusterEnd(std::string_view word, std::size_t at, std::uint32_t c,
                                                        std::uint32_t previous) {
  if (!mayStartApartCluster(c)) return kNotApart;
  const std::size_t end = clusterEnd(word, at);
  if ((at > 0 && !besideApartCluster(previous)) ||
      (end < word.size() && !besideApartCluster(g_utf8_get_char(word.data() + end))))
    return kNotApart;
  // A cluster alone needs no proof of how it meets others.
  if ((at > 0 || end < word.size()) && !apartCluster(word.substr(at, end - at))) return kNotApart;
  return end;
}

// An apart cluster's extent: a pictograph's letter, where a layout of it
// alone is one glyph, or the cluster laid out alone.
WordWidths::Extent WordWidths::clusterExtent(std::string_view cluster) {
  const unsigned char lead = static_cast<unsigned char>(cluster[0]);
  if (std::size_t(g_utf8_skip[lead]) == cluster.size()) {
    const Letter& shape = letter(g_utf8_get_char(cluster.data()));
    if (shape.single) return {shape.advance, shape.inkRight};
  }
  return fromLayout(cluster);
}

// A character beside an apart cluster as apartCluster proves it: a letter,
// digit or mark a word sums, but a space (after such a run a space takes a
// font of its own).
bool WordWidths::besideApartCluster(std::uint32_t c) { return sumsAsLetters(c) && c != ' ' && c != 0xA0; }

// What two segments add where one ends, or the other starts, with an apart
// cluster and the other side a letter, digit or punctuation mark a word
// sums: 0.
// Empty where that is not the meeting.
// Kept out of joinOf, which every meeting of segments without a space asks.
[[gnu::noinline]] std::optional<int> WordWidths::joinAcrossApartCluster(std::string_view first,
                                                                       std::string_view second, std::uint32_t before,
                                                                       std::uint32_t after) {
  if (besideApartCluster(before) && mayStartApartCluster(after)) {
    const std::string_view cluster = second.substr(0, clusterEnd(second, 0));
    if ((cluster.size() == second.size() || besideApartCluster(firstCharOf(second.substr(cluster.size())))) &&
        apartCluster(cluster))
      return 0;
  } else if (besideApartCluster(after) && before >= 0x80 && !sumsAsLetters(before)) {
    const std::size_t start = lastClusterStart(first);
    const std::string_view cluster = first.substr(start);
    if (mayStartApartCluster(firstCharOf(cluster)) &&
        (start == 0 || besideApartCluster(g_utf8_get_char(g_utf8_prev_char(first.data() + start)))) &&
        apartCluster(cluster))
      return 0;
  }
  return std::nullopt;
}

int WordWidths::joinOf(std::string_view first, std::string_view second, int firstWidth, int secondWidth) {
  // Where either side of the meeting is a box, the two are placed side by
  // side: a box neither kerns nor joins.
  const std::uint32_t before = lastCharOf(first), after = firstCharOf(second);
  if ((loneBox(before) && letter(after).standsAlone) || (loneBox(after) && letter(before).standsAlone)) return 0;
  // A letter or digit beside a character an emoji variation selector
  // follows (or ends) meets it across runs, which are shaped apart.
  auto letterOrDigit = [](std::uint32_t c) {
    return g_unichar_isalnum(c) && g_unichar_break_type(c) != G_UNICODE_BREAK_IDEOGRAPHIC;
  };
  const char* secondNext = g_utf8_next_char(second.data());
  const bool secondIsEmoji =
      secondNext < second.data() + second.size() &&
      firstCharOf(second.substr(std::size_t(secondNext - second.data()))) == 0xFE0F;
  if ((secondIsEmoji && letterOrDigit(before)) || (before == 0xFE0F && letterOrDigit(after))) return 0;
  // An emoji sequence or pictograph of a run of its own (apartCluster)
  // meets a letter, digit or punctuation mark a word sums across runs,
  // which are shaped apart.
  if (std::max(before, after) >= 0x80)
    if (std::optional<int> apart = joinAcrossApartCluster(first, second, before, after)) return *apart;
  // Only the letters that meet shape together: where the first word ends
  // in a Latin letter of its own (no ligature with the one before), the
  // join is that letter's with the second word, kept for every word ending
  // in it rather than measured per word.
  const std::size_t lastStart = lastCharStart(first);
  if (lastStart > 0 && sumsAsLetters(before) && letter(before).single &&
      pairKerning(lastCharOf(first.substr(0, lastStart)), before) != kShapedTogether) {
    firstWidth = letter(before).advance;
    first = first.substr(lastStart);
  }
  thread_local std::string together;
  together.assign(first).append(second);
  return of(together).width - firstWidth - secondWidth;
}

int WordWidths::spaceAfter(std::string_view word, int wordWidth) {
  // A space after a box is the font's own: the box is of the font, and moves nothing.
  const std::uint32_t last = lastCharOf(word);
  if (loneBox(last) && letter(last).box) return space_;
  // After an emoji sequence or pictograph of a run of its own, the space
  // goes with the next word, in the font's own space where its itemizing
  // shows it; otherwise it is the one after that run alone, whatever the
  // letters before it: one layout per cluster, not one per word.
  if (last >= 0x80 && !sumsAsLetters(last)) {
    const std::size_t start = lastClusterStart(word);
    const std::string_view cluster = word.substr(start);
    if (mayStartApartCluster(firstCharOf(cluster)) &&
        (start == 0 || besideApartCluster(g_utf8_get_char(g_utf8_prev_char(word.data() + start))))) {
      const unsigned char apartness = apartnessOf(cluster);
      if (apartness & kSpaceOfTheFont) return space_;
      if (start > 0 && (apartness & kApart)) return spaceAfter(cluster, clusterExtent(cluster).width);
    }
  }
  thread_local std::string together;
  together.assign(word).push_back(' ');
  return of(together).width - wordWidth;
}

bool WordWidths::askLatinsFont(std::uint32_t c) {
  if (latinFontHas_.empty()) {
    if (!latinAnalysis()) return false;
    latinFontHas_.assign(0x2000, 0);
  }
  signed char& has = latinFontHas_[c];
  if (has == 0) has = pango_font_has_char(analysis_->font, c) ? 1 : -1;
  return has > 0;
}

std::optional<int> WordWidths::spaceBetween(std::string_view title, std::string_view first, std::string_view second,
                                            int spaceAfter, int count) {
  const std::string_view before = first.substr(lastClusterStart(first));
  const std::string_view after = second.substr(0, clusterEnd(second, 0));
  // Boxes and the font's letters are of the font (but pictographs,
  // selectors and joiners, which Pango may give an emoji font); anything
  // else may be another font's glyph.
  const PangoAnalysis* latin = latinAnalysis();
  if (!latin) return std::nullopt;
  auto ofAnotherFont = [this, latin](std::string_view cluster) {
    for (std::size_t at = 0; at < cluster.size();) {
      const unsigned char lead = static_cast<unsigned char>(cluster[at]);
      if (lead < 0x80) {
        ++at;
        continue;
      }
      const std::uint32_t c = g_utf8_get_char(cluster.data() + at);
      if (!(loneBox(c) && letter(c).box)) {
        if (c >= 0x2000) {
          if (!sumsAsLetters(c) || !pango_font_has_char(latin->font, c)) return true;
        } else if (!ofLatinsFont(c)) {
          return true;
        }
      }
      at += std::size_t(g_utf8_skip[lead]);
    }
    return false;
  };
  const bool otherBefore = ofAnotherFont(before);
  if (!otherBefore && !ofAnotherFont(after)) return spaceAfter;
  // Characters of no script of their own (punctuation, digits, emoji, the
  // spaces) take the script of the last letter before them, which decides
  // the runs and their fonts: the probe starts with that letter, and is
  // kept by its script rather than by the letter.
  std::string_view letter;
  GUnicodeScript script = G_UNICODE_SCRIPT_COMMON;
  for (const char* p = before.data() + before.size(); p > title.data();) {
    const char* previous = g_utf8_prev_char(p);
    const GUnicodeScript its = g_unichar_get_script(g_utf8_get_char(previous));
    if (its != G_UNICODE_SCRIPT_COMMON && its != G_UNICODE_SCRIPT_INHERITED && its != G_UNICODE_SCRIPT_UNKNOWN) {
      if (previous < before.data()) letter = std::string_view(previous, std::size_t(p - previous));
      script = its;
      break;
    }
    p = previous;
  }
  // An ASCII letter or digit on either side stands for any other: the
  // space's run is the same beside each, and a list whose every word is
  // new meets each emoji beside many. The kerning of a space with the
  // letter after it, in its run, is that letter's own.
  auto standIn = [](std::string_view cluster) -> std::string_view {
    if (cluster.size() != 1) return cluster;
    return g_ascii_isalpha(cluster[0]) ? std::string_view("a") : g_ascii_isdigit(cluster[0]) ? std::string_view("0") : cluster;
  };
  auto answer = [&](int verdict) -> std::optional<int> {
    if (verdict == kUnknownPair) return std::nullopt;
    if (verdict == kShapedTogether) return spaceAfter;
    if (verdict != kFontsOwnSpace && verdict != kSpaceKerningNext) return verdict;
    const Letter& space = WordWidths::letter(' ');
    if (verdict == kFontsOwnSpace) return space.advance;
    const std::uint32_t next = firstCharOf(after);
    const int kerning = loneBox(next) ? 0 : WordWidths::letter(next).single ? pairKerning(' ', next) : kShapedTogether;
    // Further spaces are placed as the font's, kerning with nothing.
    if (kerning == kShapedTogether || (count > 1 && kerning != 0)) return std::nullopt;
    return space.advance + kerning;
  };
  // A pictograph alone beside one ASCII character: found by code.
  std::uint64_t pictographKey = 0;
  if (count == 1) {
    auto pictograph = [](std::string_view cluster) -> std::uint32_t {
      const unsigned char lead = static_cast<unsigned char>(cluster[0]);
      return lead >= 0xC0 && std::size_t(g_utf8_skip[lead]) == cluster.size() ? g_utf8_get_char(cluster.data()) : 0;
    };
    const std::string_view first = standIn(before), next = standIn(after);
    std::uint64_t side = 0, ascii = 0, c = 0;
    if (next.size() == 1 && static_cast<unsigned char>(next[0]) < 0x80 && (c = pictograph(before)) != 0) {
      ascii = static_cast<unsigned char>(next[0]);
    } else if (first.size() == 1 && static_cast<unsigned char>(first[0]) < 0x80 && (c = pictograph(after)) != 0) {
      ascii = static_cast<unsigned char>(first[0]);
      side = 1;
    }
    if (c != 0) pictographKey = c | ascii << 21 | side << 28 | std::uint64_t(script & 0x7F) << 29;
  }
  if (pictographKey != 0)
    if (const int* found = pictographSpaces_.find(pictographKey)) return answer(*found);
  thread_local std::string key;
  key.assign(1, char(script & 0x7F)).append(standIn(before)).append(std::size_t(count), ' ').append(standIn(after));
  if (pictographKey == 0)
    if (auto found = spacesBetween_.find(key); found != spacesBetween_.end()) return answer(found->second);
  thread_local std::string probe;
  probe.assign(letter).append(key, 1);
  // The run holding the space: of the font, left to right. Where it holds
  // the letter before, that letter of the font, the space is the one the
  // word's measure gave (kShapedTogether kept for it); an emoji selector
  // before it draws nothing and moves nothing. Where it holds the letter
  // after, one glyph, the two kern as a layout of the pair shows.
  int verdict = kUnknownPair;
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description_));
  GList* items =
      pango_itemize(pango_layout_get_context(layout_), probe.data(), 0, int(probe.size()), attributes, nullptr);
  const int beforeAt = int(letter.size()), spaceAt = beforeAt + int(standIn(before).size());
  for (GList* i = items; i; i = i->next) {
    const PangoItem* item = static_cast<const PangoItem*>(i->data);
    if (item->offset > spaceAt || item->offset + item->length <= spaceAt) continue;
    if (item->analysis.level != 0 || item->offset + item->length < spaceAt + count) break;
    const bool withPrevious = item->offset < spaceAt, withNext = item->offset + item->length > spaceAt + count;
    if (!sameFace(item->analysis.font, latin->font)) {
      // A space after an ideograph or kana of a fallback font, in their
      // run: that font's space, where no lookup touches it (nor the glyph
      // before it), before a run of its own.
      if (withPrevious && !withNext && count == 1 && item->offset <= beforeAt &&
          WordWidths::letter(lastCharOf(before)).untouched)
        verdict = untouchedFallbackSpace(item->analysis.font);
      // A space in the run of an emoji beside it (an emoji font's): that
      // font's space, where no lookup touches it, so an emoji before it and
      // one after it in the same run shape as each alone.
      else if ((!withPrevious || (item->offset <= beforeAt && mayStartApartCluster(firstCharOf(before)))) &&
               (!withNext || mayStartApartCluster(firstCharOf(after))))
        verdict = untouchedRunSpace(item->analysis.font);
      break;
    }
    if (withPrevious && !otherBefore && item->offset <= beforeAt) {
      verdict = kShapedTogether;
      break;
    }
    if ((withPrevious && lastCharOf(before) != 0xFE0F) || !WordWidths::letter(' ').single) break;
    verdict = withNext ? kSpaceKerningNext : kFontsOwnSpace;
    break;
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  pango_attr_list_unref(attributes);
  // Bounded as the joins are, past what a launch prepares for every emoji
  // of an emoji font (a few thousand meetings).
  if (pictographKey != 0) {
    pictographSpaces_.put(pictographKey, verdict);
  } else {
    if (spacesBetween_.size() >= 16384) spacesBetween_.clear();
    spacesBetween_.emplace(key, verdict);
  }
  return answer(verdict);
}

void WordWidths::PictographSpaces::put(std::uint64_t key, int verdict) {
  // Bounded as spacesBetween_ is.
  if (used >= 16384) {
    slots.assign(slots.size(), Slot{});
    used = 0;
  }
  if ((used + 1) * 2 > slots.size()) {
    std::vector<Slot> old(std::max<std::size_t>(1024, slots.size() * 2));
    old.swap(slots);
    for (const Slot& slot : old)
      if (slot.key != 0) slots[slotOf(slot.key)] = slot;
  }
  Slot& slot = slots[slotOf(key)];
  if (slot.key == 0) ++used;
  slot = {key, verdict};
}

// A word summed from letters and ending in a letter of its own (last, 0
// where it does not): the word and a space sum to it and the space's
// letter, moved by their pair, what the two measured together give.
int WordWidths::spaceAfterLetter(std::string_view word, std::uint32_t last, int wordWidth) {
  if (last != 0) {
    const int kerning = pairKerning(last, ' ');
    const Letter& space = letter(' ');
    if (kerning > kShapedTogether && space.single) return kerning + space.advance;
  }
  return spaceAfter(word, wordWidth);
}

// One character past ASCII (an ideograph, an emoji between others) summed
// as its letter alone; c is set to it. Empty for any other word, and where
// the letter does not sum.
std::optional<WordWidths::Extent> WordWidths::soleLetter(std::string_view word, std::uint32_t& c) {
  const unsigned char lead = word.empty() ? 0 : static_cast<unsigned char>(word[0]);
  if (lead < 0xC0 || std::size_t(g_utf8_skip[lead]) != word.size()) return std::nullopt;
  std::size_t at = 0;
  const std::optional<gunichar> decoded =
      decodeUtf8(reinterpret_cast<const unsigned char*>(word.data()), word.size(), at);
  if (!decoded) return std::nullopt;
  c = *decoded;
  const Letter& shape = letter(c);
  if (!shape.single || (!sumsAsLetters(c) && !shape.alone())) return std::nullopt;
  return Extent{shape.advance, shape.inkRight};
}

// ofBoxesAlone's text of more than one character or one not met lately:
// what fromLetters sums it to, without its pieces, a box's kerning with any
// letter beside it being nothing. Characters of three bytes whose letters
// were met lately are summed in a pass that keeps to few registers, the
// rest of the text left to sumBoxesAloneFrom.
bool WordWidths::sumBoxesAlone(std::string_view text, Extent& extent) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  int x = 0, inkRight = 0;
  while (p < end) {
    if ((p[0] & 0xF0) != 0xE0 || end - p < 3) break;
    const std::uint32_t c = (std::uint32_t(p[0] & 0x0F) << 12) | (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (c < kPagedLetters) break;
    // A list of ideographs meets more than the recent slots hold: a box
    // met before is found on its page.
    const RecentLetter& recent = recentLetters_[c % kRecentLetters];
    const Letter* known = recent.code == c ? recent.letter : knownBox(c);
    if (!known) break;
    const Letter& shape = *known;
    if (!shape.alone()) return false;
    if (shape.inkRight != 0) inkRight = std::max(inkRight, x + shape.inkRight);
    x += shape.advance;
    p += 3;
  }
  if (p == end && !text.empty()) {
    extent = {x, inkRight};
    return true;
  }
  return sumBoxesAloneFrom(text, std::size_t(p - reinterpret_cast<const unsigned char*>(text.data())), x, inkRight,
                           extent);
}

// The same from text's byte at on, given the sum of the boxes before it.
bool WordWidths::sumBoxesAloneFrom(std::string_view text, std::size_t at, int x, int inkRight, Extent& extent) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  if (text.empty()) return false;
  while (at < text.size()) {
    const std::optional<gunichar> c = decodeUtf8(bytes, text.size(), at);
    if (!c || *c < 0x80) return false;
    const Letter& shape = letter(*c);
    if (!shape.alone()) return false;
    if (shape.inkRight != 0) inkRight = std::max(inkRight, x + shape.inkRight);
    x += shape.advance;
  }
  extent = {x, inkRight};
  return true;
}

bool WordWidths::ofBoxScript(std::string_view text, Extent& extent) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  if (p == end || boxScriptBox_.width < 0) return false;
  int glyphs = 0;
  for (; p < end; p += 3) {
    // E0 A4 80 to E0 A5 BF (Devanagari), E0 B8 80 to E0 B9 BF (Thai).
    if (end - p < 3 || p[0] != 0xE0 || ((p[1] & 0xFE) != 0xA4 && (p[1] & 0xFE) != 0xB8) || (p[2] & 0xC0) != 0x80)
      return false;
    const std::uint32_t c = (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (!inBoxScript(c)) return false;
    unsigned char& known = boxScriptChars_[(c & 0x7F) | (c >= 0xE00 ? 0x80 : 0)];
    if (known == 0) known = g_unichar_type(c) != G_UNICODE_UNASSIGNED && noFontHas(c) ? 1 : 2;
    if (known != 1) return false;
    if (boxScriptBox_.width == 0 && c != 0xE33) {
      // The first such character met shows what a box of this font is.
      boxScriptBox_ = loneBoxOf(std::string_view(reinterpret_cast<const char*>(p), 3));
      if (boxScriptBox_.width < 0) return false;
    }
    // Thai's sara am is shaped as nikhahit and sara aa: two boxes.
    glyphs += c == 0xE33 ? 2 : 1;
  }
  if (boxScriptBox_.width == 0) return false;  // sara am alone: no lone box measured yet
  extent = {glyphs * boxScriptBox_.width, (glyphs - 1) * boxScriptBox_.width + boxScriptBox_.inkRight};
  return true;
}

// A character no font has, as a layout of it alone gives its box, found
// from Pango's itemizing and shaping of it without the layout: a layout of
// Thai also breaks it by the dictionary, and a fresh process's first one
// built Pango's dictionary on the main thread where its worker had not yet
// (25 ms on a loaded machine). Width below 0 where it is not one box.
WordWidths::Extent WordWidths::loneBoxOf(std::string_view one) {
  Extent box{-1, 0};
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description_));
  PangoContext* context = pango_layout_get_context(layout_);
  GList* items = pango_itemize(context, one.data(), 0, int(one.size()), attributes, nullptr);
  if (items && !items->next) {
    PangoItem* item = static_cast<PangoItem*>(items->data);
    PangoGlyphString* glyphs = pango_glyph_string_new();
    pango_shape_with_flags(one.data(), int(one.size()), one.data(), int(one.size()), &item->analysis, glyphs,
                           pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS
                                                                            : PANGO_SHAPE_NONE);
    PangoRectangle ink, logical;
    pango_glyph_string_extents(glyphs, item->analysis.font, &ink, &logical);
    if (glyphs->num_glyphs == 1 && (glyphs->glyphs[0].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0 && ink.width > 0 &&
        logical.width == glyphs->glyphs[0].geometry.width)
      box = {logical.width, ink.x + ink.width};
    pango_glyph_string_free(glyphs);
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  pango_attr_list_unref(attributes);
  return box;
}

bool WordWidths::thaiLettersAreBoxes() {
  if (thaiBoxes_ == 0) {
    thaiBoxes_ = 1;
    Extent box;
    for (std::uint32_t c = 0xE01; c <= 0xE4E && thaiBoxes_ == 1; ++c) {
      if (!textmeasure::thaiLetter(c)) continue;
      const char letter[] = {'\xE0', char(0x80 | (c >> 6)), char(0x80 | (c & 0x3F))};
      if (!ofBoxScript(std::string_view(letter, 3), box)) thaiBoxes_ = -1;
    }
  }
  return thaiBoxes_ == 1;
}

bool WordWidths::ofBoxScriptPiece(std::string_view text, const PangoLogAttr* attrs, int room, Extent whole,
                                  std::size_t& pieceBytes, Extent& piece) {
  if (boxScriptBox_.width <= 0 || text.size() < 6) return false;
  if (boxScriptHyphen_.width == 0) {
    thread_local std::vector<int> advances;
    boxScriptHyphen_.width = -1;
    if (glyphAdvances("\u2010", advances) && advances.size() == 1) {
      const PangoGlyphItem* run =
          static_cast<const PangoGlyphItem*>(pango_layout_get_line_readonly(layout_, 0)->runs->data);
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout_, &ink, &logical);
      if ((run->glyphs->glyphs[0].glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && logical.width == advances[0] &&
          ink.width > 0)
        boxScriptHyphen_ = {logical.width, ink.x + ink.width};
    }
  }
  if (boxScriptHyphen_.width < 0) return false;
  const int box = boxScriptBox_.width;
  // Widths grow with every character: the last break that fits, or the first.
  std::size_t bestBytes = 0;
  Extent best;
  int glyphs = 0;
  for (std::size_t at = 0, k = 1; at + 3 < text.size(); ++k) {
    const std::uint32_t c =
        (std::uint32_t(text[at + 1] & 0x3F) << 6) | (static_cast<unsigned char>(text[at + 2]) & 0x3F) | 0x800;
    glyphs += (c & 0xFFF) == 0xE33 ? 2 : 1;
    at += 3;
    const PangoLogAttr& after = attrs[k];
    if (!after.is_char_break) continue;
    if (after.break_removes_preceding) return false;
    Extent candidate{glyphs * box, (glyphs - 1) * box + boxScriptBox_.inkRight};
    if (after.break_inserts_hyphen) {
      candidate.inkRight = std::max(candidate.inkRight, candidate.width + boxScriptHyphen_.inkRight);
      candidate.width += boxScriptHyphen_.width;
    }
    if (bestBytes != 0 && candidate.width > room) break;
    bestBytes = at;
    best = candidate;
  }
  if (bestBytes == 0 || whole.width <= room) return false;
  pieceBytes = bestBytes;
  piece = best;
  return true;
}

bool WordWidths::ofLatinPiece(std::string_view word, int room, Extent whole, std::size_t& pieceBytes,
                              Extent& piece) {
  const std::size_t n = word.size();
  if (n < 2 || asciiPairs_.empty() || whole.width <= room) return false;
  for (char c : word)
    if (!g_ascii_isalpha(c) || !asciiLetters_[c - 0x20].single) return false;
  const Letter& hyphen = letter(0x2010);
  if (!hyphen.single || hyphen.box) return false;
  // Pango's break pass lets such a word break between any two of its
  // letters, each break adding a hyphen, and a line break nowhere inside.
  // Pango takes the letters' widths from the word shaped whole, where a
  // letter's advance carries its kerning with the next and letters joined
  // in one glyph share its advance, and adds the hyphen a break there adds:
  // the last break that fits, or the first. It shapes that piece with the
  // hyphen, and while the piece so shaped does not fit, takes the break
  // before (held to Pango over every width a few Pango units apart). From
  // the tables, where the letters before a break reach is known to a
  // letter's kerning; inside letters joined (fi, ffl), only that it lies
  // between where they start and end. Where a break is that close to the
  // line's end, the word is shaped whole for its letters' widths.
  constexpr int kInside = INT_MIN;
  thread_local std::vector<int> reach, doubt;
  reach.assign(n + 1, 0);
  doubt.assign(n + 1, 0);
  int x = 0;
  bool afterJoined = false;  // x does not reach the letter before k: joined letters end there
  for (std::size_t k = 1; k <= n; ++k) {
    if (k < n && k > 1 && reach[k - 1] != kInside && reach[k - 1] > room + doubt[k - 1]) {
      // Past the line's end beyond doubt: no break from here on fits, and
      // the letters after (a prefix measured again after each joined glyph)
      // are not needed. The whole word reaches its width and what its last
      // letter kerns with the space after it.
      const int kerning = pairKerning(static_cast<unsigned char>(word[n - 1]), ' ');
      if (kerning == kShapedTogether) return false;
      for (std::size_t after = k; after < n; ++after) reach[after] = reach[k - 1];
      reach[n] = whole.width + kerning;
      doubt[n] = std::abs(kerning) + 16;
      break;
    }
    const unsigned char c = static_cast<unsigned char>(word[k - 1]);
    int kerning = 0;
    if (k < n) {
      // Most pairs are in the table already: read inline.
      const unsigned char next = static_cast<unsigned char>(word[k]);
      const int kept = asciiPairs_[(c - 0x20u) * 95 + (next - 0x20u)];
      kerning = kept > kJoinedAsciiPair ? kept : pairKerning(c, next);
      if (kerning == kShapedTogether) {
        reach[k] = kInside;
        afterJoined = true;
        continue;
      }
    } else {
      // The whole word, with what its last letter kerns with the space
      // after it: the breaks after it are further still.
      kerning = pairKerning(c, ' ');
      if (kerning == kShapedTogether) return false;
    }
    if (afterJoined) {
      x = of(word.substr(0, k)).width + kerning;
      afterJoined = false;
    } else {
      x += asciiLetters_[c - 0x20].advance + kerning;
    }
    reach[k] = x;
    doubt[k] = std::abs(kerning) + 16;
  }
  // The whole word must be past room beyond doubt.
  if (reach[n] - room < doubt[n]) return false;
  std::size_t best = 0;
  bool inDoubt = false;
  for (std::size_t k = 1; k < n; ++k) {
    const int added = hyphen.advance;
    int low = reach[k], high = reach[k], margin = doubt[k];
    if (reach[k] == kInside) {
      std::size_t from = k - 1, to = k + 1;
      while (from > 0 && reach[from] == kInside) --from;
      while (reach[to] == kInside) ++to;
      low = from > 0 ? reach[from] - doubt[from] : 0;
      high = reach[to] + doubt[to];
      margin = 16;
    }
    if (best != 0) {
      if (low + added > room + margin) break;
      if (high + added > room - margin) {
        inDoubt = true;
        break;
      }
    }
    best = k;
  }
  if (inDoubt) {
    // About one long word of random letters in a hundred, fi or ff at the
    // line's end mostly, where laying out the title cost more than the rest.
    thread_local std::vector<int> widths;
    if (!logicalWidthsOf(word, widths)) return false;
    best = 1;
    int shaped = widths[0];
    for (std::size_t k = 2; k < n && shaped + widths[k - 1] + hyphen.advance <= room; ++k) {
      shaped += widths[k - 1];
      best = k;
    }
  }
  if (best == 0) return false;
  piece = withHyphen(word.substr(0, best));
  while (best > 1 && piece.width > room) piece = withHyphen(word.substr(0, --best));
  pieceBytes = best;
  return true;
}

bool WordWidths::logicalWidthsOf(std::string_view word, std::vector<int>& widths) {
  // Shaped as the line's run holds it, with the space after it.
  if (!latinAnalysis()) return false;
  thread_local std::string text;
  text.assign(word.data(), word.size()).push_back(' ');
  shapeLatin(text);
  for (int g = 0; g < sweepGlyphs_->num_glyphs; ++g)
    if ((sweepGlyphs_->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) return false;
  widths.resize(text.size());
  pango_glyph_string_get_logical_widths(sweepGlyphs_, text.data(), int(text.size()), 0, widths.data());
  return true;
}

WordWidths::Extent WordWidths::withHyphen(std::string_view piece) {
  // The piece's letters summed, then the hyphen's pair and letter, as the
  // letters of the two together are summed; the piece laid out where
  // its letters are not all summed that way.
  const char* stopped = nullptr;
  if (shapesWordByWord(0x2010) && sumsAsLetters(0x2010) && !piece.empty())
    if (std::optional<Extent> letters = sumAsciiLetters<false>(piece.data(), piece.data() + piece.size(), stopped)) {
      const Letter& hyphen = letter(0x2010);
      const int kerning = pairKerning(static_cast<unsigned char>(piece.back()), 0x2010);
      if (hyphen.single && kerning != kShapedTogether) {
        const int x = letters->width + kerning;
        return {x + hyphen.advance, hyphen.inkRight != 0 ? std::max(letters->inkRight, x + hyphen.inkRight)
                                                         : letters->inkRight};
      }
    }
  thread_local std::string hyphenated;
  hyphenated.assign(piece.data(), piece.size());
  hyphenated += "\u2010";
  return of(hyphenated);
}

bool WordWidths::reachBefore(std::string_view word, std::size_t at, int& reach, int& doubt) {
  if (at == 0 || at >= word.size()) return false;
  const int kerning = pairKerning(static_cast<unsigned char>(word[at - 1]), static_cast<unsigned char>(word[at]));
  if (kerning != kShapedTogether) {
    reach = of(word.substr(0, at)).width + kerning;
    doubt = std::abs(kerning) + 16;
    return true;
  }
  // Inside letters joined in one glyph (fi, ffl), which Pango shares among
  // them: somewhere between where the joined letters start and end.
  std::size_t from = at - 1, to = at + 1;
  while (from > 0 && pairKerning(static_cast<unsigned char>(word[from - 1]), static_cast<unsigned char>(word[from])) ==
                         kShapedTogether)
    --from;
  while (to < word.size() &&
         pairKerning(static_cast<unsigned char>(word[to - 1]), static_cast<unsigned char>(word[to])) == kShapedTogether)
    ++to;
  const int low = from > 0 ? of(word.substr(0, from)).width : 0;
  const int high = of(word.substr(0, to)).width;
  // What the letters around the joined ones kern with them, either way.
  int around = 0;
  if (from > 0) around += std::abs(pairKerning(static_cast<unsigned char>(word[from - 1]), static_cast<unsigned char>(word[from])));
  if (to < word.size()) around += std::abs(pairKerning(static_cast<unsigned char>(word[to - 1]), static_cast<unsigned char>(word[to])));
  reach = low + (high - low) / 2;
  doubt = (high - low) / 2 + around + 16;
  return true;
}

int WordWidths::hyphenAdvance() {
  const Letter& hyphen = letter(0x2010);
  return hyphen.single && !hyphen.box ? hyphen.advance : 0;
}

WordWidths::Spaced WordWidths::ofWithSpaceAfter(std::string_view word, bool spaced) {
  // Printable ASCII whose letters and pairs are known sums faster than any
  // look-up; words past it (accents, other scripts) and words with joined
  // letters cost a pass over their pieces and a hash per pair, and a list's
  // titles repeat their words: those are kept whole.
  const char* stopped = nullptr;
  if (std::optional<Extent> summed = sumAsciiLetters<false>(word.data(), word.data() + word.size(), stopped)) {
    if (!spaced) return {*summed, 0};
    return {*summed, spaceAfterLetter(word, static_cast<unsigned char>(word.back()), summed->width)};
  }
  // A word of Greek, Cyrillic, Hebrew or Arabic letters (lead bytes 0xCD to
  // 0xDB) sums from its letters and pairs in a pass of table look-ups,
  // cheaper than finding it among the words kept, which a list of other
  // people's messages misses nearly every time: kept only where it does not sum.
  if (const unsigned char lead = word.empty() ? 0 : static_cast<unsigned char>(word[0]); lead >= 0xCD && lead <= 0xDB)
    if (int space = 0; std::optional<Extent> summed = summedInItsScript(word, spaced ? &space : nullptr))
      return {*summed, space};
  // One character past ASCII with nothing after it (an ideograph or emoji
  // between others, a segment of its own): its letter alone, without a
  // look-up by text.
  std::uint32_t sole = 0;
  if (!spaced)
    if (std::optional<Extent> alone = soleLetter(word, sole)) return {*alone, 0};
  // Latin letters with accents sum from their letters and pairs in one
  // pass, cheaper than finding the word among those kept, which a list of
  // other people's messages misses nearly every time: kept only where they
  // do not sum.
  bool joined = false;
  if (std::uint32_t last = 0; std::optional<Extent> summed = sumLatinLetters(word, last, joined))
    return {*summed, spaced ? spaceAfterLetter(word, last, summed->width) : 0};
  // So do those with letters the font joins (fi, ffl), from their pieces,
  // each piece and join kept by its text.
  if (std::uint32_t last = 0; joined)
    if (std::optional<Extent> summed = fromLetters(word, &last); summed && last != 0)
      return {*summed, spaced ? spaceAfterLetter(word, last, summed->width) : 0};
  auto found = segments_.find(word);
  if (found != segments_.end() && (!spaced || found->second.spaceAfter != kUnknownPair))
    return {found->second.extent, spaced ? found->second.spaceAfter : 0};
  const Spaced measured = measureWithSpaceAfter(word, spaced);
  if (found == segments_.end()) {
    // Bounded as the widths are.
    if (segments_.size() >= 16384) segments_.clear();
    found = segments_.emplace(word, LaidOut{measured.extent}).first;
  }
  if (spaced) found->second.spaceAfter = measured.spaceAfter;
  return measured;
}

// What fromLetters sums a word of printable ASCII, Latin letters of two
// bytes (U+00A0 to U+024F), and letters and boxes standing alone of three
// or four, to where each is a letter of its own and no pair joins, in one
// pass without its pieces; last is set to its last letter.
// Empty for any other word; joined set where it stopped at a pair the
// font joins.
std::optional<WordWidths::Extent> WordWidths::sumLatinLetters(std::string_view word, std::uint32_t& last,
                                                             bool& joined) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(word.data());
  const unsigned char* const end = p + word.size();
  int x = 0, inkRight = 0;
  std::uint32_t previous = 0;  // 0 after a pictograph
  bool any = false;
  while (p < end) {
    std::uint32_t c = *p;
    if (c < 0x80) {
      if (c - 0x20u >= 95u) return std::nullopt;
      ++p;
    } else if (c < 0xE0) {
      if (c < 0xC2 || c > 0xC9 || end - p < 2 || (p[1] & 0xC0) != 0x80) return std::nullopt;
      c = ((c & 0x1F) << 6) | (p[1] & 0x3F);
      if (c < kLatinRowsFrom || c == 0xAD) return std::nullopt;
      p += 2;
    } else {
      // Past them, Latin's punctuation and currency signs, and boxes
      // standing alone (an ideograph or pictograph no font has, met with no
      // break beside a letter), which nothing moves.
      std::size_t at = std::size_t(p - reinterpret_cast<const unsigned char*>(word.data()));
      const std::optional<gunichar> decoded =
          decodeUtf8(reinterpret_cast<const unsigned char*>(word.data()), word.size(), at);
      if (!decoded) return std::nullopt;
      c = *decoded;
      if (!sumsAsLetters(c) && !letter(c).alone()) {
        // An emoji of one character stuck to letters, in a run of its own:
        // as wide as alone, meeting its neighbours across runs.
        const std::size_t start = std::size_t(p - reinterpret_cast<const unsigned char*>(word.data()));
        const Letter* alone = stuckPictograph(word, start, at, c, previous);
        if (!alone) return std::nullopt;
        if (alone->inkRight != 0) inkRight = std::max(inkRight, x + alone->inkRight);
        x += alone->advance;
        previous = 0;
        any = true;
        p = reinterpret_cast<const unsigned char*>(word.data()) + at;
        continue;
      }
      p = reinterpret_cast<const unsigned char*>(word.data()) + at;
    }
    const Letter& shape = letter(c);
    if (!shape.single) return std::nullopt;
    if (previous != 0) {
      // Most of an accented word's pairs are ASCII's, found in their table
      // without the call.
      const std::int16_t known = previous - 0x20u < 95u && c - 0x20u < 95u && !asciiPairs_.empty()
                                     ? asciiPairs_[(previous - 0x20) * 95 + (c - 0x20)]
                                     : kUnknownAsciiPair;
      const int kerning = known > kJoinedAsciiPair ? known : pairKerning(previous, c);
      if (kerning == kShapedTogether) {
        joined = true;
        return std::nullopt;
      }
      x += kerning;
    }
    if (shape.inkRight != 0) inkRight = std::max(inkRight, x + shape.inkRight);
    x += shape.advance;
    previous = c;
    any = true;
  }
  if (!any) return std::nullopt;
  last = previous;
  return Extent{x, inkRight};
}

// The letter of the pictograph c (from byte start to end of word, previous
// before it, 0 at the word's start or after another pictograph) where it is
// a cluster of its own that fromLetters sums as an apart piece of one
// glyph; null otherwise. Kept out of sumLatinLetters, whose loop every
// accented word runs.
[[gnu::noinline]] const WordWidths::Letter* WordWidths::stuckPictograph(std::string_view word, std::size_t start, std::size_t end,
                                                      std::uint32_t c, std::uint32_t previous) {
  if (!mayStartApartCluster(c) || clusterEnd(word, start) != end) return nullptr;
  if (start > 0 && (previous == 0 || !besideApartCluster(previous))) return nullptr;
  if (end < word.size() && !besideApartCluster(g_utf8_get_char(word.data() + end))) return nullptr;
  if ((start > 0 || end < word.size()) && !apartCluster(word.substr(start, end - start))) return nullptr;
  const Letter& shape = letter(c);
  return shape.single ? &shape : nullptr;
}

WordWidths::Spaced WordWidths::measureWithSpaceAfter(std::string_view word, bool spaced) {
  // A word of an alphabet shaped directly (Greek to Arabic: lead bytes 0xCD
  // to 0xDB), with the space after it in its own run.
  if (const unsigned char lead = word.empty() ? 0 : static_cast<unsigned char>(word[0]); lead >= 0xCD && lead <= 0xDB)
    if (int space = 0; std::optional<Extent> shaped = shapedInItsScript(word, spaced ? &space : nullptr))
      return {*shaped, space};
  std::uint32_t last = 0;
  if (std::optional<Extent> summed = fromLetters(word, &last)) {
    if (!spaced) return {*summed, 0};
    return {*summed, spaceAfterLetter(word, last, summed->width)};
  }
  if (std::optional<Spaced> apart = wordThenApartCluster(word, spaced)) return *apart;
  // A word laid out whole keeps the space after it with its width.
  const Extent extent = fromLayout(word);
  if (!spaced) return {extent, 0};
  if (auto found = words_.find(word); found != words_.end() && found->second.spaceAfter != kUnknownPair)
    return {extent, found->second.spaceAfter};
  const int space = spaceAfter(word, extent.width);
  if (auto found = words_.find(word); found != words_.end()) found->second.spaceAfter = space;
  return {extent, space};
}

// A word, a space and an emoji or pictograph in a run of its own, which the
// break pass keeps on one line (one that may not start a line, as an
// exclamation mark may not): the word and the cluster side by side, the
// space between them as their meeting in the title gives it. A layout of
// such a segment decoded the emoji's picture for its ink, a new one for
// every new word before it. Empty for any other word, and where the space
// is not known so (the space after the cluster too, where asked for).
std::optional<WordWidths::Spaced> WordWidths::wordThenApartCluster(std::string_view word, bool spaced) {
  const std::size_t space = word.find(' ');
  if (space == std::string_view::npos || space == 0 || space + 1 >= word.size()) return std::nullopt;
  const std::string_view first = word.substr(0, space), cluster = word.substr(space + 1);
  if (!mayStartApartCluster(firstCharOf(cluster)) || clusterEnd(cluster, 0) != cluster.size() ||
      !g_utf8_validate(cluster.data(), gssize(cluster.size()), nullptr))
    return std::nullopt;
  const unsigned char apartness = apartnessOf(cluster);
  if (!(apartness & kApart) || (spaced && !(apartness & kSpaceOfTheFont))) return std::nullopt;
  const Spaced before = ofWithSpaceAfter(first, true);
  const std::optional<int> between = spaceBetween(word, first, cluster, before.spaceAfter, 1);
  if (!between) return std::nullopt;
  const Extent after = clusterExtent(cluster);
  const int x = before.extent.width + *between;
  const int inkRight = after.inkRight != 0 ? std::max(before.extent.inkRight, x + after.inkRight) : before.extent.inkRight;
  return Spaced{{x + after.width, inkRight}, spaced ? space_ : 0};
}

WordWidths::Extent WordWidths::fromLayout(std::string_view word) {
  if (auto found = words_.find(word); found != words_.end()) return found->second.extent;
  if (std::optional<Extent> shaped = shapedInItsScript(word)) return *shaped;
  // An emoji sequence or a pictograph with its selector: its run alone.
  Extent extent;
  if (int glyphs = 0; word.size() > 1 && g_utf8_validate(word.data(), gssize(word.size()), nullptr) &&
                      mayStartApartCluster(firstCharOf(word)) &&
                      clusterEnd(word, 0) == word.size() && oneRunAlone(word, extent, glyphs)) {
    if (words_.size() >= 65536) words_.clear();
    words_.emplace(word, LaidOut{extent});
    return extent;
  }
  ++laidOut_;
  setLayoutText(word);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout_, &ink, &logical);
  extent = {logical.width, ink.width > 0 ? ink.x + ink.width : 0};
  // Bounded: a long session's words start afresh rather than grow without end.
  if (words_.size() >= 65536) words_.clear();
  words_.emplace(word, LaidOut{extent});
  return extent;
}

void WordWidths::forgetDrawn() {
  for (auto& [word, shaped] : drawn_) {
    if (shaped.glyphs) pango_glyph_string_free(shaped.glyphs);
    if (shaped.font) g_object_unref(shaped.font);
  }
  drawn_.clear();
}

const WordWidths::Glyphs* WordWidths::glyphsOf(std::string_view word) {
  if (auto found = drawn_.find(word); found != drawn_.end()) return found->second.glyphs ? &found->second : nullptr;
  setLayoutText(word);
  Glyphs shaped;
  // One line of one run starting at the line's left edge: drawing its glyphs
  // at the baseline is exactly what drawing the layout does.
  if (pango_layout_get_line_count(layout_) == 1) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (line && line->runs && !line->runs->next) {
      auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
      PangoRectangle lineLogical;
      pango_layout_line_get_extents(line, nullptr, &lineLogical);
      if (run && run->item && run->item->analysis.font && run->y_offset == 0 && run->start_x_offset == 0 &&
          lineLogical.x == 0) {
        shaped.font = PANGO_FONT(g_object_ref(run->item->analysis.font));
        shaped.glyphs = pango_glyph_string_copy(run->glyphs);
      }
    }
  }
  // Bounded as the widths are.
  if (drawn_.size() >= 16384) forgetDrawn();
  auto [at, added] = drawn_.emplace(word, shaped);
  return at->second.glyphs ? &at->second : nullptr;
}

WordWidths& wordWidthsFor(const std::string& family, bool bold, bool italic, double size) {
  struct Entry {
    std::string family;
    bool bold;
    bool italic;
    double size;
    std::unique_ptr<WordWidths> widths;
  };
  // A handful of fonts in practice: a list searched from the last one used.
  thread_local std::vector<Entry> tables;
  thread_local std::size_t last = 0;
  auto matches = [&](const Entry& e) {
    return e.size == size && e.bold == bold && e.italic == italic && e.family == family;
  };
  if (last < tables.size() && matches(tables[last])) return *tables[last].widths;
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (matches(tables[i])) {
      last = i;
      return *tables[i].widths;
    }
  tables.push_back({family, bold, italic, size, std::make_unique<WordWidths>(family, bold, italic, size)});
  last = tables.size() - 1;
  return *tables.back().widths;
}

namespace {

// Whether each word of text (good UTF-8; words are what spaces separate)
// has letters of one alphabet at most (Latin, Greek or Cyrillic) and
// nothing but digits before its first letter. Pango's runs of such a title
// change script only at a space: a character of no script of its own goes
// with the letters before it, which are the word's own (a bracket closing
// with the one that opened it, after the letters too), and a word of no
// letters shapes as it does in any alphabet's run.
bool wordsOfOneAlphabetEach(std::string_view text) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  unsigned alphabet = 0;       // the kind of the word's letters so far
  bool beforeLetters = false;  // something but digits before the word's first letter
  for (std::size_t at = 0; at < text.size();) {
    gunichar c = bytes[at];
    // Inside a word of one alphabet so far, a character of two bytes from
    // its own blocks (Latin's from U+00C0 to U+027F, Greek's from U+0380,
    // Cyrillic's from U+0400 to U+04FF) is a letter of that alphabet or no
    // letter at all: it changes nothing, and is passed without decoding.
    if (alphabet != 0 && c >= 0xC3 && at + 1 < text.size() && (bytes[at + 1] & 0xC0) == 0x80 &&
        (alphabet == kCyrillicLetters ? c >= 0xD0 && c <= 0xD3
         : alphabet == kGreekLetters  ? c == 0xCE || c == 0xCF
                                      : c <= 0xC9)) {
      at += 2;
      continue;
    }
    if (c < 0x80) {
      ++at;
    } else if (std::optional<gunichar> decoded = decodeUtf8(bytes, text.size(), at)) {
      c = *decoded;
    } else {
      return false;
    }
    if (c == ' ') {
      alphabet = 0;
      beforeLetters = false;
    } else if (const unsigned kind = charInfo(c).kind & (kLatinLetters | kGreekLetters | kCyrillicLetters)) {
      if ((alphabet != 0 && alphabet != kind) || (alphabet == 0 && beforeLetters)) return false;
      alphabet = kind;
    } else if (alphabet == 0 && !(c < 0x80 ? g_ascii_isdigit(char(c)) : g_unichar_isdigit(c))) {
      beforeLetters = true;
    }
  }
  return true;
}

// Whether each word of text (good UTF-8; words are what spaces separate)
// is all letters of one direction: ASCII letters, or Hebrew or Arabic
// letters. A line of such words is its words' widths and spaces in any
// order the bidirectional rules draw it; a digit, mark or punctuation
// takes its level and its run from its neighbours, which a word alone
// does not show.
bool wordsOfOneDirectionEach(std::string_view text) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  int direction = 0;  // of the word's letters so far: 1 left to right, -1 right to left
  for (std::size_t at = 0; at < text.size();) {
    gunichar c = bytes[at];
    if (c < 0x80) {
      ++at;
    } else if (std::optional<gunichar> decoded = decodeUtf8(bytes, text.size(), at)) {
      c = *decoded;
    } else {
      return false;
    }
    if (c == ' ') {
      direction = 0;
      continue;
    }
    const int of = c < 0x80 ? (g_ascii_isalpha(char(c)) ? 1 : 0)
                   : (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x621 && c <= 0x64A) ? -1
                                                                              : 0;
    if (of == 0 || (direction != 0 && of != direction)) return false;
    direction = of;
  }
  return true;
}

// Whether each word of text (good UTF-8) after its first starts with a
// Hebrew or Arabic letter. Where another face than Latin's gives those
// letters, a word starting otherwise (digits, a bracket) after them takes
// that face while it has the character, as the word alone does not.
bool laterWordsStartRightToLeft(std::string_view text) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (bytes[at] != ' ' || at + 1 >= text.size() || bytes[at + 1] == ' ') continue;
    std::size_t next = at + 1;
    const std::optional<gunichar> c = decodeUtf8(bytes, text.size(), next);
    if (!c || !((*c >= 0x5D0 && *c <= 0x5EA) || (*c >= 0x621 && *c <= 0x64A))) return false;
  }
  return true;
}

// Text with no space at either end whose only break opportunities are
// after its runs of spaces (breaksOnlyAfterSpaces, so printable ASCII):
// most titles. Its words are then simply what the spaces separate.
bool plainAsciiWords(const std::string& text) {
  if (text.front() == ' ' || text.back() == ' ') return false;
  return breaksOnlyAfterSpaces(text);
}

// Plain text but for tabs, each between two ASCII letters or digits: a
// line breaks after each tab as after a space, and nowhere but there and
// after its spaces.
bool tabbedAsciiWords(const std::string& text) {
  thread_local std::string spaced;
  spaced = text;
  for (std::size_t at = 0; at < spaced.size(); ++at) {
    if (spaced[at] != '\t') continue;
    if (at == 0 || at + 1 == spaced.size() || !g_ascii_isalnum(spaced[at - 1]) || !g_ascii_isalnum(spaced[at + 1]))
      return false;
    spaced[at] = ' ';
  }
  return plainAsciiWords(spaced);
}

// Printable ASCII with soft hyphens, each between two ASCII letters, and
// no space at either end: plain once they are taken out. Sets the text
// without them and where each was in it (a break before that byte).
bool softHyphenedAsciiWords(const std::string& text, std::string& unhyphenated, std::vector<std::uint32_t>& softAt) {
  unhyphenated.clear();
  softAt.clear();
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xAD) {
      if (unhyphenated.empty() || at + 2 >= text.size() || !g_ascii_isalpha(unhyphenated.back()) ||
          !g_ascii_isalpha(text[at + 2]))
        return false;
      softAt.push_back(std::uint32_t(unhyphenated.size()));
      ++at;
      continue;
    }
    if (c < 0x20 || c >= 0x7F) return false;
    unhyphenated += char(c);
  }
  return !unhyphenated.empty() && plainAsciiWords(unhyphenated);
}

// Words placed on lines as Pango breaks them, the widest line kept.
struct LineFiller {
  int room;       // the line's width
  int maxLines;   // 0: no limit
  int space;      // a space's width
  int lines = 0;
  int widest = 0;
  bool lineOpen = false;
  int x = 0;      // where the next word starts on the open line
  int right = 0;  // the open line's right edge: logical or ink, whichever is further
  // Words of one direction, right to left: a line draws its first word
  // rightmost, so a word's ink passing its advance passes the line's end
  // by that less the words before it; the most of that is kept apart.
  bool rightToLeft = false;
  int overhang = 0;

  int lineRight() const { return right + overhang; }

  enum class Placed { Next, Full, TooWide };
  // A word and the spaces after it, or with none, what shaping it with the
  // next word adds (join) while both are on the line.
  Placed add(WordWidths::Extent word, int trailing, int join = 0) { return add(word, trailing, join, space); }
  // The same where the spaces are of the word's own font (one its letters
  // came from in place of the line's).
  Placed add(WordWidths::Extent word, int trailing, int join, int space) {
    // Breaking after this word leaves its last space out of the line's width.
    const int end = word.width + std::max(0, trailing - 1) * space;
    // Whether it fits is what it measures shaped alone, as Pango shapes the
    // piece it breaks off; staying on the line, it moves the next one by the join.
    if (lineOpen && x + end > room) {
      widest = std::max(widest, lineRight());
      lineOpen = false;
      if (++lines == maxLines) return Placed::Full;  // the lines past the limit are not shown
    }
    if (!lineOpen) {
      // Pango breaks inside a word too wide for a line, and may hyphenate it.
      if (end > room) return Placed::TooWide;
      lineOpen = true;
      x = 0;
      right = 0;
      overhang = 0;
    }
    if (rightToLeft) {
      right = std::max(right, x + end);
      if (word.inkRight != 0) overhang = std::max(overhang, word.inkRight - word.width - x);
    } else {
      right = std::max({right, x + end, x + word.inkRight});
    }
    x += word.width + trailing * space + join;
    return Placed::Next;
  }
  // A tab after the word last placed, with no space between: what follows
  // starts at the first multiple of stop at least minimum past the word's
  // end. Past the line's end, the tab ends the line as a space does, and
  // counts for nothing in its width.
  bool tab(int stop, int minimum) {
    if (!lineOpen || stop <= 0 || x + minimum < 0) return false;
    x = (x + minimum + stop - 1) / stop * stop;
    return true;
  }
  // Whether a word and its spaces, as add places them, stay on the open
  // line, or where none is open, fit a line of their own.
  bool fits(WordWidths::Extent word, int trailing, int wordsSpace) const {
    const int end = word.width + std::max(0, trailing - 1) * wordsSpace;
    return lineOpen ? x + end <= room : end <= room;
  }
  // The open line ends before the next word.
  Placed endLine() {
    widest = std::max(widest, lineRight());
    lineOpen = false;
    return ++lines == maxLines ? Placed::Full : Placed::Next;
  }
  // The line ends with a piece of a word broken inside it: after what the
  // open line holds, or alone.
  Placed endLineWith(WordWidths::Extent piece) {
    const int at = lineOpen ? x : 0;
    widest = std::max({widest, lineOpen ? lineRight() : 0, at + piece.width, at + piece.inkRight});
    lineOpen = false;
    return ++lines == maxLines ? Placed::Full : Placed::Next;
  }
  // A line of its own holding a piece of a word broken inside it (the
  // line is not open).
  Placed addLine(WordWidths::Extent piece) {
    widest = std::max({widest, piece.width, piece.inkRight});
    return ++lines == maxLines ? Placed::Full : Placed::Next;
  }
  int finish() {
    if (lineOpen) {
      widest = std::max(widest, lineRight());
      ++lines;
      lineOpen = false;
    }
    return widest;
  }
};

// The Thai runs of the last title fillsLines measured in a Thai font, by
// where each lies in it: a title that does not fill its lines is wrapped
// next, and its runs were summed again cell by cell.
struct ThaiRunsMeasured {
  std::string text;
  const WordWidths* widths = nullptr;
  struct Run {
    std::uint32_t from, size;
    WordWidths::Extent extent;
  };
  std::vector<Run> runs;
};
ThaiRunsMeasured& thaiRunsMeasured() {
  thread_local ThaiRunsMeasured measured;
  return measured;
}

}  // namespace

std::optional<Size> measureWrappedWords(const std::string& text, const Font& font, double maxWidth, int maxLines) {
  if (!(std::isfinite(maxWidth) && maxWidth > 0)) return std::nullopt;
  maxWidth = std::min(maxWidth, 1e6);
  if (maxLines < 0) maxLines = 0;
  if (text.empty()) return Size{0, 0};
  const bool plain = plainAsciiWords(text);
  const bool tabbed = !plain && text.find('\t') != std::string::npos;
  if (tabbed && !tabbedAsciiWords(text)) return std::nullopt;
  // Soft hyphens: the text without them, and where each was in it.
  thread_local std::string unhyphenated;
  thread_local std::vector<std::uint32_t> softAt;
  const bool soft = !plain && !tabbed && text.find("\xC2\xAD") != std::string::npos &&
                    softHyphenedAsciiWords(text, unhyphenated, softAt);

  // A list asks for one font row after row: its table and line height are
  // kept rather than found from the font's name each time (tables are never
  // dropped, so the pointer stays good).
  struct LastFont {
    std::string name;
    bool bold = false, italic = false;
    double pointSize = -1;
    WordWidths* widths = nullptr;
    double lineHeight = 0;
  };
  thread_local LastFont last;
  if (!last.widths || last.pointSize != font.pointSize || last.bold != font.bold || last.italic != font.italic ||
      last.name != font.name) {
    last.widths = &wordWidthsFor(TextLayout::familyFor(font), font.bold, font.italic,
                                 TextLayout::usablePointSize(font.pointSize));
    last.lineHeight = TextLayout::lineHeightOf(font);
    last.name = font.name;
    last.bold = font.bold;
    last.italic = font.italic;
    last.pointSize = font.pointSize;
  }
  WordWidths& widths = *last.widths;
  // The title's Thai runs as fillsLines measured them, where it did.
  const ThaiRunsMeasured& thaiMeasured = thaiRunsMeasured();
  const bool thaiMeasuredHere = thaiMeasured.widths == &widths && !thaiMeasured.runs.empty() && thaiMeasured.text == text;
  std::size_t nextThaiMeasured = 0;

  bool rightToLeft = false, leftToRight = false, mixedDirections = false;
  bool hebrew = false, arabic = false;  // letters of either block (right to left) in it
  bool spacedOnly = false;  // breaks only after its spaces (breaksOnlyAfterSpacesIn)
  bool whole = false;       // its characters are in codes, infos and starts, for the break pass over all
  bool pastAscii = false;   // a character past ASCII in it
  // Every character past ASCII is below U+2000 and of the Latin run's font
  // (Cyrillic, Greek, accented Latin): no glyph of another font meets any
  // of its spaces, found as the characters are looked at rather than
  // around each space.
  bool ofLatinsFont = true;
  thread_local std::vector<std::uint32_t> codes, starts;
  thread_local std::vector<CharInfo> infos;
  unsigned alphabets = 0;  // Latin 1, Greek 2, Cyrillic 4
  bool boxScripts = false;  // Thai or Devanagari in it (WordWidths::inBoxScript)
  bool dictionary = false;  // Thai in it
  if (!plain && !tabbed && !soft) {
    // What the characters are, ORed; broken UTF-8 is left to Pango. Most
    // such titles break only after their spaces and need nothing stored
    // per character, and most of a title's characters are ASCII even in
    // other scripts (spaces, digits): a table look-up each.
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    unsigned seen = 0;
    // A title that starts with ideographs, kana, syllables or emoji (from
    // U+3000 on: UTF-8 lead bytes from E3) mostly has them run together,
    // all for the break pass: its characters are stored as they are
    // checked, for one pass over all.
    whole = bytes[0] >= 0xE3;
    for (std::size_t at = 0; at < size && !whole;) {
      std::uint64_t eight;
      if (at + 8 <= size && (std::memcpy(&eight, bytes + at, 8), (eight & 0x8080808080808080u) == 0)) {
        seen |= kAsciiSeen[bytes[at]] | kAsciiSeen[bytes[at + 1]] | kAsciiSeen[bytes[at + 2]] |
                kAsciiSeen[bytes[at + 3]] | kAsciiSeen[bytes[at + 4]] | kAsciiSeen[bytes[at + 5]] |
                kAsciiSeen[bytes[at + 6]] | kAsciiSeen[bytes[at + 7]];
        at += 8;
        continue;
      }
      if (bytes[at] < 0x80) {
        seen |= kAsciiSeen[bytes[at++]];
        continue;
      }
      const std::optional<gunichar> decoded = decodeUtf8(bytes, size, at);
      if (!decoded) return std::nullopt;
      const CharInfo info = charInfo(*decoded);
      if (!(info.kind & kWraps)) return std::nullopt;
      seen |= seenOf(info);
      pastAscii = true;
      ofLatinsFont = ofLatinsFont && *decoded < 0x2000 && widths.ofLatinsFont(*decoded);
    }
    pastAscii = pastAscii || whole;
    ofLatinsFont = ofLatinsFont && !whole;
    if (whole && !decodeWhole(text, codes, infos, starts, seen)) return std::nullopt;
    if (seen & kSeenUnwrapped) return std::nullopt;
    const unsigned kinds = seen & 0xFF, spaced = (seen >> 8) & 0xFF;
    boxScripts = (kinds & kBoxScript) != 0;
    dictionary = (kinds & kDictionary) != 0;
    spacedOnly = !boxScripts && breaksOnlyAfterSpacesIn(text, spaced);
    rightToLeft = (kinds & kRightToLeft) != 0;
    leftToRight = (kinds & kLeftToRightLetter) != 0;
    alphabets = (kinds & kLatinLetters ? 1 : 0) | (kinds & kGreekLetters ? 2 : 0) | (kinds & kCyrillicLetters ? 4 : 0);
    // Right-to-left words beside left-to-right ones share their spaces
    // with runs of either direction: only words of letters alone, each of
    // one direction, of Latin's face (checked once the font is known).
    mixedDirections = rightToLeft && leftToRight;
    hebrew = rightToLeft && text.find("\xD7") != std::string::npos;  // lead bytes of U+05C0 to U+05FF
    arabic = rightToLeft && (text.find("\xD8") != std::string::npos || text.find("\xD9") != std::string::npos ||
                             text.find("\xDA") != std::string::npos || text.find("\xDB") != std::string::npos);
    if (mixedDirections && !(spacedOnly && wordsOfOneDirectionEach(text))) return std::nullopt;
    // Punctuation takes the script of the letters around it, and is kerned
    // as that script's run: Latin, Greek and Cyrillic letters in one title
    // can move it by what none of the words shows alone, but where each
    // word is of one alphabet and starts with its letters.
    if (alphabets != 0 && (alphabets & (alphabets - 1)) != 0 && !wordsOfOneAlphabetEach(text)) return std::nullopt;
    // Pango keeps a space at either end of the text in a way of its own.
    if (g_unichar_isspace(g_utf8_get_char(text.data())) ||
        g_unichar_isspace(g_utf8_get_char(g_utf8_find_prev_char(text.data(), text.data() + text.size()))))
      return std::nullopt;
  }

  if (whole) widths.prefetchFallbackOutlines(codes);
  if (rightToLeft && !((!hebrew || widths.rightToLeftInLatinsFace(false)) &&
                       (!arabic || widths.rightToLeftInLatinsFace(true)))) {
    // Their letters of another face: so are the spaces and digits after
    // them, where that face has them. Words of both directions then share
    // spaces of either face; words of one alone, starting with its letters,
    // are as each measures alone.
    if (mixedDirections || !laterWordsStartRightToLeft(text)) return std::nullopt;
  }
  LineFiller lines{int(maxWidth * PANGO_SCALE), maxLines, widths.spaceWidth()};
  lines.rightToLeft = rightToLeft && !mixedDirections;
  // Pango's own pass over the title, where it was asked for.
  thread_local std::vector<PangoLogAttr> attrs;
  bool attrsFound = false;
  auto passOfPango = [&](int chars) {
    attrs.assign(std::size_t(chars) + 1, PangoLogAttr{});
    pango_get_log_attrs(text.data(), int(text.size()), 0, pango_context_get_language(pangoTextContext()),
                        attrs.data(), chars + 1);
    attrsFound = true;
  };

  if (plain || tabbed || soft) {
    // Tabbed text is plain between its tabs, each between two letters or
    // digits: a part at a time, the tab placed after each part but the last.
    // Soft-hyphened text is its words without the hyphens, which shape as
    // if they were not there, and breaks at them besides its spaces.
    const std::string& words = soft ? unhyphenated : text;
    const char* const textEnd = words.data() + words.size();
    const char* end = tabbed ? static_cast<const char*>(std::memchr(words.data(), '\t', words.size())) : textEnd;
    if (!end) end = textEnd;
    std::size_t nextSoft = 0;  // the first of softAt not yet passed
    for (const char* word = words.data(); word < end;) {
      const char* wordEnd = word;
      const WordWidths::Extent extent = widths.ofWordAt(word, end, wordEnd);
      const char* next = wordEnd;
      while (next < end && *next == ' ') ++next;
      if (soft && nextSoft < softAt.size() && softAt[nextSoft] < std::uint32_t(wordEnd - words.data())) {
        // A word with soft hyphens: Pango breaks at the last whose piece,
        // with the hyphen the break adds, fits, the rest on the next line.
        const std::size_t wordAt = std::size_t(word - words.data());
        std::string_view rest(word, std::size_t(wordEnd - word));
        std::size_t restAt = wordAt;
        bool full = false;
        for (;;) {
          const WordWidths::Extent restExtent = widths.of(rest);
          const int trailing = int(next - wordEnd);
          const int base = lines.lineOpen ? lines.x : 0;
          const bool fitsWhole = base + restExtent.width + std::max(0, trailing - 1) * lines.space <= lines.room;
          const int hyphen = widths.hyphenAdvance();
          if (hyphen <= 0) return std::nullopt;
          std::size_t best = 0;
          for (std::size_t n = nextSoft; n < softAt.size() && softAt[n] < restAt + rest.size(); ++n) {
            if (softAt[n] <= restAt) continue;
            int reach = 0, doubt = 0;
            if (!widths.reachBefore(rest, softAt[n] - restAt, reach, doubt)) return std::nullopt;
            const int pieceEnd = base + reach + hyphen;
            if (fitsWhole) break;
            if (std::abs(pieceEnd - lines.room) < doubt) return std::nullopt;
            if (pieceEnd > lines.room) break;
            best = softAt[n] - restAt;
          }
          if (fitsWhole) {
            if (lines.add(restExtent, trailing) == LineFiller::Placed::Full) full = true;
            break;
          }
          if (best == 0) {
            // Nothing of it fits: it starts the next line, or where it
            // starts one already, Pango breaks it between letters.
            if (!lines.lineOpen) return std::nullopt;
            if (lines.endLine() == LineFiller::Placed::Full) {
              full = true;
              break;
            }
            continue;
          }
          if (lines.endLineWith(widths.withHyphen(rest.substr(0, best))) == LineFiller::Placed::Full) {
            full = true;
            break;
          }
          rest.remove_prefix(best);
          restAt += best;
        }
        while (nextSoft < softAt.size() && softAt[nextSoft] < std::uint32_t(wordEnd - words.data())) ++nextSoft;
        if (full) break;
        word = next;
        continue;
      }
      LineFiller::Placed placed = lines.add(extent, int(next - wordEnd));
      if (placed == LineFiller::Placed::TooWide) {
        // A word too wide for a line of its own: Pango breaks it between
        // letters, as far along as fits, the rest on the next lines.
        std::string_view rest(word, std::size_t(wordEnd - word));
        WordWidths::Extent restExtent = extent;
        while (placed == LineFiller::Placed::TooWide) {
          std::size_t pieceBytes = 0;
          WordWidths::Extent piece;
          if (!widths.ofLatinPiece(rest, lines.room, restExtent, pieceBytes, piece)) return std::nullopt;
          if (lines.addLine(piece) == LineFiller::Placed::Full) break;
          rest.remove_prefix(pieceBytes);
          restExtent = widths.of(rest);
          placed = lines.add(restExtent, int(next - wordEnd));
        }
        if (placed == LineFiller::Placed::TooWide) placed = LineFiller::Placed::Full;
        if (next == end && end != textEnd) return std::nullopt;  // a tab after a word broken inside
      }
      if (placed == LineFiller::Placed::Full) break;
      word = next;
      if (word == end && end != textEnd) {
        // Pango moves what follows a tab to the first of its stops (eight
        // spaces apart) a space or more past the word before.
        if (!lines.tab(8 * widths.spaceWidth(), widths.spaceWidth())) return std::nullopt;
        word = end + 1;
        end = static_cast<const char*>(std::memchr(word, '\t', std::size_t(textEnd - word)));
        if (!end) end = textEnd;
      }
    }
  } else {
    // The segments: each runs from one line break opportunity to the next,
    // its trailing spaces included. Segments with no space between them (a
    // break after a hyphen or slash, between ideographs or emoji) are shaped
    // together while on one line: the next one's place moves by what the
    // two laid out together add to them alone.
    struct Segment {
      std::string_view core;
      int trailing;
    };
    thread_local std::vector<Segment> segments;
    segments.clear();
    bool thaiRuns = false;  // the Thai in runs whose breaks inside are asked for where a line ends in one
    if (spacedOnly) {
      // Breaks after each run of spaces and nowhere else: the words
      // between the spaces (the text has none at either end).
      const char* const end = text.data() + text.size();
      for (const char* word = text.data(); word < end;) {
        const char* coreEnd = static_cast<const char*>(std::memchr(word, ' ', std::size_t(end - word)));
        if (!coreEnd) coreEnd = end;
        const char* next = coreEnd;
        while (next < end && *next == ' ') ++next;
        segments.push_back({std::string_view(word, std::size_t(coreEnd - word)), int(next - coreEnd)});
        word = next;
      }
    } else {
      // The byte offsets of the characters a line may break before.
      thread_local std::vector<std::uint32_t> breaks;
      breaks.clear();
      // Thai breaks by a dictionary: a title of it in runs between spaces
      // breaks around them by the rules, inside one only where a line ends
      // in it (below); others take Pango's own pass, with what a layout adds
      // for a script.
      bool found;
      if (dictionary) {
        thread_local std::string masked;
        thaiRuns = textmeasure::thaiInSpacedRuns(text, masked);
        found = thaiRuns && findLineBreaksByWords(masked, breaks);
      } else if (boxScripts && !whole) {
        // Devanagari words between spaces break only after the spaces,
        // whatever their letters and signs: the pass over the title with
        // each word as ASCII letters, the words' characters not looked at.
        thread_local std::string masked;
        found = findLineBreaksByWords(textmeasure::devanagariInSpacedRuns(text, masked) ? masked : text, breaks);
      } else {
        found = whole ? appendLineBreaks(codes, infos, starts, breaks) : findLineBreaksByWords(text, breaks);
      }
      if (!found) {
        breaks.clear();
        thaiRuns = false;
        const int chars = int(g_utf8_strlen(text.data(), gssize(text.size())));
        if (boxScripts) {
          passOfPango(chars);
        } else {
          attrs.assign(std::size_t(chars) + 1, PangoLogAttr{});
          pango_default_break(text.data(), int(text.size()), nullptr, attrs.data(), chars + 1);
        }
        const char* p = text.data();
        for (int i = 0; i < chars; ++i, p = g_utf8_next_char(p)) {
          const PangoLogAttr& at = attrs[std::size_t(i)];
          if (i == 0 || !at.is_line_break) continue;
          // A break that adds or takes away a hyphen changes the line's letters.
          if (at.break_inserts_hyphen || at.break_removes_preceding) return std::nullopt;
          breaks.push_back(std::uint32_t(p - text.data()));
        }
      }
      breaks.push_back(std::uint32_t(text.size()));
      const char* segmentStart = text.data();
      for (std::uint32_t at : breaks) {
        const char* const p = text.data() + at;
        const char* coreEnd = p;
        int trailing = 0;
        while (coreEnd > segmentStart && coreEnd[-1] == ' ') {
          --coreEnd;
          ++trailing;
        }
        if (coreEnd == segmentStart) return std::nullopt;
        segments.push_back({std::string_view(segmentStart, std::size_t(coreEnd - segmentStart)), trailing});
        segmentStart = p;
      }
    }
    // Beside Thai or Devanagari boxes, a segment is all boxes, or ASCII
    // letters and digits of Latin's run: starting with a letter, after
    // another such segment, or the title's first with a letter in it.
    // Anything of no script of its own (punctuation, digits, a bracket
    // closing) takes the script of the run it follows in the title, so
    // after boxes theirs, and alone another. Boxes shape with nothing
    // beside them.
    thread_local std::vector<unsigned char> boxSegments;
    thread_local std::vector<WordWidths::TitleWord> devanagariWords;
    devanagariWords.clear();
    if (boxScripts) {
      boxSegments.assign(segments.size(), 0);
      for (std::size_t n = 0; n < segments.size(); ++n) {
        const std::string_view core = segments[n].core;
        if (static_cast<unsigned char>(core[0]) >= 0x80) {
          // 2: one of the Thai runs, its breaks inside not yet known; 3
          // once they are, or a piece of one.
          boxSegments[n] = thaiRuns && textmeasure::thaiLetters(core) ? 2 : 1;
          continue;
        }
        bool letter = false;
        for (char c : core) {
          if (!g_ascii_isalnum(c)) return std::nullopt;
          letter = letter || g_ascii_isalpha(c);
        }
        if (!g_ascii_isalpha(core[0]) && (n > 0 ? boxSegments[n - 1] != 0 : !letter)) return std::nullopt;
      }
      // The title's Devanagari words measured together, their syllables met
      // for the first time shaped in one go (other boxes are passed over).
      devanagariWords.clear();
      for (std::size_t n = 0; n < segments.size(); ++n)
        if (boxSegments[n] == 1) devanagariWords.push_back({segments[n].core});
      if (!devanagariWords.empty()) widths.ofDevanagariWords(devanagariWords);
    }
    // A segment's word among them, found in the order segments are measured
    // (pieces of a Thai run, inserted later, are none of them).
    std::size_t nextDevanagari = 0;
    auto ofDevanagari = [&](std::string_view core, WordWidths::Extent& extent) {
      while (nextDevanagari < devanagariWords.size() && devanagariWords[nextDevanagari].text.data() < core.data())
        ++nextDevanagari;
      if (nextDevanagari < devanagariWords.size() && devanagariWords[nextDevanagari].text.data() == core.data() &&
          devanagariWords[nextDevanagari].text.size() == core.size() &&
          devanagariWords[nextDevanagari].state != WordWidths::TitleWord::kNotAsked) {
        extent = devanagariWords[nextDevanagari].extent;
        return devanagariWords[nextDevanagari].state == WordWidths::TitleWord::kSummed;
      }
      return widths.ofDevanagari(core, extent);
    };
    // A whole Thai run fillsLines measured (segments are measured in the
    // title's order).
    auto ofThaiMeasured = [&](std::string_view core, WordWidths::Extent& extent) {
      if (!thaiMeasuredHere || core.data() < text.data() || core.data() > text.data() + text.size()) return false;
      const std::size_t from = std::size_t(core.data() - text.data());
      while (nextThaiMeasured < thaiMeasured.runs.size() && thaiMeasured.runs[nextThaiMeasured].from < from)
        ++nextThaiMeasured;
      if (nextThaiMeasured == thaiMeasured.runs.size()) return false;
      const ThaiRunsMeasured::Run& run = thaiMeasured.runs[nextThaiMeasured];
      if (run.from != from || run.size != core.size()) return false;
      extent = run.extent;
      return true;
    };
    // Right-to-left words beside left-to-right ones are drawn in an order
    // of their own, so where a line's ink ends depends on that order; words
    // whose ink stays within their advance leave it at the line's end. A
    // line of right-to-left words alone is its words in reverse.
    auto measured = [&](const Segment& segment) -> std::optional<WordWidths::Spaced> {
      if (boxScripts && boxSegments[std::size_t(&segment - segments.data())]) {
        WordWidths::Extent boxes;
        const bool thai = boxSegments[std::size_t(&segment - segments.data())] >= 2;
        if (thai && widths.thaiLettersAreBoxes())
          boxes = widths.ofThai(segment.core);
        // Its spaces are its font's: the next segment is of its script too,
        // or a run of another script starts after them. (A piece starting
        // with a sara am, inside a cell, shapes with the cell's start where
        // the line does not break there: left to Pango.)
        else if (thai && segment.core.compare(0, 3, "\u0E33") != 0 &&
                 (ofThaiMeasured(segment.core, boxes) || widths.ofThaiInItsFont(segment.core, boxes)))
          return WordWidths::Spaced{boxes, segment.trailing > 0 ? widths.thaiSpace() : 0};
        else if (ofDevanagari(segment.core, boxes))
          return WordWidths::Spaced{boxes, segment.trailing > 0 ? widths.devanagariSpace() : 0};
        else if (!widths.ofBoxScript(segment.core, boxes))
          return std::nullopt;
        return WordWidths::Spaced{boxes, segment.trailing > 0 ? widths.spaceWidth() : 0};
      }
      const WordWidths::Spaced e = widths.ofWithSpaceAfter(segment.core, segment.trailing > 0);
      if (mixedDirections && e.extent.inkRight > e.extent.width) return std::nullopt;
      return e;
    };
    std::optional<WordWidths::Spaced> first = measured(segments.front());
    if (!first) return std::nullopt;
    WordWidths::Spaced segment = *first;
    // Segments of boxes standing alone (ideographs, kana and syllables no
    // font has, a line break allowed between almost any two) meeting with
    // no space between: each is its boxes' advances and none joins the
    // next, so a run of them is placed from its letters alone, without a
    // segment's look-up by text and a join each. Text of ASCII alone has
    // no boxes, and text broken only at its spaces no such run.
    const bool boxesMayRun = !rightToLeft && !spacedOnly && pastAscii && !boxScripts;
    bool segmentIsBoxes = false;  // segments[n] is, as found when it was the next one
    WordWidths::Extent boxes;
    for (std::size_t n = 0; n < segments.size(); ++n) {
      if (boxScripts && boxSegments[n] == 2) {
        // A Thai run that fits where it stands is placed whole: its pieces
        // would fill the line alike, boxes joining nothing. One a line ends
        // in is split at the dictionary's breaks, and its pieces placed.
        boxSegments[n] = 3;
        if (!lines.fits(segment.extent, segments[n].trailing, segment.spaceAfter)) {
          thread_local std::vector<std::uint32_t> inside;
          inside.clear();
          if (!textmeasure::thaiRunBreaks(segments[n].core, inside)) return std::nullopt;
          if (!inside.empty()) {
            const Segment run = segments[n];
            thread_local std::vector<Segment> pieces;
            pieces.clear();
            std::uint32_t from = 0;
            for (std::uint32_t at : inside) {
              pieces.push_back({run.core.substr(from, at - from), 0});
              from = at;
            }
            pieces.push_back({run.core.substr(from), run.trailing});
            segments[n] = pieces.front();
            segments.insert(segments.begin() + std::ptrdiff_t(n) + 1, pieces.begin() + 1, pieces.end());
            boxSegments.insert(boxSegments.begin() + std::ptrdiff_t(n) + 1, pieces.size() - 1, 3);
            std::optional<WordWidths::Spaced> piece = measured(segments[n]);
            if (!piece) return std::nullopt;
            segment = *piece;
          }
        }
      }
      WordWidths::Spaced next;
      int join = 0;
      if (boxesMayRun && n + 1 < segments.size() && segments[n].trailing == 0 &&
          (segmentIsBoxes || widths.ofBoxesAlone(segments[n].core, boxes)) &&
          widths.ofBoxesAlone(segments[n + 1].core, boxes)) {
        // A space after a box is the font's own: the box moves nothing.
        next = {boxes, segments[n + 1].trailing > 0 ? widths.spaceWidth() : 0};
        segmentIsBoxes = true;
      } else if (n + 1 < segments.size()) {
        segmentIsBoxes = false;
        std::optional<WordWidths::Spaced> following = measured(segments[n + 1]);
        if (!following) return std::nullopt;
        next = *following;
        // Boxes and ASCII letters are runs of two scripts: nothing joins them.
        if (segments[n].trailing == 0 && !(boxScripts && (boxSegments[n] || boxSegments[n + 1])))
          join = widths.joinOf(segments[n].core, segments[n + 1].core, segment.extent.width, next.extent.width);
      }
      if (pastAscii && !ofLatinsFont && !rightToLeft && !boxScripts && segments[n].trailing > 0 &&
          n + 1 < segments.size()) {
        const std::optional<int> space =
            widths.spaceBetween(text, segments[n].core, segments[n + 1].core, segment.spaceAfter, segments[n].trailing);
        if (!space) return std::nullopt;
        segment.spaceAfter = *space;
      }
      // A space takes the font of the letter before it where that font has one.
      LineFiller::Placed placed = lines.add(segment.extent, segments[n].trailing, join, segment.spaceAfter);
      if (placed == LineFiller::Placed::TooWide) {
        // Boxes too wide for a line of their own: Pango breaks them between
        // characters, as far along as fits, the rest on the next lines.
        if (!boxScripts || !boxSegments[n]) return std::nullopt;
        std::string_view rest = segments[n].core;
        const PangoLogAttr* charBreaks;
        int restChar = 0;
        // A Thai run of boxes, or in a Thai font (broken between its cells).
        const bool thai = boxSegments[n] >= 2 && widths.thaiLettersAreBoxes();
        const bool thaiInItsFont = boxSegments[n] >= 2 && !thai;
        if (boxSegments[n] >= 2) {
          // Inside a Thai run, as Pango's pass has it: before any character
          // but a mark, with no hyphen.
          thread_local std::vector<PangoLogAttr> thaiBreaks;
          const std::size_t chars = rest.size() / 3;
          thaiBreaks.assign(chars + 1, PangoLogAttr{});
          for (std::size_t k = 0; k <= chars; ++k)
            thaiBreaks[k].is_char_break =
                k == chars || !textmeasure::thaiMark((std::uint32_t(rest[3 * k + 1] & 0x3F) << 6) | (rest[3 * k + 2] & 0x3F));
          charBreaks = thaiBreaks.data();
        } else {
          // Where a character may break: Pango's pass, asked for now where
          // the title's breaks were found without it.
          if (!attrsFound) passOfPango(int(g_utf8_strlen(text.data(), gssize(text.size()))));
          charBreaks = attrs.data();
          restChar = int(g_utf8_strlen(text.data(), rest.data() - text.data()));
        }
        WordWidths::Extent restExtent = segment.extent;
        while (placed == LineFiller::Placed::TooWide) {
          std::size_t pieceBytes = 0;
          WordWidths::Extent piece;
          if (thaiInItsFont ? !widths.ofThaiInItsFontPiece(rest, lines.room, restExtent, pieceBytes, piece)
                            : !widths.ofBoxScriptPiece(rest, charBreaks + restChar, lines.room, restExtent, pieceBytes,
                                                       piece))
            return std::nullopt;
          if (lines.addLine(piece) == LineFiller::Placed::Full) break;
          restChar += int(g_utf8_strlen(rest.data(), gssize(pieceBytes)));
          rest.remove_prefix(pieceBytes);
          if (thai)
            restExtent = widths.ofThai(rest);
          else if (thaiInItsFont ? !widths.ofThaiInItsFont(rest, restExtent) : !widths.ofBoxScript(rest, restExtent))
            return std::nullopt;
          placed = lines.add(restExtent, segments[n].trailing, join, segment.spaceAfter);
        }
        if (placed == LineFiller::Placed::TooWide) placed = LineFiller::Placed::Full;
      }
      if (placed == LineFiller::Placed::Full) break;
      segment = next;
    }
  }
  const int widest = lines.finish();
  double width = std::min(std::ceil(double(widest) / PANGO_SCALE), maxWidth);
  return Size{width, lines.lines * last.lineHeight};
}

void prepareToMeasure(const std::vector<std::string_view>& titles, const Font& font) {
  wordWidthsFor(TextLayout::familyFor(font), font.bold, font.italic, TextLayout::usablePointSize(font.pointSize))
      .prepareDevanagariTitles(titles);
}

bool fillsLines(const std::string& text, const Font& font, double maxWidth, int lines) {
  if (!(std::isfinite(maxWidth) && maxWidth > 0) || lines <= 0 || text.empty()) return false;
  // It saves work only where finding the line breaks would wait for Thai's
  // dictionary: other titles' words are summed as they are wrapped, which
  // stops at the last line, so summing them here first summed them twice.
  // Thai is U+0E00 to U+0E7F: E0 B8 or E0 B9 in UTF-8.
  for (const char* at = text.data(), *const end = text.data() + text.size();; ++at) {
    at = static_cast<const char*>(std::memchr(at, 0xE0, std::size_t(end - at)));
    if (!at || at + 1 == end) return false;
    if ((static_cast<unsigned char>(at[1]) & 0xFE) == 0xB8) break;
  }
  struct LastFont {
    Font font;
    WordWidths* widths = nullptr;
  };
  thread_local LastFont last;
  if (!last.widths || !(last.font == font)) {
    last.widths = &wordWidthsFor(TextLayout::familyFor(font), font.bold, font.italic,
                                 TextLayout::usablePointSize(font.pointSize));
    last.font = font;
  }
  WordWidths& widths = *last.widths;
  ThaiRunsMeasured& thaiMeasured = thaiRunsMeasured();
  thaiMeasured.runs.clear();
  thaiMeasured.widths = &widths;
  thaiMeasured.text = text;
  const std::int64_t room = std::int64_t(std::min(maxWidth, 1e6) * PANGO_SCALE);
  std::int64_t words = 0;  // the words' widths, without the spaces between them
  int widestPiece = 0;     // in boxes: a Thai letter and the marks on it, which no line breaks
  int widestCell = 0;      // the same in a Thai font: a cell, inside which a line breaks at most before a sara am
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t at = 0; at < size;) {
    if (bytes[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t start = at;
    WordWidths::Extent extent;
    if (bytes[at] < 0x80) {
      // Starting with a letter, it is of Latin's run wherever it stands.
      if (!g_ascii_isalpha(text[at])) return false;
      while (at < size && bytes[at] != ' ')
        if (!g_ascii_isalnum(text[at++])) return false;
      // Broken inside, a word's pieces carry hyphens: only words that fit.
      extent = widths.of(std::string_view(text).substr(start, at - start));
      if (extent.width > room) return false;
    } else {
      // Thai letters, vowels and marks alone (not Devanagari, where a
      // break inside a word adds a hyphen).
      // U+0E00 to U+0E7F by their last seven bits: a letter 1, a mark 2.
      static constexpr auto kThai = [] {
        std::array<unsigned char, 128> kinds{};
        for (std::uint32_t c = 0xE00; c < 0xE80; ++c)
          kinds[c & 0x7F] = textmeasure::thaiLetter(c) ? 1 | (textmeasure::thaiMark(c) ? 2 : 0) : 0;
        return kinds;
      }();
      if (!widths.thaiLettersAreBoxes()) {
        // In a Thai font the run's cells tell its characters; a sara am
        // starting it is measured only where a line broke before it.
        const void* space = std::memchr(bytes + at, ' ', size - at);
        at = space ? std::size_t(static_cast<const unsigned char*>(space) - bytes) : size;
        const std::string_view run = std::string_view(text).substr(start, at - start);
        int widest = 0;
        bool letters = false;
        if (run.compare(0, 3, "\u0E33") == 0 || !widths.ofThaiInItsFont(run, extent, &widest, &letters) || !letters)
          return false;
        widestCell = std::max(widestCell, widest);
        thaiMeasured.runs.push_back({std::uint32_t(start), std::uint32_t(run.size()), extent});
        words += extent.width;
        continue;
      }
      int piece = 0;
      for (; at < size && bytes[at] != ' '; at += 3) {
        if (bytes[at] != 0xE0 || at + 2 >= size || (bytes[at + 1] & 0xFE) != 0xB8) return false;
        const unsigned low = unsigned(bytes[at + 1] & 1) << 6 | (bytes[at + 2] & 0x3F);
        const unsigned kind = kThai[low];
        if (kind == 0) return false;
        piece = kind & 2 ? piece + 1 : 1 + (low == 0x33);  // sara am: two boxes
        widestPiece = std::max(widestPiece, piece);
      }
      extent = widths.ofThai(std::string_view(text).substr(start, at - start));
    }
    words += extent.width;
  }
  // A line holds at most its width of words, or one piece wider. Every
  // box of a font is as wide as the rest.
  const std::int64_t widest = widestCell > 0    ? widestCell
                              : widestPiece > 0 ? std::int64_t(widestPiece) * widths.ofThai("\u0E01").width
                                                : 0;
  return words > std::int64_t(lines - 1) * std::max(room, widest);
}

}  // namespace platform
