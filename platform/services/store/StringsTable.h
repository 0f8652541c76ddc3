// Reader for strings tables, the text format translations ship in:
//   /* comment */ "key" = "value";   // comment
// UTF-8, or UTF-16 (little or big endian) with or without a byte-order mark.
// Used by Bundle; the downloaded strings bundle holds such files.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {

struct StringsTable {
  std::map<std::string, std::string> entries;  // UTF-8
  // Set when the text is malformed; entries then holds what came before the fault.
  std::optional<Error> error;

  static StringsTable parse(const Data& bytes);
  // The bytes as UTF-8, after the byte-order mark or UTF-16 detection.
  static std::string decodeText(const Data& bytes);
};

}  // namespace platform
