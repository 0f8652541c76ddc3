// The user-defaults keys under which the root controller keeps the
// business's settings record, its tab list and the app code, for every
// screen of the app that reads them.
#pragma once

namespace zv {

inline const char* const kSettings = "settings";
inline const char* const kTabs = "tabs";
inline const char* const kAppCode = "appCode";
inline const char* const kBuildAppCode = "app_code";

}  // namespace zv
