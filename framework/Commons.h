// Stateless helpers nearly every screen calls. Class operations only; for now
// the hex colours of the settings record and the feeds.
#pragma once
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace zv {

class Commons {
 public:
  Commons() = delete;

  // Opaque colour of a hex text RRGGBB ("0x" allowed; reading stops at the
  // first non-hex character; only the low 24 bits count). Black for a text
  // of 4 characters or fewer.
  static platform::Color colorWithHexString(const std::string& hex);
  // The same colour with this alpha; nothing for a text under 5 characters.
  static std::optional<platform::Color> colorWithHexString(const std::string& hex, double alpha);
};

}  // namespace zv
