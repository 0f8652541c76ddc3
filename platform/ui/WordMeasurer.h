// Text measured word by word: the one Pango set-up that labels, the
// renderer and web pages share, and per font the widths of its letters and
// of their pairs. A Latin word's width is the sum of its letters' advances
// and the kerning of each pair, so a list of titles never measured before,
// whatever their words, costs table look-ups per letter rather than a Pango
// layout per title or per word. Per thread, like Pango's own objects; the
// interface uses it on the main thread only.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LetterKinds.h"
#include "platform/ui/LineBreakClasses.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;
typedef struct _PangoAnalysis PangoAnalysis;
typedef struct _PangoLogAttr PangoLogAttr;

namespace platform {
struct BlockRun;

// Unhinted metrics and unrounded glyph positions: a layout is the same in
// points whatever scale it is later drawn at. This thread's one context.
PangoContext* pangoTextContext();

// A new description (the caller frees it) of a DejaVu family at a size in points.
PangoFontDescription* newPangoDescription(const std::string& family, bool bold, bool italic, double size);

// One font's widths. Widths are in Pango units, exactly what a layout of the
// word alone gives.
class WordWidths {
 public:
  // Per alphabet shaped directly: the analysis a layout gives its run,
  // HarfBuzz set up as Pango sets it, its letters and pairs.
  struct ScriptRun;
  // Devanagari in the font Pango takes for it, its syllables shaped directly.
  struct DevanagariRun;
  // Thai in the font Pango takes for it, its cells shaped directly.
  struct ThaiRun;
  struct Extent {
    int width = 0;     // logical advance
    int inkRight = 0;  // right edge of the ink from the word's start; 0 with no ink
  };

  WordWidths(const std::string& family, bool bold, bool italic, double size);
  // The same on a context of the caller's (the launch's preparation, on the
  // font map it hands to the main thread once done).
  WordWidths(PangoContext* context, const std::string& family, bool bold, bool italic, double size);
  ~WordWidths();
  // Measures every printable ASCII letter and pair, the groups the common
  // letters join into (fi, ffl), and Latin-1's and Latin Extended-A's
  // accented letters, with their pairs with the lowercase letters, and
  // keeps them for the tables of this font on the same font map that
  // threads make from now on (the main thread's, once handed the launch's):
  // a fresh process's first list measured them on its main thread, letter
  // by letter. Where letters is not empty, only those of them that are
  // printable ASCII, with their pairs and joined groups: the words of a
  // text known ahead.
  void prepareAsciiForOtherThreads(const std::string& family, bool bold, bool italic, double size,
                                   std::string_view letters = {});
  WordWidths(const WordWidths&) = delete;
  WordWidths& operator=(const WordWidths&) = delete;

 private:
  // The tables set up without the space measured: a table that takes what
  // was prepared measures it after, from the prepared letters.
  struct SpaceLater {};
  WordWidths(PangoContext* context, const std::string& family, bool bold, bool italic, double size, SpaceLater);

