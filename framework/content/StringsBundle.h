// Every user-visible text is written in English and looked up at each use in
// the bundle at the object store's "myBundlePath" (the app's own resources
// until a downloaded strings bundle replaces it), the English text as key.
#pragma once
#include <string>
#include <vector>

namespace zv {

inline const char* const kMyBundlePath = "myBundlePath";

// The translation, or the English text itself when the bundle lacks it.
std::string localizedString(const std::string& english);

// format with each "%@" in turn replaced by the next value (a looked-up
// format keeps the order its language puts the values in).
std::string fillPlaceholders(std::string format, const std::vector<std::string>& values);

}  // namespace zv
