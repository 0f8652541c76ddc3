/*
 * Shapes and measures short pieces of text directly, in step with what a Pango layout would give.
 * Shaping leaves glyphs in the run's buffer; measuring turns glyph arrays into a width and an ink
 * end, and remembers each glyph's ink in the run. The face lookup asks a layout which font it
 * picks for a letter.
 */
#include "platform/ui/BlockRun.h"

#include <hb-ot.h>

#include <algorithm>

#include "platform/ui/ScriptRun.h"

namespace platform {

unsigned shapeInRun(BlockRun& run, std::string_view text) {
  return shapeAsPango(run.buffer, run.shapingFont, HB_DIRECTION_LTR, run.script, run.language, run.features, text);
}

bool measureShapedGlyphs(BlockRun& run, const hb_glyph_info_t* infos, const hb_glyph_position_t* positions,
                         unsigned count, ShapedGlyphs& measured) {
  int x = 0, inkRight = 0;
  bool inked = false;
  for (unsigned i = 0; i < count; ++i) {
    // On false, measured is left untouched, but ink already looked up stays in the table.
    if (infos[i].codepoint == 0 || positions[i].y_advance != 0) return false;
    const hb_codepoint_t glyph = infos[i].codepoint;
    int glyphInk = BlockRun::kNoInk;
    // kNoInk means asked and found empty, so it counts as known. A glyph beyond the table is asked
    // for every time.
    if (glyph < run.inkOfGlyph.size() && run.inkOfGlyph[glyph] != BlockRun::kUnknownInk) {
      glyphInk = run.inkOfGlyph[glyph];
    } else {
      PangoRectangle ink;
      pango_font_get_glyph_extents(run.font, glyph, &ink, nullptr);
      // As a layout unites its glyphs' ink: only glyphs with some.
      if (ink.width != 0 && ink.height != 0) glyphInk = ink.x + ink.width;
      if (glyph < run.inkOfGlyph.size()) run.inkOfGlyph[glyph] = glyphInk;
    }
    if (glyphInk != BlockRun::kNoInk) {
      const int right = x + positions[i].x_offset + glyphInk;
      // The first inked glyph sets the value outright, so an end left of the start is not raised
      // to 0.
      inkRight = inked ? std::max(inkRight, right) : right;
      inked = true;
    }
    x += positions[i].x_advance;
  }
  measured.width = x;
  measured.inkRight = inked ? inkRight : 0;
  measured.ledByAttachingMark = false;
  hb_face_t* face = hb_font_get_face(run.shapingFont);
  // Stops at the first glyph that is not a mark, so a mark after its base letter does not count.
  for (unsigned i = 0;
       i < count && hb_ot_layout_get_glyph_class(face, infos[i].codepoint) == HB_OT_LAYOUT_GLYPH_CLASS_MARK; ++i)
    if (hb_set_has(run.attaching, infos[i].codepoint)) measured.ledByAttachingMark = true;
  return true;
}

bool faceOfLetter(PangoLayout* layout, const char* letter, hb_face_t*& face, hb_language_t& language) {
  // Replaces the layout's text and does not put the old one back.
  pango_layout_set_text(layout, letter, -1);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  const PangoItem* item = line && line->runs ? static_cast<const PangoGlyphItem*>(line->runs->data)->item : nullptr;
  if (!item || !item->analysis.font) return false;
  // The face is borrowed: no reference is taken for the caller.
  face = hb_font_get_face(pango_font_get_hb_font(item->analysis.font));
  language = hb_language_from_string(pango_language_to_string(item->analysis.language), -1);
  return true;
}

}  // namespace platform
