// Ideographs, kana and Hangul syllables in the font Pango falls back to
// for them (a device's CJK font), measured from that font's own tables.
// Where no lookup of the font (substitution or positioning, for any
// script, language or feature) can touch a letter's glyph, and the font
// has no kerning or layout tables of another kind, HarfBuzz gives a run of
// such glyphs their nominal advances, side by side: the letter sums as a
// box does, and a list of titles never met costs a table look-up per
// letter rather than a layout per letter and per pair.
#include <fontconfig/fontconfig.h>
#include <hb-aat.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ui/CharacterPages.h"
#include "platform/ui/PreparedText.h"
#include "platform/ui/ScriptRun.h"
#include "platform/ui/TextClusters.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {

namespace {

// Past any rounding of the renderer's ink box (a 64th of a point) many times over.
constexpr int kInkMargin = PANGO_SCALE / 8;

}  // namespace

struct WordWidths::FallbackFace {
  bool usable = false;
  // Drawn as its outlines are (no slant or emboldening made up for a face
  // the font lacks), TrueType's: a glyph's box is its outline header's.
  bool plainOutlines = false;
  PangoFont* font = nullptr;  // held: its HarfBuzz font lives as long
  hb_font_t* hb = nullptr;
  hb_set_t* touched = nullptr;  // glyphs some lookup of the font may read, change or move
  // The fonts before it in the fontset of the run's language, held: a
  // letter any of them has is theirs.
  std::vector<PangoFont*> earlier;
  // The characters the font has and none before it, as fontconfig lists
  // them, which is what the fontset chooses by (the planes of ideographs,
  // kana and syllables): a list of ideographs asked each set in turn of
  // every new letter, about 900 instructions of each.
  textmeasure::CharacterPages ours{0x40000};
  // Each glyph's box as its outline's header gives it, read where the
  // font's outlines are TrueType's (null otherwise): HarfBuzz's own
  // reading of a glyph's box walks its points.
  hb_blob_t* head = nullptr;
  hb_blob_t* loca = nullptr;
  hb_blob_t* glyf = nullptr;
  hb_blob_t* hmtx = nullptr;
  const unsigned char* offsets = nullptr;  // loca's, glyf's and hmtx's bytes
  const unsigned char* outlines = nullptr;
  const unsigned char* metrics = nullptr;
  unsigned locaLength = 0, glyfLength = 0, hmtxLength = 0;
  bool longOffsets = false;
  int xScale = 0, upem = 0;
  ~FallbackFace() {
    for (hb_blob_t* blob : {head, loca, glyf, hmtx})
      if (blob) hb_blob_destroy(blob);
    for (PangoFont* other : earlier) g_object_unref(other);
    if (touched) hb_set_destroy(touched);
    if (font) g_object_unref(font);
  }
  // The glyph's outline header, null where it has no outline (no ink) or
  // its place can't be read; set to the header's end (0 for none).
  const unsigned char* outlineHeader(hb_codepoint_t glyph, bool* empty = nullptr) const {
    std::size_t from, to;
    if (longOffsets) {
      if ((std::size_t(glyph) + 2) * 4 > locaLength) return nullptr;
      const unsigned char* p = offsets + std::size_t(glyph) * 4;
      from = std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
      to = std::size_t(p[4]) << 24 | std::size_t(p[5]) << 16 | std::size_t(p[6]) << 8 | p[7];
    } else {
      if ((std::size_t(glyph) + 2) * 2 > locaLength) return nullptr;
      const unsigned char* p = offsets + std::size_t(glyph) * 2;
      from = (std::size_t(p[0]) << 8 | p[1]) * 2;
      to = (std::size_t(p[2]) << 8 | p[3]) * 2;
    }
    if (empty) *empty = to == from;
    if (to < from + 10 || to > glyfLength) return nullptr;
    return outlines + from;
  }
  // The right edge of the glyph's outline box, in the font's scale; false
  // where it can't be read.
  bool outlineRight(hb_codepoint_t glyph, int& right) const {
    bool empty = false;
    const unsigned char* header = outlineHeader(glyph, &empty);
    if (empty) {  // no outline: no ink
      right = 0;
      return true;
    }
    if (!header) return false;
    const int xMax = std::int16_t(std::uint16_t(header[6] << 8 | header[7]));
    right = int(std::int64_t(xMax) * xScale / upem);
    return true;
  }
  // Where the glyph's outline box, read from its header, lies within its
  // advance by more than any rounding of the renderer's box: inkRight is set
  // to the advance (0 where it has no ink), which changes nothing in a line
  // and makes letters of one advance one kind, kept as boxes are. False
  // where only the renderer's box tells.
  bool inkFromOutline(hb_codepoint_t glyph, int advance, int& inkRight) const {
    int right = 0;
    if (!plainOutlines || !outlineRight(glyph, right) || right > advance - kInkMargin) return false;
    inkRight = right > 0 ? advance : 0;
    return true;
  }
};

