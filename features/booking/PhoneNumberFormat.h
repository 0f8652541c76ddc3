// The phone fields of the registration and account forms: at most ten
// digits shown as "555-333-1122". The new text is computed from the old
// text and the edit, so no range ever meets a text it was not measured on.
#pragma once
#include <optional>
#include <string>

#include "platform/ui/TextInput.h"

namespace zv {

class PhoneNumberFormat {
 public:
  PhoneNumberFormat() = delete;
  // The digits of text ("(", ")", " ", "-" and "+" removed), cut to the last ten.
  static std::string formatNumber(const std::string& text);
  // The field's text after replacing range of old with replacement, or
  // nullopt when the edit is refused (an eleventh digit).
  static std::optional<std::string> edit(const std::string& old, platform::TextRange range,
                                         const std::string& replacement);
};

}  // namespace zv
