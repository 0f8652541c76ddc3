// Decodes the base64 text of an inline feed image (an image field longer
// than 100 characters) to its bytes. Stateless; safe from any thread.
#pragma once
#include <optional>
#include <string_view>

#include "platform/foundation/ValueFwd.h"

namespace zv {

class MyBase64Decoder {
 public:
  // The decoded bytes; empty text gives empty bytes. White space and "="
  // are skipped wherever they stand. nullopt for a non-ASCII text, any other
  // character outside the standard alphabet, or a last group of one symbol.
  static std::optional<platform::Data> dataWithBase64EncodedString(std::string_view text);
};

}  // namespace zv
