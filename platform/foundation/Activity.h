// Work under way off the main loop whose end the loop will hear of: a
// request on the network thread, an operation queued or running on a
// queue. A settled wait (platform::settle) asks it whether anything may
// still post; the work counts itself out only after it has posted.
// Defined beside the run loop.
#pragma once
#include <cstddef>

namespace platform::activity {

// Adds delta (negative: work ended) to the count.
void adjust(long delta);
// Work counted and not yet ended.
std::size_t pending();

}  // namespace platform::activity
