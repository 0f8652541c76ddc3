/*
 * Hands the text to the platform's digest, asking for upper-case digits.
 */
#include "framework/helpers/Md5.h"

#include "platform/foundation/Digest.h"

namespace zv {

std::string md5(std::string_view text) { return platform::md5Hex(text, true); }

}  // namespace zv
