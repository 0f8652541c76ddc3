// The alternating row colours of the settings record, as every list keeps
// them: the root controller derives them once and each list takes the whole
// set in one assignment (takeRowColours), so no copy forgets a field.
#pragma once
#include "platform/ui/Geometry.h"

namespace zv {

struct RowColours {
  platform::Color oddRowColour = platform::Color::whiteColor();
  platform::Color evenRowColour = platform::Color::whiteColor();
  bool useTextColours = false;
  platform::Color oddRowTextColour = platform::Color::black();
  platform::Color evenRowTextColour = platform::Color::black();

  void takeRowColours(const RowColours& from) { static_cast<RowColours&>(*this) = from; }
  // Rows count from 0 in each section; the first row counts as odd.
  const platform::Color& rowColour(int row) const { return row % 2 == 0 ? oddRowColour : evenRowColour; }
  const platform::Color& rowTextColour(int row) const { return row % 2 == 0 ? oddRowTextColour : evenRowTextColour; }
};

}  // namespace zv
