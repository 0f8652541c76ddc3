// Characters of fonts' sets as fontconfig lists them, a bit per character
// in pages of 256 made only where some character is: asking of one is two
// loads, where fontconfig's own test searches the set's pages, about 90
// instructions a set.
#pragma once
#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform::textmeasure {

class CharacterPages {
 public:
  // Characters from end on are never held nor asked for.
  explicit CharacterPages(std::uint32_t end = 0x110000) : pageOf_(end >> 8, 0) {}
  bool has(std::uint32_t c) const {
    if ((c >> 8) >= pageOf_.size()) return false;
    const std::uint16_t page = pageOf_[c >> 8];
    return page != 0 && (pages_[page - 1][(c & 0xFF) >> 5] & (1u << (c & 31))) != 0;
  }
  // Whether none of the 256 characters of c's page is held.
  bool pageEmpty(std::uint32_t c) const { return (c >> 8) >= pageOf_.size() || pageOf_[c >> 8] == 0; }
  // Calls visit with each character held, in order.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (std::uint32_t page = 0; page < pageOf_.size(); ++page)
      if (const std::uint16_t slot = pageOf_[page])
        for (std::uint32_t word = 0; word < FC_CHARSET_MAP_SIZE; ++word)
          for (std::uint32_t bits = pages_[slot - 1][word]; bits != 0; bits &= bits - 1)
            visit(page << 8 | word << 5 | std::uint32_t(__builtin_ctz(bits)));
  }
  // Holds every character of set, too.
  void add(const FcCharSet* set) {
    forEachPage(set, [&](std::uint32_t page, const FcChar32* map) {
      std::uint16_t& slot = pageOf_[page];
      if (slot == 0) {
        pages_.emplace_back();
        slot = std::uint16_t(pages_.size());
      }
      for (int i = 0; i < FC_CHARSET_MAP_SIZE; ++i) pages_[slot - 1][std::size_t(i)] |= map[i];
    });
  }
  // Holds none of set's characters.
  void remove(const FcCharSet* set) {
    forEachPage(set, [&](std::uint32_t page, const FcChar32* map) {
      if (const std::uint16_t slot = pageOf_[page])
        for (int i = 0; i < FC_CHARSET_MAP_SIZE; ++i) pages_[slot - 1][std::size_t(i)] &= ~map[i];
    });
  }

 private:
  template <typename Visit>
  void forEachPage(const FcCharSet* set, Visit visit) {
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(set, map, &next))
      if ((base >> 8) < pageOf_.size()) visit(base >> 8, map);
  }
  std::vector<std::uint16_t> pageOf_;  // by code >> 8: 0 where none is held, else 1 + its place in pages_
  std::vector<std::array<std::uint32_t, FC_CHARSET_MAP_SIZE>> pages_;
};

}  // namespace platform::textmeasure
