// Reading a font's OpenType layout tables, for the scripts whose words
// are summed from their syllables or cells shaped alone (DevanagariWords.cpp,
// ThaiCells.cpp): what HarfBuzz applies for a script, and whether its
// positioning keeps to a syllable.
#pragma once
#include <hb-aat.h>
#include <hb-ot.h>
#include <pango/pango.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::layouttables {

constexpr std::uint32_t be16(const unsigned char* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

// The feature indexes of the language system HarfBuzz picks for script in
// language in a layout table (its required feature too); false where the
// table has none of the script's own (HarfBuzz's fallback then).
inline bool featuresOf(hb_face_t* face, hb_tag_t table, hb_script_t script, hb_language_t language,
                std::vector<unsigned>& features) {
  hb_tag_t scriptTags[HB_OT_MAX_TAGS_PER_SCRIPT], languageTags[HB_OT_MAX_TAGS_PER_LANGUAGE];
  unsigned scriptCount = HB_OT_MAX_TAGS_PER_SCRIPT, languageCount = HB_OT_MAX_TAGS_PER_LANGUAGE;
  hb_ot_tags_from_script_and_language(script, language, &scriptCount, scriptTags, &languageCount, languageTags);
  unsigned index = 0, system = 0;
  hb_tag_t chosen = 0;
  const bool found = hb_ot_layout_table_select_script(face, table, scriptCount, scriptTags, &index, &chosen);
  features.clear();
  if (index == HB_OT_LAYOUT_NO_SCRIPT_INDEX) return found;
  hb_ot_layout_script_select_language(face, table, index, languageCount, languageTags, &system);
  features.resize(hb_ot_layout_language_get_feature_indexes(face, table, index, system, 0, nullptr, nullptr));
  unsigned count = unsigned(features.size());
  hb_ot_layout_language_get_feature_indexes(face, table, index, system, 0, &count, features.data());
  unsigned required = 0;
  if (hb_ot_layout_language_get_required_feature(face, table, index, system, &required, nullptr))
    features.push_back(required);
  return found;
}

// The lookups of features in a layout table.
inline void lookupsOf(hb_face_t* face, hb_tag_t table, const std::vector<unsigned>& features, std::vector<unsigned>& lookups) {
  lookups.clear();
  for (unsigned feature : features) {
    unsigned some[64];
    for (unsigned start = 0;;) {
      unsigned got = 64;
      hb_ot_layout_feature_get_lookups(face, table, feature, start, &got, some);
      lookups.insert(lookups.end(), some, some + got);
      if (got < 64) break;
      start += got;
    }
  }
}

// Whether the face is laid out by OpenType tables alone, with glyph
// classes that tell marks: no AAT tables, no kerning table.
inline bool plainOpenType(hb_face_t* face) {
  if (hb_aat_layout_has_substitution(face) || hb_aat_layout_has_positioning(face) ||
      !hb_ot_layout_has_glyph_classes(face))
    return false;
  hb_blob_t* kern = hb_face_reference_table(face, HB_TAG('k', 'e', 'r', 'n'));
  const bool kerned = hb_blob_get_length(kern) != 0;
  hb_blob_destroy(kern);
  return !kerned;
}

// Whether every positioning lookup HarfBuzz applies for script in language
// moves a glyph by itself (single adjustment) or a mark onto the glyph
// before it, never looking past a base glyph. attaching: set to the glyphs
// of those lookups.
inline bool positionsOnlyAttachMarks(hb_face_t* face, hb_script_t script, hb_language_t language,
                                     hb_set_t* attaching) {
  std::vector<unsigned> features, lookups;
  featuresOf(face, HB_OT_TAG_GPOS, script, language, features);
  lookupsOf(face, HB_OT_TAG_GPOS, features, lookups);
  hb_blob_t* blob = hb_face_reference_table(face, HB_OT_TAG_GPOS);
  unsigned length = 0;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &length));
  auto inside = [&](std::size_t at, std::size_t bytes) { return at + bytes <= length; };
  // Single adjustment, mark to base, to ligature, to mark; none skipping
  // base glyphs or ligatures to find what a mark goes on.
  auto alone = [&](unsigned index) {
    if (!inside(8, 2)) return false;
    const std::size_t list = be16(data + 8);
    if (!inside(list, 2) || index >= be16(data + list) || !inside(list + 2 + 2 * index, 2)) return false;
    const std::size_t lookup = list + be16(data + list + 2 + 2 * index);
    if (!inside(lookup, 6)) return false;
    const std::uint32_t type = be16(data + lookup), flags = be16(data + lookup + 2);
    const std::size_t subtables = be16(data + lookup + 4);
    for (std::size_t s = 0; s < subtables; ++s) {
      if (!inside(lookup + 6 + 2 * s, 2)) return false;
      std::uint32_t subtableType = type;
      if (type == 9) {
        const std::size_t extension = lookup + be16(data + lookup + 6 + 2 * s);
        subtableType = inside(extension, 4) ? be16(data + extension + 2) : 0;
      }
      if (!(subtableType == 1 || subtableType == 4 || subtableType == 5 || subtableType == 6) || (flags & 0x6) != 0)
        return false;
    }
    return true;
  };
  bool all = true;
  for (unsigned lookup : lookups) {
    all = alone(lookup);
    if (!all) break;
    hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GPOS, lookup, nullptr, attaching, nullptr, nullptr);
  }
  hb_blob_destroy(blob);
  return all;
}

// A Pango font description as a key.
inline std::string pangoDescriptionKey(const PangoFontDescription* description) {
  char* text = pango_font_description_to_string(description);
  std::string key = text;
  g_free(text);
  return key;
}

}  // namespace platform::layouttables
