// What a screen holds once open, against one parsed copy of its records: a
// list of 10,000 items should keep its records once plus what is on screen,
// not a view, a measured layout or a second copy per record.
#pragma once
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace zvbench {

// Bytes the allocator has handed out and not had back: the arenas' chunks
// and the blocks it maps on their own (a vector of 10,000 rows is one such).
inline std::size_t heapInUse() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Prints the pair and its aim: what the open screen holds within 1.5x of one
// parsed copy of its records.
inline void printHeldAgainstOneCopy(const std::string& list, const std::string& opened, double heldBytes,
                                    double oneCopyBytes) {
  const double ratio = oneCopyBytes > 0 ? heldBytes / oneCopyBytes : 0;
  std::printf("%s %s: holds %.0f KiB; one parsed copy of its records %.0f KiB; %.2fx\n", list.c_str(), opened.c_str(),
              heldBytes / 1024, oneCopyBytes / 1024, ratio);
  std::printf("  aim: the %s holds one copy of its records plus what is on screen (within 1.5x of one copy); "
              "figure %.2fx: %s\n",
              list.c_str(), ratio, ratio > 0 && ratio <= 1.5 ? "holds" : "misses");
  std::fflush(stdout);
}

}  // namespace zvbench
