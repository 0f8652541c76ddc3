/*
 * Settles at build time whether main-thread checks run, and ends the process when one fails.
 */
#include "platform/foundation/MainThread.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/RunLoop.h"

namespace platform {

#if defined(ZV_THREAD_CHECKS) || !defined(NDEBUG)
// Defined here and not in the header, so every caller obeys this one build setting.
const bool kMainThreadChecks = true;
#else
const bool kMainThreadChecks = false;
#endif

// In RunLoop.cpp: the main loop's thread compared without the loop's lock.
bool mainLoopRunsOnThisThread();

bool isMainThread() { return mainLoopRunsOnThisThread(); }

void failOffMainThread(const char* what, const platform::SourceLocation& where) {
  std::fprintf(stderr, "%s used off the main thread, called from %s:%u (%s)\n", what, where.file_name(),
               static_cast<unsigned>(where.line()), where.function_name());
  // abort need not flush streams, so the message goes out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform
