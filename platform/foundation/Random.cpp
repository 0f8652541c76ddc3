#include "platform/foundation/Random.h"

#include <random>

namespace platform {
namespace {

// Held through a pointer: a generator's state is 2.5 KB, and every thread
// the process starts zeroes and faults in its whole static thread-local
// block, whether or not it ever asks for a number. The pointer and the flag
// are plain values, so they stay readable after the thread's destructors
// ran: a destructor that runs later (the user defaults written at exit, a
// thread-local of another file) must not reach a freed generator.
thread_local std::mt19937_64* generator = nullptr;
thread_local bool generatorEnded = false;

struct GeneratorOwner {
  GeneratorOwner() = default;
  GeneratorOwner(const GeneratorOwner&) = delete;
  GeneratorOwner& operator=(const GeneratorOwner&) = delete;
  ~GeneratorOwner() {
    delete generator;
    generator = nullptr;
    generatorEnded = true;
  }
};

}  // namespace

std::uint64_t randomNumber() {
  if (!generator) {
    if (generatorEnded) {
      // The thread is ending: a generator of the moment, nothing left behind.
      std::mt19937_64 last(std::random_device{}());
      return last();
    }
    thread_local GeneratorOwner owner;
    generator = new std::mt19937_64(std::random_device{}());
  }
  return (*generator)();
}

}  // namespace platform
