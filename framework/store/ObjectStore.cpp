#include "framework/store/ObjectStore.h"

namespace zv {

ObjectStore& ObjectStore::objectStore() {
  // Function-local statics are created once even when first calls race.
  static ObjectStore store;
  return store;
}

void ObjectStore::setObject(std::any value, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!value.has_value()) storeObject.erase(key);
  else storeObject[key] = std::move(value);
}

std::any ObjectStore::objectForKey(const std::string& key) const {
  // Readers lock as well: an unlocked read beside a write is a data race,
  // and on the main thread the lock is never contended.
  std::lock_guard lock(mutex_);
  auto it = storeObject.find(key);
  return it == storeObject.end() ? std::any() : it->second;
}

void ObjectStore::reset() {
  std::lock_guard lock(mutex_);
  storeObject.clear();
}

}  // namespace zv
