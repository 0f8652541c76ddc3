// Random numbers for names and nonces (not for keys).
#pragma once
#include <cstdint>

namespace platform {

// The next number of this thread's generator, seeded from the system's
// random source on the thread's first call.
std::uint64_t randomNumber();

}  // namespace platform
