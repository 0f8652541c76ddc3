// What shaping a word of one alphabet directly takes (WordWidths::ScriptRun):
// the font, direction, script, language and features Pango's layout gives a
// run of that alphabet in a font, handed to HarfBuzz as Pango hands them.
#pragma once
#include <hb.h>
#include <pango/pango.h>

#include <vector>

#include "platform/ui/WordMeasurer.h"

namespace platform {

struct WordWidths::ScriptRun {
  PangoFont* font = nullptr;  // null: the alphabet's words are laid out
  hb_font_t* shapingFont = nullptr;  // the font's own, alive while it is
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_feature_t> features;
  hb_direction_t direction = HB_DIRECTION_LTR;
  hb_script_t script = HB_SCRIPT_COMMON;
  hb_language_t language = nullptr;

  ScriptRun() = default;
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  ~ScriptRun() {
    if (buffer) hb_buffer_destroy(buffer);
    if (font) g_object_unref(font);
  }
};

}  // namespace platform