bool WordWidths::sameFace(PangoFont* a, PangoFont* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  PangoFontDescription* first = pango_font_describe(a);
  PangoFontDescription* second = pango_font_describe(b);
  const bool same = pango_font_description_equal(first, second);
  pango_font_description_free(first);
  pango_font_description_free(second);
  return same;
}

namespace {

int fallbackSlot(std::uint32_t c) {
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_HAN: return 0;
    case G_UNICODE_SCRIPT_HIRAGANA: return 1;
    case G_UNICODE_SCRIPT_KATAKANA: return 2;
    case G_UNICODE_SCRIPT_HANGUL: return 3;
    default: return -1;
  }
}

}  // namespace

hb_set_t* glyphsAnyLookupTouches(hb_face_t* face) {
  if (hb_aat_layout_has_substitution(face) || hb_aat_layout_has_positioning(face) || hb_aat_layout_has_tracking(face))
    return nullptr;
  hb_blob_t* kern = hb_face_reference_table(face, HB_TAG('k', 'e', 'r', 'n'));
  const bool kerned = hb_blob_get_length(kern) != 0;
  hb_blob_destroy(kern);
  if (kerned) return nullptr;
  hb_set_t* touched = hb_set_create();
  hb_set_t* lookups = hb_set_create();
  hb_set_t* sets[4];
  for (hb_set_t*& set : sets) set = hb_set_create();
  for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    hb_set_clear(lookups);
    hb_ot_layout_collect_lookups(face, table, nullptr, nullptr, nullptr, lookups);
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);) {
      for (hb_set_t* set : sets) hb_set_clear(set);
      hb_ot_layout_lookup_collect_glyphs(face, table, lookup, sets[0], sets[1], sets[2], sets[3]);
      for (hb_set_t* set : sets) hb_set_union(touched, set);
    }
  }
  for (hb_set_t* set : sets) hb_set_destroy(set);
  hb_set_destroy(lookups);
  return touched;
}

