// Whether an object is an instance of a class, answered once per class of
// object: a failed dynamic_cast walks the object's whole class tree, and the
// answer belongs to the class, so it holds for the life of the process
// (asked again and again of the same few classes, such as a list's cells
// and screens).
// Answers are kept by the address of the class's type_info: hashing a
// type_index hashes the class's mangled name, which cost more than the rest
// of the question. Distinct classes never share one; a class whose type_info
// a shared library repeats merely gets a second answer, the same.
#pragma once
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace platform {

template <class T, class Object>
bool isInstanceOf(const Object& object) {
  static std::mutex mutex;
  static std::unordered_map<const std::type_info*, bool> answers;
  std::lock_guard lock(mutex);
  auto [known, added] = answers.try_emplace(&typeid(object), false);
  if (added) known->second = dynamic_cast<const T*>(&object) != nullptr;
  return known->second;
}

// object as a T, or null: the cast made only when isInstanceOf says it holds.
template <class T, class Object>
T* instanceAs(Object& object) {
  using Target = std::remove_const_t<T>;
  return isInstanceOf<Target>(object) ? dynamic_cast<T*>(&object) : nullptr;
}

}  // namespace platform
