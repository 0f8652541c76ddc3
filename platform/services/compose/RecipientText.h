// The composers' recipient fields: one line of addresses or numbers,
// separated by commas (or semicolons, as people also type them).
#pragma once
#include <string>
#include <vector>

namespace platform::recipients {

std::string join(const std::vector<std::string>& items);
// Trimmed entries; empty ones are dropped.
std::vector<std::string> split(const std::string& text);

}  // namespace platform::recipients