bool WordWidths::untouchedFallbackLetter(std::uint32_t c, Letter& shape) {
  const int slot = fallbackSlot(c);
  if (slot < 0 || !shape.standsAlone) return false;
  std::shared_ptr<FallbackFace>& face = fallbackFaces_[slot];
  if (!face) {
    face = std::make_shared<FallbackFace>();
    // The run a layout of the letter alone makes: its font and language,
    // and the fonts its language's fontset tries first.
    char text[8];
    pango_layout_set_text(layout_, text, g_unichar_to_utf8(c, text));
    PangoLayoutLine* line =
        pango_layout_get_line_count(layout_) == 1 ? pango_layout_get_line_readonly(layout_, 0) : nullptr;
    const PangoGlyphItem* run = line && line->runs && !line->runs->next ? static_cast<const PangoGlyphItem*>(line->runs->data) : nullptr;
    if (!run || run->glyphs->num_glyphs != 1 || !run->item->analysis.font || run->item->analysis.level != 0) return false;
    const PangoGlyphInfo& laidOut = run->glyphs->glyphs[0];
    if ((laidOut.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0 || laidOut.geometry.x_offset != 0 ||
        laidOut.geometry.y_offset != 0)
      return false;
    face->font = PANGO_FONT(g_object_ref(run->item->analysis.font));
    face->hb = pango_font_get_hb_font(face->font);
    if (!face->hb) return false;
    PangoFontset* fontset = pango_context_load_fontset(pango_layout_get_context(layout_), description_,
                                                       run->item->analysis.language);
    if (!fontset) return false;
    struct Walk {
      FallbackFace* face;
      bool found = false;
    } walk{face.get()};
    pango_fontset_foreach(
        fontset,
        [](PangoFontset*, PangoFont* font, gpointer data) -> gboolean {
          Walk& walk = *static_cast<Walk*>(data);
          if (sameFace(font, walk.face->font)) return walk.found = true;
          walk.face->earlier.push_back(PANGO_FONT(g_object_ref(font)));
          return false;
        },
        &walk);
    g_object_unref(fontset);
    if (!walk.found) return false;
    face->touched = glyphsAnyLookupTouches(hb_font_get_face(face->hb));
    auto charsOf = [](PangoFont* font) -> FcCharSet* {
      FcPattern* pattern = PANGO_IS_FC_FONT(font) ? pango_fc_font_get_pattern(PANGO_FC_FONT(font)) : nullptr;
      FcCharSet* chars = nullptr;
      return pattern && FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) == FcResultMatch ? chars : nullptr;
    };
    const FcCharSet* chars = charsOf(face->font);
    if (!chars) return false;
    face->ours.add(chars);
    for (PangoFont* other : face->earlier) {
      const FcCharSet* theirs = charsOf(other);
      if (!theirs) return false;
      face->ours.remove(theirs);
    }
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(face->font));
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    face->plainOutlines = !(FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) &&
                          FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) != FcResultMatch;
    hb_face_t* hbFace = hb_font_get_face(face->hb);
    face->head = hb_face_reference_table(hbFace, HB_TAG('h', 'e', 'a', 'd'));
    face->loca = hb_face_reference_table(hbFace, HB_TAG('l', 'o', 'c', 'a'));
    face->glyf = hb_face_reference_table(hbFace, HB_TAG('g', 'l', 'y', 'f'));
    face->offsets = reinterpret_cast<const unsigned char*>(hb_blob_get_data(face->loca, &face->locaLength));
    face->outlines = reinterpret_cast<const unsigned char*>(hb_blob_get_data(face->glyf, &face->glyfLength));
    face->hmtx = hb_face_reference_table(hbFace, HB_TAG('h', 'm', 't', 'x'));
    face->metrics = reinterpret_cast<const unsigned char*>(hb_blob_get_data(face->hmtx, &face->hmtxLength));
    unsigned headLength = 0;
    const auto* head = reinterpret_cast<const unsigned char*>(hb_blob_get_data(face->head, &headLength));
    face->upem = int(hb_face_get_upem(hbFace));
    hb_font_get_scale(face->hb, &face->xScale, nullptr);
    if (headLength >= 54) face->longOffsets = (head[50] << 8 | head[51]) != 0;
    if (headLength < 54 || hb_blob_get_length(face->glyf) == 0 || face->upem <= 0 || face->xScale <= 0)
      face->plainOutlines = false;
    hb_codepoint_t glyph = 0;
    // HarfBuzz's advance of the glyph is the layout's, or nothing is read from it.
    face->usable = face->touched && hb_font_get_nominal_glyph(face->hb, c, &glyph) && glyph == laidOut.glyph &&
                   hb_font_get_glyph_h_advance(face->hb, glyph) == laidOut.geometry.width;
  }
  if (!face->usable || !face->ours.has(c)) return false;
  hb_codepoint_t glyph = 0;
  const PrefetchedGlyph& prefetched = prefetchedGlyphs_[c % std::size(prefetchedGlyphs_)];
  if (prefetched.code == c && prefetched.font == face->hb)
    glyph = prefetched.glyph;
  else if (!hb_font_get_nominal_glyph(face->hb, c, &glyph))
    return false;
  if (hb_set_has(face->touched, glyph)) return false;
  shape.advance = hb_font_get_glyph_h_advance(face->hb, glyph);
  // A glyph's ink counts only where it passes the advance (a line's ink
  // and logical edges are taken together, the further). The outline's
  // header holds its box; the renderer's box (which a layout's ink is)
  // loads the outline, dearer than all the rest of a letter, and may round
  // outward by a fraction of a point: asked only where the header's box
  // comes near the advance or passes it, or where the renderer slants or
  // emboldens the outlines.
  if (!face->inkFromOutline(glyph, shape.advance, shape.inkRight)) {
    PangoRectangle ink;
    pango_font_get_glyph_extents(face->font, glyph, &ink, nullptr);
    shape.inkRight = ink.width > 0 ? ink.x + ink.width : 0;
  }
  shape.single = shape.untouched = true;
  ++fallbackLettersRead_;
  return true;
}