 public:
  // word is valid UTF-8 (broken bytes are replaced before shaping).
  Extent of(std::string_view word);
  // The word from word to the next space or end, in text of printable
  // ASCII; wordEnd is set to where it ends.
  Extent ofWordAt(const char* word, const char* end, const char*& wordEnd);
  int spaceWidth() const { return space_; }
  // What two words (valid UTF-8, of the widths given) shaped side by side,
  // with no space between, add to their widths alone.
  int joinOf(std::string_view first, std::string_view second, int firstWidth, int secondWidth);
  // The width of a space after a word of the width given: its font may be
  // the word's rather than this one.
  int spaceAfter(std::string_view word, int wordWidth);
  // The width of the first of spaces (count of them) between two segments
  // of title, where the first's measure gave spaceAfter: a glyph of another
  // font on either side (an emoji, an ideograph of a fallback font) decides
  // whose space it is as Pango's itemizing of the two meeting shows, found
  // once per meeting. Empty where that is not the font's space or the
  // word's as measured.
  std::optional<int> spaceBetween(std::string_view title, std::string_view first, std::string_view second,
                                  int spaceAfter, int count);
  // Whether c (past ASCII, below U+2000) is a glyph of the Latin run's
  // font: a title whose every such character is has no glyph of another
  // font beside any of its spaces, and spaceBetween has nothing to find.
  // False where the font has no Latin run.
  bool ofLatinsFont(std::uint32_t c) {
    if (c < latinFontHas_.size() && latinFontHas_[c] != 0) return latinFontHas_[c] > 0;
    return askLatinsFont(c);
  }
  // The word's extent and the width of a space after it, found together: a
  // line's words are measured with their spaces at the cost of the words.
  struct Spaced {
    Extent extent;
    int spaceAfter = 0;
  };
  // spaced false: no space follows, and spaceAfter is 0.
  Spaced ofWithSpaceAfter(std::string_view word, bool spaced);
  // Whether every character of text (valid UTF-8, not empty) is a box
  // standing alone, which no font kerns or joins with what stands beside
  // it: set to its extent, the boxes' advances side by side, where it is.
  bool ofBoxesAlone(std::string_view text, Extent& extent) {
    // Most segments of a run: one ideograph, kana or syllable, met lately.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    if (text.size() == 3 && (p[0] & 0xF0) == 0xE0) {
      const std::uint32_t c = (std::uint32_t(p[0] & 0x0F) << 12) | (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      const RecentLetter& recent = recentLetters_[c % kRecentLetters];
      // A list of ideographs meets more than the recent slots hold: a box
      // met before is found on its page.
      if (const Letter* known = c < kPagedLetters ? nullptr : recent.code == c ? recent.letter : knownBox(c)) {
        if (!known->alone()) return false;
        extent = {known->advance, known->inkRight};
        return true;
      }
    }
    return sumBoxesAlone(text, extent);
  }
  // Thai and Devanagari, which no font of ours has: each character is a box
  // whatever stands beside it (Thai's sara am two, as shaping splits it),
  // so a run of them is its boxes' advances and kerns with nothing. The
  // characters of the two blocks but the nukta (which composes with the
  // letter before it) and unassigned ones.
  static bool inBoxScript(std::uint32_t c) {
    return ((c >= 0x900 && c <= 0x97F && c != 0x93C) || (c >= 0xE01 && c <= 0xE3A) || (c >= 0xE3F && c <= 0xE5B));
  }
  // Whether text (not empty) is all such characters and none is a glyph of
  // any font: set to its extent where it is.
  bool ofBoxScript(std::string_view text, Extent& extent);
  // Whether every Thai letter, vowel and mark the dictionary breaks between
  // (textmeasure::thaiLetter) is a box in this font, found once: a run of
  // them is then measured by ofThai with no look at each character's font.
  bool thaiLettersAreBoxes();
  // A run of such letters alone (valid UTF-8), where they are boxes.
  Extent ofThai(std::string_view run) const {
    int glyphs = int(run.size() / 3);
    // Thai's sara am (E0 B8 B3) is two boxes.
    for (std::size_t at = 2; at < run.size(); at += 3) glyphs += run[at] == '\xB3' && run[at - 1] == '\xB8';
    return {glyphs * boxScriptBox_.width, (glyphs - 1) * boxScriptBox_.width + boxScriptBox_.inkRight};
  }
  // Such text (of extent whole) wider than room, broken as Pango breaks a
  // word too wide for a line: after as many characters as fit, at least
  // one, where attrs (Pango's pass from text's first character on) allows
  // a character to break, with the hyphen a break there adds. Sets the
  // piece's bytes and its extent, hyphen included.
  bool ofBoxScriptPiece(std::string_view text, const PangoLogAttr* attrs, int room, Extent whole,
                        std::size_t& pieceBytes, Extent& piece);
  // Devanagari in a font of its own (the fallback Pango takes for it where
  // this one lacks it): whether text (not empty) is a word of the block's
  // letters, signs, digits and dandas, starting with a letter, that sums
  // from its syllables shaped alone in that font, as a layout's run of it
  // shapes them: set to its extent where it is. False where the font is
  // not one whose syllables are proved to shape alone as in a word, and
  // for any other text.
  bool ofDevanagari(std::string_view text, Extent& extent);
  // What ofDevanagari answers for each of a title's words, found for all
  // of them at once: the units new to any of them shaped in one go (one
  // shaping of a title's new syllables costs less than one of each
  // word's), and the units of all looked up together.
  struct TitleWord {
    std::string_view text;
    Extent extent{};
    // Not asked: not a word of the block (or no font has it); the others
    // are what ofDevanagari answers.
    enum : unsigned char { kNotAsked, kSummed, kNotSummed } state = kNotAsked;
  };
  void ofDevanagariWords(std::vector<TitleWord>& words);
  // Finds, where some font has Devanagari, what ofDevanagari needs of that
  // font (its tables read, which font each character is taken from, its
  // commonest syllables shaped), and keeps it for the tables of this font
  // on the same font map that threads make from now on.
  void prepareDevanagariForOtherThreads();
  // Shapes the Devanagari units of a list's titles not kept yet, on a few
  // workers beside this thread where there are enough to pay for them, and
  // keeps them: how many were shaped (0 where too few, left to each title).
  std::size_t prepareDevanagariTitles(const std::vector<std::string_view>& titles);
  // Thai in a font of its own, as ofDevanagari: whether text (not empty) is
  // Thai's letters, vowels, marks and digits, starting with a letter or a
  // vowel written before one, that sums from its cells (what starts one and
  // the vowels and marks above, below and after it) shaped alone in that
  // font; false where the font's cells are not proved to shape alone as in
  // a word. widestCell, where given, is set to its widest cell's advance.
  // It may also start with a sara am, as the rest of a run Pango broke
  // before one does. lettersOnly, where given, is set to whether it is
  // Thai's letters, vowels and marks alone (no digit or sign).
  bool ofThaiInItsFont(std::string_view text, Extent& extent, int* widestCell = nullptr, bool* lettersOnly = nullptr);
  // Such text (of extent whole) wider than room, broken as Pango breaks a
  // run too wide for a line: after as many cells as fit, at least one, or
  // before a sara am inside a cell, with no hyphen. False where that is not
  // known.
  bool ofThaiInItsFontPiece(std::string_view text, int room, Extent whole, std::size_t& pieceBytes, Extent& piece);
  // What prepareDevanagariForOtherThreads does, for Thai's font and its
  // commonest cells.
  void prepareThaiForOtherThreads();
  // The space after such a run: the Thai font's own.
  int thaiSpace() const;
  // How many times Thai was shaped: a cell alone, or a run's new cells
  // together.
  std::size_t thaiShapings() const;
  // Where some font has ideographs, kana or Hangul syllables, loads the font
  // each script falls back to into this font's font map (its file, faces,
  // character sets and HarfBuzz's tables of it, as the first letter met
  // does), and reads every such letter of it from the font's tables (its
  // glyph, advance and outline's box, without loading the glyph), sorted by
  // what it measures, each sort proved against a layout of one of its
  // letters: the tables of this font on the same font map that threads
  // make from now on start from them, and find a new letter's width in
  // one look-up.
  void prepareFallbackLettersForOtherThreads(const std::string& family, bool bold, bool italic, double size);
  // Where an emoji font of colour bitmaps draws this font's emoji, measures
  // each of its pictographs alone, its symbols with the emoji selector, and
  // how they meet letters and spaces, and keeps them for the tables of this
  // font on the same font map that threads make from now on: a fresh
  // process's first list of emoji measured each on its main thread.
  void prepareEmojiForOtherThreads(const std::string& family, bool bold, bool italic, double size);
  // The space after such a word, where the next word is Devanagari or a
  // Latin word (a run of another script): the Devanagari font's own.
  int devanagariSpace() const;
  // How many times Devanagari was shaped: a syllable alone, or a word's
  // new syllables together.
  std::size_t devanagariShapings() const;
  // Whether Hebrew's letters (arabic: Arabic's) are of the face Latin's
  // come from. Where another face gives them, what follows them in a line
  // (a space, digits) is of that face too while it has it.
  bool rightToLeftInLatinsFace(bool arabic);
  // A word of ASCII letters alone (of extent whole) wider than room,
  // broken as Pango breaks a word too wide for a line: after as many
  // letters as fit, at least one, with the hyphen a break there adds. Sets
  // the piece's bytes and its extent, hyphen included; false where the
  // letters or the hyphen are not summed, or where the word's end is too
  // close to room to tell whether it fits whole.
  bool ofLatinPiece(std::string_view word, int room, Extent whole, std::size_t& pieceBytes, Extent& piece);
  // A word of printable ASCII broken after its first at bytes: where
  // Pango's line breaking takes the piece to reach, the word shaped whole
  // (the kerning across the break counted, a glyph of letters joined across
  // it shared among them), and by how much that may be off.
  bool reachBefore(std::string_view word, std::size_t at, int& reach, int& doubt);
  // A piece of a word (valid UTF-8) with the hyphen a break after it adds,
  // as a layout of the two gives them.
  Extent withHyphen(std::string_view piece);
  // The advance of the hyphen a break inside a word adds; 0 where the font
  // has no such hyphen of its own.
  int hyphenAdvance();
  // How many words (or joined pieces of them) a layout has measured whole.
  std::size_t wordsLaidOut() const { return laidOut_; }
  // How many words of an alphabet shaped directly were shaped whole
  // rather than summed from their letters (marks, ligatures).
  std::size_t wordsShapedWhole() const { return shapedWhole_; }
  // How many runs of their own (emoji) were shaped alone rather than laid out.
  std::size_t runsShapedAlone() const { return runsShapedAlone_; }
  // How many letter pairs a layout of the two alone has measured.
  std::size_t pairsLaidOut() const { return pairsLaidOut_; }
  // How many ideographs, kana and syllables were read from their fallback
  // font one by one as met, rather than found in what the launch read.
  std::size_t fallbackLettersRead() const { return fallbackLettersRead_; }
  // How many pairs of Greek, Cyrillic or Hebrew letters were shaped alone.
  std::size_t scriptPairsShapedAlone() const;

