// How deep a value may nest: parseJson refuses text nested deeper, and user
// defaults never store such a value, so whatever is stored reads back.
#pragma once
#include "platform/foundation/Value.h"

namespace platform {

// The deepest nesting of arrays and objects parseJson accepts.
inline constexpr int kMaxJsonDepth = 512;

// How deep v nests arrays and objects (a scalar is 0, [] is 1); counted
// without recursion, so any value can be measured.
int nestingDepth(const Value& v);

}  // namespace platform