void WordWidths::prefetchFallbackOutlines(const std::vector<std::uint32_t>& codes) {
  // A list of ideographs meets thousands of letters new to it, each a
  // glyph whose place and outline header lie apart in the font's file: read
  // letter by letter, each waited for two misses of the caches in turn,
  // most of a fresh process's first list of them. Where the launch read
  // them, the few it left are not worth a pass over every title.
  if (preparedKinds_) return;
  thread_local std::vector<std::pair<const FallbackFace*, hb_codepoint_t>> outlines;
  outlines.clear();
  for (const std::uint32_t c : codes) {
    if (c < kPagedLetters || knownBox(c)) continue;
    // The font whose letter it is: none of its script's font lacks it, and
    // asking its script was as dear as all the rest.
    const FallbackFace* face = nullptr;
    for (const auto& candidate : fallbackFaces_)
      if (candidate && candidate->usable && candidate->plainOutlines && candidate->ours.has(c)) {
        face = candidate.get();
        break;
      }
    hb_codepoint_t glyph = 0;
    if (!face || !hb_font_get_nominal_glyph(face->hb, c, &glyph)) continue;
    // Its letter, once it is met, takes the glyph from here.
    prefetchedGlyphs_[c % std::size(prefetchedGlyphs_)] = {c, face->hb, glyph};
    // HarfBuzz reads its advance from the same bytes of the file.
    if (std::size_t(glyph) * 4 < face->hmtxLength) __builtin_prefetch(face->metrics + std::size_t(glyph) * 4);
    const std::size_t at = std::size_t(glyph) * (face->longOffsets ? 4 : 2);
    if (at + 8 > face->locaLength) continue;
    __builtin_prefetch(face->offsets + at);
    outlines.emplace_back(face, glyph);
  }
  for (const auto& [face, glyph] : outlines)
    if (const unsigned char* header = face->outlineHeader(glyph)) __builtin_prefetch(header + 6);
}

struct WordWidths::PreparedFallbackLetters {
  std::shared_ptr<FallbackFace> faces[4];
  std::vector<Letter> kinds;  // by kind - 1
  std::shared_ptr<textmeasure::LetterKinds> codes = std::make_shared<textmeasure::LetterKinds>(0x40000);
};

void WordWidths::takePreparedFallbackLetters(const std::shared_ptr<void>& prepared) {
  const auto* tables = static_cast<const PreparedFallbackLetters*>(prepared.get());
  if (!tables) return;
  for (std::size_t slot = 0; slot < std::size(fallbackFaces_); ++slot)
    if (!fallbackFaces_[slot]) fallbackFaces_[slot] = tables->faces[slot];
  // Each kind is the one a letter of it met here would be kept as.
  preparedLetters_.clear();
  for (const Letter& shape : tables->kinds) {
    const std::uint32_t kind = kUntouchedKind | (shape.inkRight != 0 ? kUntouchedInked : 0) |
                               (std::uint32_t(shape.advance) & (kUntouchedInked - 1));
    std::size_t known = 0;
    while (known < boxes_.size() && !(boxes_[known].kind == kind && boxes_[known].letter.advance == shape.advance))
      ++known;
    if (known == boxes_.size()) boxes_.push_back({kind, shape});
    preparedLetters_.push_back(&boxes_[known].letter);
  }
  preparedKinds_ = tables->codes;
}