  // A word shaped once for drawing, as a layout of it alone shapes it: the
  // glyphs of its one run, drawn with their baseline at the current point.
  // Shaping is most of what drawing a word through a layout costs, and
  // pages draw the same words on every paint.
  struct Glyphs {
    PangoFont* font = nullptr;
    PangoGlyphString* glyphs = nullptr;
  };
  // Null where the word's layout is more than one run (a fallback font,
  // mixed directions) or more than one line: the caller draws a layout.
  const Glyphs* glyphsOf(std::string_view word);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  // A letter as a layout of it alone shapes it: one glyph of the font.
  struct Letter {
    int advance = 0;
    int inkRight = 0;  // from the letter's own start; 0 with no ink
    bool single = false;  // false: words holding it are laid out whole
    bool box = false;     // no font has it: drawn as a box with its code
    bool standsAlone = false;  // a character of its own in shaping (not a mark, joiner, selector...)
    bool known = false;
    bool swept = false;  // past ASCII: its pairs with ASCII's lowercase letters were measured in one shaping
    // A glyph of a fallback font no lookup of that font can touch (an
    // ideograph, kana or syllable): it stands alone as a box does.
    bool untouched = false;
    // A pictograph's apartnessOf, kept with it (kApartnessKnown set once
    // found): a list of words with emoji stuck to them asks it of each, and
    // a look-up by text missed the caches each time. Never set on a letter
    // kept by kind (boxes, untouched letters), which many characters share.
    unsigned char apartness = 0;
    bool alone() const { return single && (box || untouched) && standsAlone; }
  };
  static constexpr int kUnknownPair = INT32_MIN;
  static constexpr int kShapedTogether = INT32_MIN + 1;  // a ligature, another font: not a sum
  // Every letter of a word asks: those met before are found inline.
  const Letter& letter(std::uint32_t c) {
    if (c - 0x20u < 95u && asciiLetters_[c - 0x20].known) return asciiLetters_[c - 0x20];
    if (c >= 0x80 && c < kPagedLetters && !letterPages_.empty())
      if (const Letter* page = letterPages_[c >> 8].get(); page && page[c & 0xFF].known) return page[c & 0xFF];
    if (c >= kPagedLetters)
      if (const RecentLetter& recent = recentLetters_[c % kRecentLetters]; recent.code == c) return *recent.letter;
    return findLetter(c);
  }
  const Letter& findLetter(std::uint32_t c);
  // Ideographs, kana and Hangul syllables from the font Pango gives their
  // run where this one lacks them, by script (Han, Hiragana, Katakana,
  // Hangul): set up from a layout of the first met, then read from the
  // font's own tables, a glyph at a time, with no layout.
  // Shared with the tables that take them from a launch's preparation: once
  // set up, nothing changes them.
  struct FallbackFace;
  std::shared_ptr<FallbackFace> fallbackFaces_[4];
  // The letters of those fonts prepareFallbackLettersForOtherThreads read,
  // by code: each kind's letter in boxes_ (preparedLetters_, by kind - 1).
  struct PreparedFallbackLetters;
  void takePreparedFallbackLetters(const std::shared_ptr<void>& prepared);
  std::shared_ptr<const textmeasure::LetterKinds> preparedKinds_;
  std::vector<const Letter*> preparedLetters_;
  // The glyphs prefetchFallbackOutlines found of a title's new letters, by
  // code: each letter's own look-up in the font's character map was as
  // dear as the rest of it.
  struct PrefetchedGlyph {
    std::uint32_t code = 0;
    const void* font = nullptr;  // the fallback font's HarfBuzz font
    std::uint32_t glyph = 0;
  };
  PrefetchedGlyph prefetchedGlyphs_[128];
  // Sets shape to c's glyph of its script's fallback font where the
  // fonts before it in the run's fontset lack c and no lookup of that font
  // can touch its glyph; false otherwise (a layout of c measures it).
  bool untouchedFallbackLetter(std::uint32_t c, Letter& shape);
 public:
  // Asks ahead for the outline headers of a title's new letters of those
  // fonts (codes: the title's characters), side by side, which reading
  // each letter's in turn waits for one by one.
  void prefetchFallbackOutlines(const std::vector<std::uint32_t>& codes);

