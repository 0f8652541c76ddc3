// What every fuzz target runs in: the main run loop on the fuzzing thread
// with a manual clock, a data root of its own (in memory where the machine
// has /dev/shm, removed at exit) and a log that keeps nothing. Each target
// calls setUp() once from LLVMFuzzerInitialize.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zvfuzz {

void setUp();
// Drops what the last input logged; called at the end of each input.
void forgetLog();

// The fuzzer's bytes as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The characters of UTF-8 text (bytes that start one). Read from any
// encoding, a document's text never has more characters than the document
// has bytes; an expanded entity is how it could.
inline std::size_t characters(std::string_view utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// A failed property: prints what and where, then aborts so the fuzzer keeps the input.
[[noreturn]] void fail(const char* property, std::string_view detail = {});

#define ZV_FUZZ_CHECK(condition, detail) \
  do {                                   \
    if (!(condition)) ::zvfuzz::fail(#condition, detail); \
  } while (0)

}  // namespace zvfuzz
