// A table in pages mapped apart from the heap, all zero until written.
#pragma once
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

namespace platform {

// Tables a first list fills sparsely: the allocator clears a block it
// reuses (every page of it written), where fresh pages are zero and cost
// nothing until a slot on them is written (a fresh page costs about as
// much as measuring a title). T must be a value whose bytes all zero are
// its empty state.
template <typename T>
class ZeroedArray {
 public:
  ZeroedArray() = default;
  ZeroedArray(const ZeroedArray&) = delete;
  ZeroedArray& operator=(const ZeroedArray&) = delete;
  ~ZeroedArray() { release(); }
  // count slots, all zero (the ones held before let go).
  void reset(std::size_t count) {
    release();
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
    void* slots = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (slots == MAP_FAILED) throw std::bad_alloc();
    slots_ = static_cast<T*>(slots);
    count_ = count;
  }
  void swap(ZeroedArray& other) noexcept {
    std::swap(slots_, other.slots_);
    std::swap(count_, other.count_);
  }
  std::size_t size() const { return count_; }
  T& operator[](std::size_t at) { return slots_[at]; }
  const T& operator[](std::size_t at) const { return slots_[at]; }

 private:
  void release() {
    if (slots_) munmap(slots_, std::max<std::size_t>(count_, 1) * sizeof(T));
    slots_ = nullptr;
    count_ = 0;
  }
  T* slots_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace platform
