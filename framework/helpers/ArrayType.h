// Picks the first object of a class out of a list, as a screen finds its
// controller or cell among the top-level objects of a loaded interface file.
#pragma once
#include <memory>
#include <vector>

namespace zv {

class ArrayType {
 public:
  // The first element, in order, that is a T (or derives from T); nullptr
  // when there is none.
  template <class T, class Element>
  static std::shared_ptr<T> firstObjectWithClass(const std::vector<std::shared_ptr<Element>>& objects) {
    for (const auto& object : objects)
      if (auto match = std::dynamic_pointer_cast<T>(object)) return match;
    return nullptr;
  }
};

}  // namespace zv
