// Damage as a disk or an ended app leaves it, done to a store's sound bytes
// as the fuzzer's input says: the file cut short, a range zeroed (a write
// torn or lost), a whole page written over another's place (a write gone
// astray), or a range garbled with bytes the input does not choose (a bad
// sector). The input picks where, never what: no damage it makes can write
// chosen words, such as a state's name, into a record, which no store
// without a checksum could tell from its own writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zvfuzz {

inline constexpr std::size_t kStorePage = 4096;

// sound with each step of input done to it, in order (at most 16 steps of
// 7 bytes: kind, offset, length).
inline std::string damaged(std::string sound, std::string_view input) {
  auto number = [&](std::size_t at, std::size_t bytes) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < bytes; ++i) n = n << 8 | static_cast<unsigned char>(input[at + i]);
    return n;
  };
  for (std::size_t at = 0, steps = 0; at + 7 <= input.size() && steps < 16; at += 7, ++steps) {
    const auto kind = static_cast<unsigned char>(input[at]) % 4;
    const std::size_t size = sound.size();
    if (size == 0) break;
    const std::size_t offset = number(at + 1, 4) % (size + 1);
    const std::size_t length = number(at + 5, 2) % (size - offset + 1);
    switch (kind) {
      case 0:
        sound.resize(offset);
        break;
      case 1:
        sound.replace(offset, length, length, '\0');
        break;
      case 2: {
        const std::size_t pages = size / kStorePage;
        if (pages < 2) break;
        const std::size_t from = offset / kStorePage % pages, to = length % pages;
        if (from != to) sound.replace(to * kStorePage, kStorePage, sound.substr(from * kStorePage, kStorePage));
        break;
      }
      default: {
        // splitmix64, seeded by where: the bytes are the sector's, not the input's.
        std::uint64_t state = offset * 0x9E3779B97F4A7C15ull ^ length;
        for (std::size_t i = offset; i < offset + length; ++i) {
          std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
          z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
          z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
          sound[i] = static_cast<char>(z ^ (z >> 31));
        }
        break;
      }
    }
  }
  return sound;
}

}  // namespace zvfuzz
