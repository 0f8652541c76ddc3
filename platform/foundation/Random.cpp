#include "platform/foundation/Random.h"

#include <memory>
#include <random>

namespace platform {

std::uint64_t randomNumber() {
  // Held through a pointer: a generator's state is 2.5 KB, and every thread
  // the process starts zeroes and faults in its whole static thread-local
  // block, whether or not it ever asks for a number.
  thread_local std::unique_ptr<std::mt19937_64> generator;
  if (!generator) generator = std::make_unique<std::mt19937_64>(std::random_device{}());
  return (*generator)();
}

}  // namespace platform
