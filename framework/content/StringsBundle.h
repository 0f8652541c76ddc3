// Every user-visible text is written in English and looked up at each use in
// the bundle at the object store's "myBundlePath" (the app's own resources
// until a downloaded strings bundle replaces it), the English text as key.
#pragma once
#include <string>

namespace zv {

inline const char* const kMyBundlePath = "myBundlePath";

// The translation, or the English text itself when the bundle lacks it.
std::string localizedString(const std::string& english);

}  // namespace zv
