// Views, user-defaults writes and the record store belong to the main run
// loop's thread. In debug and sanitizer builds their entry points check it
// and abort with the caller's file and line, so a stray call from a worker
// shows where it came from instead of corrupting state now and then.
#pragma once
#include <source_location>

namespace platform {

// On in debug builds and in sanitizer builds (ZV_THREAD_CHECKS).
extern const bool kMainThreadChecks;

bool isMainThread();
[[noreturn]] void failOffMainThread(const char* what, const std::source_location& where);

inline void requireMainThread(const char* what, const std::source_location& where) {
  if (kMainThreadChecks && !isMainThread()) failOffMainThread(what, where);
}

}  // namespace platform
