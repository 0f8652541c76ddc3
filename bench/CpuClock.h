// CPU time up to this instant, in milliseconds: CLOCK_THREAD_CPUTIME_ID for
// the calling thread, CLOCK_PROCESS_CPUTIME_ID for all the process's. What
// the benchmarks time with where they can: a machine others share makes a
// thread wait for a core, which the wall clock counts and these do not.
// getrusage lags for a running thread (the slice it is in is counted only
// at the next tick or switch, up to 4 ms); these bring the count up to date
// when read.
#pragma once
#include <time.h>

namespace zvbench {

inline double cpuClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace zvbench
