// Every test starts on a clean main loop with a manual clock, its own data
// root in a temporary folder, empty user defaults and no observers. The
// hooks below let higher layers add their own resets without this library
// knowing them.
#pragma once
#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"

namespace zvtest {

// How long a test waits in real time for another thread, a server or the
// network: generous enough never to decide a test, short enough that a hang
// fails it.
inline constexpr platform::Duration kPatience{10.0};
// The same for waits that load and lay out whole screens through a server.
inline constexpr platform::Duration kWait{30.0};

// The manual clock installed for the running test.
std::shared_ptr<platform::ManualClock> manualClock();
// Registers a reset run before each test (after the platform's own).
void addPerTestReset(std::function<void()> reset);
// Registers work run after each test, while its data root still exists
// (background writes finishing into it, say).
void addPerTestCleanup(std::function<void()> cleanup);

}  // namespace zvtest
