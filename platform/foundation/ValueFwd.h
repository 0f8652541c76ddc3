// platform::Value and platform::Data by name only, without the JSON
// library's full header: for headers that pass a Value by reference, pointer
// or return. Code that reads or builds a Value includes Value.h.
#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {

using Value = nlohmann::json;
// Raw bytes (a reply body, a file, an image).
using Data = std::string;

}  // namespace platform