 private:
  // Text Pango gives one run of its own in a font other than this one (an
  // emoji, an emoji sequence, a pictograph), measured from that run's
  // itemizing and shaping as a layout of it alone makes them, without the
  // layout: a layout's ink loads each glyph's image, and a colour font's
  // glyphs are pictures (a PNG decoded each). Such a font's ink is read
  // from its bitmaps' metrics, as the renderer computes it from them. False
  // where the text is not one such run, a glyph is missing, or the first
  // text measured so did not match its layout (a layout measures it).
  bool oneRunAlone(std::string_view text, Extent& extent, int& glyphCount);
  struct RunFace;
  struct RunFaceDeleter {
    void operator()(RunFace* face) const;
  };
  std::vector<std::unique_ptr<RunFace, RunFaceDeleter>> runFaces_;
  // What prepareEmojiForOtherThreads hands over: the tables below, as kept.
  struct PreparedEmojiTables;
  void takePreparedEmoji(const std::shared_ptr<void>& tables);
  RunFace* runFaceOf(PangoFont* font);
  // The advance of a space in font, where it is the font of such a run and
  // no lookup of it touches the space (so nothing on either side of the
  // space in that run shapes with the other); kUnknownPair otherwise.
  int untouchedRunSpace(PangoFont* font);
  signed char oneRunProved_ = 0;  // 0 not yet compared with a layout, 1 matched, -1 did not
  std::size_t runsShapedAlone_ = 0;

