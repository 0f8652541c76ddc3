// The md5 digest of a text as the server and the check-in codes expect it:
// 32 upper-case hexadecimal digits. Stateless; any thread.
#pragma once
#include <string>
#include <string_view>

namespace zv {

// Every byte of the text counts, embedded zero bytes included.
std::string md5(std::string_view text);

}  // namespace zv
