// md5 and base64 over all bytes of their input (embedded zeros included).
#pragma once
#include <string>
#include <string_view>

namespace platform {

std::string md5Hex(std::string_view bytes, bool upperCase = false);
std::string base64Encode(std::string_view bytes);
// Standard alphabet, padding optional, whitespace skipped; decoding stops at
// the first character outside the alphabet.
std::string base64DecodeLenient(std::string_view text);

}  // namespace platform
