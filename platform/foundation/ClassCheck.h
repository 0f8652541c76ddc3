// Whether an object is an instance of a class, answered once per class of
// object: a failed dynamic_cast walks the object's whole class tree, and the
// answer belongs to the class, so it holds for the life of the process (the
// screen registry asks it of every registered class for each class of a tab
// list, again at each launch; each arriving tab icon asks it of every tab).
#pragma once
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace platform {

template <class T, class Object>
bool isInstanceOf(const Object& object) {
  static std::mutex mutex;
  static std::unordered_map<std::type_index, bool> answers;
  std::lock_guard lock(mutex);
  auto [known, added] = answers.try_emplace(std::type_index(typeid(object)), false);
  if (added) known->second = dynamic_cast<const T*>(&object) != nullptr;
  return known->second;
}

}  // namespace platform