  // Whether two fonts are one face at one size: a run of another script or
  // language is given a font object of its own, the same face.
  static bool sameFace(PangoFont* a, PangoFont* b);
  // The advance of a space in font, where it is such a fallback font and
  // no lookup of it touches the space; kUnknownPair otherwise.
  int untouchedFallbackSpace(PangoFont* font);
  // A character no font of this one's fallbacks has is drawn as a box of
  // its code in hex, as wide as any other box of as many digits: the first
  // box of each kind is laid out, the rest are that one's letter.
  static bool noFontHas(std::uint32_t c);
  // Whether no font has any ideograph of the block (its index in
  // textmeasure::kAlikeIdeographs), read once.
  static bool noFontHasAlikeIdeographs(int block);
  static std::uint32_t boxKindOf(std::uint32_t c);
  struct BoxKind {
    std::uint32_t kind;
    Letter letter;
  };
  // Kinds of untouched fallback letters (by advance, and whether inked)
  // among the boxes' (boxKindOf's, which never set the top bit).
  static constexpr std::uint32_t kUntouchedKind = 0x80000000u, kUntouchedInked = 0x40000000u;
  std::deque<BoxKind> boxes_;  // a deque: boxPlanes_, alikeBoxes_ and recentLetters_ point into it
  // A box past kPagedLetters by its code: 1 + its kind's place in boxes_,
  // 0 where not known as one. Pages of 256 made as first met: a list of
  // ideographs meets thousands, each a node of letters_ was a look-up
  // missing the caches and an allocation.
  // By plane, then page: an index of every page at once was 34 KB of
  // fresh memory a first list of emoji wrote.
  std::unique_ptr<std::unique_ptr<std::uint16_t[]>[]> boxPlanes_[0x11];
  // The box of every ideograph of an alike block (textmeasure::kAlikeIdeographs,
  // by block) where no font has any of the block, once one was met: each
  // was a look-up of its properties and a place kept.
  const Letter* alikeBoxes_[std::size(textmeasure::kAlikeIdeographs)] = {};
  const Letter* knownBox(std::uint32_t c) const {
    if (preparedKinds_)
      if (const unsigned kind = preparedKinds_->kindOf(c)) return preparedLetters_[kind - 1];
    for (std::size_t i = 0; i < std::size(textmeasure::kAlikeIdeographs); ++i)
      if (c - textmeasure::kAlikeIdeographs[i].first <=
          textmeasure::kAlikeIdeographs[i].last - textmeasure::kAlikeIdeographs[i].first)
        if (alikeBoxes_[i]) return alikeBoxes_[i];
    if (c > 0x10FFFF || !boxPlanes_[c >> 16]) return nullptr;
    const std::uint16_t* page = boxPlanes_[c >> 16][(c >> 8) & 0xFF].get();
    const unsigned kind = page ? page[c & 0xFF] : 0;
    return kind ? &boxes_[kind - 1].letter : nullptr;
  }
  const Letter& keepBox(std::uint32_t c, std::size_t kind);
  bool loneBox(std::uint32_t c);
  int pairKerning(std::uint32_t a, std::uint32_t b);
  int otherPairKerning(std::uint32_t a, std::uint32_t b);
  // Kerning of a Latin letter past ASCII (from kLatinRowsFrom, below
  // kLatinRowsTo) with printable ASCII on either side, by the letter and
  // the ASCII letter's index, as the ASCII pairs keep theirs: an accented
  // word asks a pair or two, and a hash each was much of its sum.
  static constexpr std::uint32_t kLatinRowsFrom = 0xA0, kLatinRowsTo = 0x250;
  struct LatinRow {
    std::int16_t before[95];  // (ASCII, the letter)
    std::int16_t after[95];   // (the letter, ASCII)
  };
  std::vector<std::unique_ptr<LatinRow>> latinRows_;
  // What prepareAsciiForOtherThreads hands over of the accented letters.
  struct PreparedLatin;
  // The pair's place in its row, made as first asked; null where the pair
  // is not such a letter beside printable ASCII.
  std::int16_t* latinRowSlot(std::uint32_t a, std::uint32_t b);
  std::optional<Extent> sumLatinLetters(std::string_view word, std::uint32_t& last, bool& joined);
  const Letter* stuckPictograph(std::string_view word, std::size_t start, std::size_t end, std::uint32_t c,
                                std::uint32_t previous);
  void sweepPairsOf(unsigned c);
  void sweepLatinPairsOf(std::uint32_t c);
  // The ASCII letters an accented letter's sweep pairs it with: the
  // lowercase letters and the marks most often beside them.
  static bool sweptWithLowercase(std::uint32_t c) {
    return (c >= 'a' && c <= 'z') || c == '.' || c == ',' || c == '\'' || c == '-';
  }
  const PangoAnalysis* latinAnalysis();
  // The analysis of a layout of sample alone where it is one run that
  // shaping its text alone reproduces: a font, no attributes of its own,
  // horizontal, nothing added (an ellipsis, a hyphen). Null otherwise.
  const PangoAnalysis* soleRunOf(const char* sample);
  // Sets `run` up to shape its block in the font Pango takes for `letter`
  // alone (the character `codepoint`, of `script`): false where no font
  // has the block, whose letters are then boxes (ofBoxScript).
  bool openBlockRun(BlockRun& run, const char* letter, int script, std::uint32_t codepoint);
  // Which of the block's 128 characters from `block` (those `inWords`
  // takes) Pango takes from the run's font after `letter`, as in a word:
  // only those are summed.
  std::array<bool, 128> ofBlockRun(const BlockRun& run, const char* letter, std::uint32_t block, int script,
                                   bool (*inWords)(unsigned));
  int joinKerning(std::string_view a, std::string_view b);
  void sweepJoinsOf(std::string_view group);
  int measureJoin(std::string_view together, const std::vector<int>& first, const std::vector<int>& second);
  const std::vector<int>& pieceAdvances(std::string_view piece);
  // Each letter's logical width in a word of ASCII letters shaped whole
  // with a space after it, a glyph of letters joined shared among them as
  // Pango's line breaking shares it; false where a glyph is not the font's.
  bool logicalWidthsOf(std::string_view word, std::vector<int>& widths);
  bool glyphAdvances(std::string_view text, std::vector<int>& advances);
  bool shapedAdvances(std::string_view text, std::vector<int>& advances);
  // lastLetter: set to the word's last letter where it ends in a piece of
  // that letter alone, 0 otherwise.
  std::optional<Extent> fromLetters(std::string_view word, std::uint32_t* lastLetter = nullptr);
  struct LastPieced {
    std::string word;
    Extent extent;
    std::uint32_t lastLetter = 0;
    bool valid = false;
  } lastPieced_;  // the last word fromLetters measured from its pieces
  template <bool untilSpace>
  std::optional<Extent> sumAsciiLetters(const char* text, const char* end, const char*& stopped);
  Extent fromLayout(std::string_view word);
  // A word of one alphabet past Latin's (Cyrillic, Greek, Hebrew, Arabic)
  // whose every letter the font has, shaped as a layout's one run of it
  // shapes it, without the layout; empty for any other word.
  // spaceAfter, where asked for, is set to what a space after it adds.
  std::optional<Extent> shapedInItsScript(std::string_view word, int* spaceAfter = nullptr);
  // The same where the word (starting with its alphabet's letter) is its
  // letters and pairs summed; empty for any other word.
  std::optional<Extent> summedInItsScript(std::string_view word, int* spaceAfter);
  std::unique_ptr<ScriptRun> scriptRuns_[4];
  std::unique_ptr<DevanagariRun> devanagari_;
  bool devanagariTried_ = false;
  DevanagariRun* devanagariRun();
  std::unique_ptr<ThaiRun> thai_;
  bool thaiTried_ = false;
  ThaiRun* thaiRun();
  ScriptRun* scriptRun(int alphabet);

