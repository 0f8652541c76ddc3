// Characters sorted into a few kinds (1 to 255; 0 for none), by code, in
// pages of 256 made only where some character has a kind: what kind a
// character is, is two loads.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace platform::textmeasure {

class LetterKinds {
 public:
  // Characters from end on have no kind.
  explicit LetterKinds(std::uint32_t end) : pageOf_(end >> 8, 0) {}
  unsigned kindOf(std::uint32_t c) const {
    if ((c >> 8) >= pageOf_.size()) return 0;
    const std::uint16_t page = pageOf_[c >> 8];
    return page != 0 ? pages_[page - 1u][c & 0xFF] : 0u;
  }
  void set(std::uint32_t c, unsigned char kind) {
    if ((c >> 8) >= pageOf_.size()) return;
    std::uint16_t& slot = pageOf_[c >> 8];
    if (slot == 0) {
      pages_.emplace_back();
      slot = std::uint16_t(pages_.size());
    }
    pages_[slot - 1u][c & 0xFF] = kind;
  }
  // Every character of the kind has none any more.
  void drop(unsigned char kind) {
    for (auto& page : pages_)
      for (unsigned char& held : page)
        if (held == kind) held = 0;
  }

 private:
  std::vector<std::uint16_t> pageOf_;  // by code >> 8: 0 where no character has a kind, else 1 + its place in pages_
  std::vector<std::array<unsigned char, 256>> pages_;
};

}  // namespace platform::textmeasure