void WordWidths::prepareFallbackLettersForOtherThreads(const std::string& family, bool bold, bool italic,
                                                       double size) {
  // The first letter of a script sets its font up from a layout of it, which
  // loaded the font for the fontset of the run's language: about 2 ms of a
  // fresh process's first list of ideographs and kana, on the main thread.
  for (const std::uint32_t c : {0x4E00u, 0x3042u, 0x30A2u, 0xAC00u}) {
    if (textmeasure::noInstalledFontHas(c)) continue;
    Letter shape;
    shape.standsAlone = true;
    untouchedFallbackLetter(c, shape);
  }
  // Then every letter of theirs a table would read from them, read here
  // instead: a fresh process's first list of ideographs found some 17,000,
  // a glyph, an advance and an outline's header each, read where the
  // caches missed them, with the checks around them about 1,000
  // instructions a letter, a third of the open.
  auto tables = std::make_shared<PreparedFallbackLetters>();
  std::vector<std::uint32_t> codes;
  std::vector<hb_codepoint_t> glyphs;
  constexpr hb_codepoint_t kNoGlyph = hb_codepoint_t(-1);
  std::vector<hb_position_t> advances;
  std::vector<std::uint32_t> order;
  struct Sample {
    std::uint32_t code;
    hb_codepoint_t glyph;
  };
  std::vector<Sample> firstOfKind;  // a letter of each kind, by kind - 1
  for (int slot = 0; slot < int(std::size(fallbackFaces_)); ++slot) {
    const std::shared_ptr<FallbackFace>& face = fallbackFaces_[slot];
    if (!face || !face->usable) continue;
    tables->faces[slot] = face;
    if (!face->plainOutlines) continue;
    // The letters findLetter would send to the face: none of them a box,
    // each standing alone, of the face's script.
    codes.clear();
    face->ours.forEach([&](std::uint32_t c) {
      if (c >= kPagedLetters && fallbackSlot(c) == slot && textmeasure::standsAloneAsBox(c) &&
          !(textmeasure::plainBox(c) && noFontHas(c)))
        codes.push_back(c);
    });
    glyphs.assign(codes.size(), 0);
    // HarfBuzz's look-ups stop at a character the font lacks: it is skipped.
    for (std::size_t done = 0; done < codes.size();) {
      done += hb_font_get_nominal_glyphs(face->hb, unsigned(codes.size() - done), &codes[done], sizeof codes[0],
                                         &glyphs[done], sizeof glyphs[0]);
      if (done < codes.size()) glyphs[done++] = kNoGlyph;
    }
    advances.assign(codes.size(), 0);
    hb_font_get_glyph_h_advances(face->hb, unsigned(codes.size()), glyphs.data(), sizeof glyphs[0], advances.data(),
                                 sizeof advances[0]);
    // The outlines' headers in the order of their glyphs, which is their
    // order in the file: read as one pass over it.
    order.resize(codes.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return glyphs[a] < glyphs[b]; });
    for (const std::uint32_t i : order) {
      const hb_codepoint_t glyph = glyphs[i];
      Letter shape;
      if (glyph == kNoGlyph || hb_set_has(face->touched, glyph) ||
          !face->inkFromOutline(glyph, advances[i], shape.inkRight))
        continue;  // left to the letter's own reading when met
      shape.advance = advances[i];
      std::size_t kind = 0;
      while (kind < tables->kinds.size() &&
             !(tables->kinds[kind].advance == shape.advance && tables->kinds[kind].inkRight == shape.inkRight))
        ++kind;
      if (kind == tables->kinds.size()) {
        if (kind == 255) continue;
        shape.known = shape.standsAlone = shape.single = shape.untouched = true;
        tables->kinds.push_back(shape);
        firstOfKind.push_back({codes[i], glyph});
      }
      tables->codes->set(codes[i], static_cast<unsigned char>(kind + 1));
    }
  }
  // Each kind proved: a letter of it read as a table reads it alone, and a
  // layout of it alone, give what the kind holds; where not, its letters
  // are read when met.
  bool anyProved = false;
  for (std::size_t kind = 0; kind < tables->kinds.size(); ++kind) {
    const Letter& held = tables->kinds[kind];
    const auto [c, glyph] = firstOfKind[kind];
    Letter alone;
    alone.standsAlone = true;
    bool proved = untouchedFallbackLetter(c, alone) && alone.advance == held.advance && alone.inkRight == held.inkRight;
    char text[8];
    pango_layout_set_text(layout_, text, g_unichar_to_utf8(c, text));
    PangoLayoutLine* line =
        pango_layout_get_line_count(layout_) == 1 ? pango_layout_get_line_readonly(layout_, 0) : nullptr;
    const PangoGlyphItem* run = line && line->runs && !line->runs->next ? static_cast<const PangoGlyphItem*>(line->runs->data) : nullptr;
    proved = proved && run && run->glyphs->num_glyphs == 1 && run->glyphs->glyphs[0].glyph == glyph &&
             run->glyphs->glyphs[0].geometry.width == held.advance && run->glyphs->glyphs[0].geometry.x_offset == 0;
    // Its ink, where it has some, within its advance, as the kind holds.
    PangoRectangle ink{}, logical{};
    pango_layout_get_extents(layout_, &ink, &logical);
    proved = proved && logical.x == 0 && logical.width == held.advance &&
             (held.inkRight != 0 ? ink.width > 0 && ink.x + ink.width <= held.advance : ink.width == 0 || ink.x + ink.width <= 0);
    if (!proved) tables->codes->drop(static_cast<unsigned char>(kind + 1));
    anyProved = anyProved || proved;
  }
  // None: every letter is read as met, its outline's header asked ahead.
  if (!anyProved) tables->codes.reset();
  std::lock_guard<std::mutex> hold(textmeasure::preparedAsciiLock());
  textmeasure::preparedFallbackLetters().push_back(
      {pango_context_get_font_map(pango_layout_get_context(layout_)), family, bold, italic, size, tables});
}

int WordWidths::untouchedFallbackSpace(PangoFont* font) {
  for (const auto& face : fallbackFaces_) {
    if (!face || !face->usable || !sameFace(face->font, font)) continue;
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(face->hb, ' ', &glyph) || hb_set_has(face->touched, glyph)) return kUnknownPair;
    return hb_font_get_glyph_h_advance(face->hb, glyph);
  }
  return kUnknownPair;
}

}  // namespace platform