  PangoFontDescription* description_ = nullptr;
  PangoLayout* layout_ = nullptr;  // given each new word in turn
  struct LaidOut {
    Extent extent;
    int spaceAfter = kUnknownPair;  // a space after the word, once asked for
  };
  std::unordered_map<std::string, LaidOut, Hash, std::equal_to<>> words_;  // those a layout measured
  // Words and segments past printable ASCII, or with joined letters, as
  // ofWithSpaceAfter found them.
  std::unordered_map<std::string, LaidOut, Hash, std::equal_to<>> segments_;
  Spaced measureWithSpaceAfter(std::string_view word, bool spaced);
  std::optional<Spaced> wordThenApartCluster(std::string_view word, bool spaced);
  int spaceAfterLetter(std::string_view word, std::uint32_t last, int wordWidth);
  std::optional<Extent> soleLetter(std::string_view word, std::uint32_t& c);
  bool sumBoxesAlone(std::string_view text, Extent& extent);
  // By character of the two blocks (Devanagari's first, then Thai's):
  // 0 not asked yet, 1 a box, 2 some font has it.
  unsigned char boxScriptChars_[256] = {};
  // One box of four hex digits, as a layout of such a character alone
  // gives it; width 0 until measured, below 0 where it is no lone box.
  Extent boxScriptBox_;
  Extent boxScriptHyphen_;  // the hyphen a break adds, as a layout of it alone gives it
  Extent loneBoxOf(std::string_view one);
  signed char thaiBoxes_ = 0;  // thaiLettersAreBoxes: 0 not asked yet, 1 yes, -1 no
  bool sumBoxesAloneFrom(std::string_view text, std::size_t at, int x, int inkRight, Extent& extent);
  Letter asciiLetters_[95];
  // Letters past ASCII: the alphabets' blocks below kPagedLetters in pages
  // of 256 made as first met (a title's letters are a few blocks'), the
  // rest by key: ideographs, syllables and emoji spread over many blocks a
  // few letters each, and a page each was a fresh page of memory each.
  static constexpr std::uint32_t kPagedLetters = 0x3000;
  std::vector<std::unique_ptr<Letter[]>> letterPages_;
  std::unordered_map<std::uint32_t, Letter> letters_;  // never dropped: what recentLetters_ points at stays
  // The last letter of letters_ met in each slot: a title of ideographs asks
  // for each of its letters on its own and beside each neighbour.
  struct RecentLetter {
    std::uint32_t code = 0;  // 0: none (letters_ holds only letters from kPagedLetters on)
    const Letter* letter = nullptr;
  };
  static constexpr std::uint32_t kRecentLetters = 512;
  RecentLetter recentLetters_[kRecentLetters];
  std::unordered_map<std::string, int> joins_;  // pieces of more than one letter, "a\0b"
  std::unordered_set<std::string> joinsSwept_;   // groups of joined letters swept with the lowercase letters
  std::unordered_map<std::string, std::vector<int>, Hash, std::equal_to<>> pieces_;
  // Emoji sequences and pictographs Pango shapes as a run of their own
  // beside letters, summed in words as pieces of their own.
  enum : unsigned char { kApart = 1, kSpaceOfTheFont = 2, kApartnessKnown = 4 };
  unsigned char apartnessOf(std::string_view cluster);
  // The letter of a pictograph where its apartness is kept with it (a
  // character of its own, not a box nor an untouched letter, which are
  // kept by kind); null otherwise.
  Letter* ownPictograph(std::uint32_t c);
  bool apartCluster(std::string_view cluster) { return (apartnessOf(cluster) & kApart) != 0; }
  static constexpr std::size_t kNotApart = std::size_t(-1);
  std::size_t apartClusterEnd(std::string_view word, std::size_t at, std::uint32_t c, std::uint32_t previous);
  Extent clusterExtent(std::string_view cluster);
  static bool besideApartCluster(std::uint32_t c);
  std::optional<int> joinAcrossApartCluster(std::string_view first, std::string_view second, std::uint32_t before,
                                            std::uint32_t after);
  std::unordered_map<std::string, unsigned char, Hash, std::equal_to<>> apart_;  // by the cluster's text
  // What spaceBetween found, by script and "first second" clusters: a
  // width, or one of these, or kUnknownPair (left to Pango) or
  // kShapedTogether (the word's own space).
  static constexpr int kFontsOwnSpace = INT32_MIN + 2, kSpaceKerningNext = INT32_MIN + 3;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> spacesBetween_;
  // The same where one side is a pictograph alone and the other one ASCII
  // character (as spaceBetween keys it), by code in one flat table: a list
  // of words with emoji stuck to them asks at most of its spaces, and each
  // look-up by text waited for a few misses of the caches in turn.
  struct PictographSpaces {
    struct Slot {
      std::uint64_t key = 0;  // 0: empty
      int verdict = 0;
    };
    std::vector<Slot> slots;  // a power of two, at most half full
    std::size_t used = 0;
    std::size_t slotOf(std::uint64_t key) const {
      std::size_t at = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
      while (slots[at].key != 0 && slots[at].key != key) at = (at + 1) & (slots.size() - 1);
      return at;
    }
    const int* find(std::uint64_t key) const {
      if (slots.empty()) return nullptr;
      const Slot& slot = slots[slotOf(key)];
      return slot.key == key ? &slot.verdict : nullptr;
    }
    void put(std::uint64_t key, int verdict);
  } pictographSpaces_;
  // Whether the Latin run's font has each character below U+2000 (0 not
  // asked yet, 1 it has, -1 it has not): every title past ASCII asks of its
  // letters, and the font's own answer is a look-up of its character set
  // each time.
  std::vector<signed char> latinFontHas_;
  bool askLatinsFont(std::uint32_t c);
  // Kerning of pairs of printable ASCII letters, by index; the rest by key.
  static constexpr std::int16_t kUnknownAsciiPair = INT16_MIN;
  static constexpr std::int16_t kJoinedAsciiPair = INT16_MIN + 1;
  static std::int16_t asciiPair(int kerning);
  int measurePair(std::uint32_t a, std::uint32_t b);
  std::vector<std::int16_t> asciiPairs_;
  bool swept_[95] = {};  // the letter's pairs with every letter known then were measured in one layout
  std::unordered_map<std::uint64_t, int> otherPairs_;
  std::unordered_map<std::string, Glyphs, Hash, std::equal_to<>> drawn_;  // glyphs null: draw a layout
  void forgetDrawn();
  void setLayoutText(std::string_view word);
  PangoAnalysis* analysis_ = nullptr;  // what the sweeps shape with
  PangoGlyphString* sweepGlyphs_ = nullptr;
  void shapeLatin(std::string_view text);
  struct Shaping;  // HarfBuzz as Pango drives it for the Latin analysis
  std::unique_ptr<Shaping> shaping_;
  bool analysisTried_ = false;
  int space_ = 0;
  std::size_t laidOut_ = 0;
  std::size_t shapedWhole_ = 0;
  std::size_t pairsLaidOut_ = 0;
  std::size_t fallbackLettersRead_ = 0;
};

// What the screens a start shows first lay out, where the start knows them
// (from the tab list an earlier start stored): their faces are prepared
// with the rest.
struct StartScreens {
  bool list = false;  // a list among them
  bool page = false;  // a web page among them
  // The texts of an alert the start may put up as its first screens show
  // (a first launch's question): its title, its message, then its buttons'
  // titles. Their letters are measured in the alert's faces.
  std::vector<std::string> alert = {};
};

// Does, once per process and on a thread of its own, the part of a
// process's first text that threads share: fontconfig's configuration and
// font lists, and the DejaVu faces read from disk and parsed: those every
// start uses, and a list's or a page's where the start's screens hold one.
// A start calls it so that its first screens do not wait for them; asking
// again returns the same preparation, whatever it names.
std::shared_future<void> prepareTextOffTheMainThread(StartScreens screens = {});

// Starts, once per process and on a worker, loading what wrapping the text
// of bytes (UTF-8, or JSON escaping it: a list's feed as read, before it is
// parsed) will need and is slow to load: Thai's dictionary, where the
// bytes hold Thai, read for the lists' line breaks (textmeasure::
// thaiDictionaryBreaks, about 1 ms) and then built by Pango for the layouts
// that draw rows (1.6 MiB, about 6 ms). Returns at once: both load beside
// the parse, and whatever asks for one first waits for it.
void prepareTextFor(std::string_view bytes);

// The table of a family ("DejaVu Sans"), weight, slant and size in points.
WordWidths& wordWidthsFor(const std::string& family, bool bold, bool italic, double size);

// Where Pango's break pass lets a line break in text: element i is a break
// before character i. Empty for text whose characters are left to Pango's
// own pass (see measureWrappedWords) and for broken UTF-8.
std::optional<std::vector<bool>> lineBreakOpportunities(std::string_view text);

// The size TextLayout gives text wrapped at words within maxWidth (above 0),
// at most maxLines lines (0: no limit), worked out from the font's word
// widths. Empty where word widths can't be exact: scripts Pango shapes
// across words or breaks inside words, a word wider than the line, line
// breaks and tabs, spaces at either end, broken UTF-8. The caller then asks
// Pango.
std::optional<Size> measureWrappedWords(const std::string& text, const Font& font, double maxWidth, int maxLines);

// Whether text wrapped at words within maxWidth surely takes lines lines or
// more (more than lines - 1 lines' width of its words alone, and no piece
// a line must keep whole wider than a line), found from its words' widths
// without finding its line breaks: for a screen that shows no more of a
// text than so many lines. False where that is not certain; for text
// without Thai (its wrapping stops at the last line anyway: asking here
// would only sum its words twice); and for text other than Thai phrases
// (Thai, where no font has it) and words of ASCII letters and digits, one
// or more spaces apart.
bool fillsLines(const std::string& text, const Font& font, double maxWidth, int lines);

// Readies font's word widths for measuring a list's titles, all at once
// before any is measured: the syllables a list brings for the first time
// in scripts shaped by their syllables (Devanagari) are shaped on a few
// workers rather than title by title on this thread.
void prepareToMeasure(const std::vector<std::string_view>& titles, const Font& font);

}  // namespace platform
