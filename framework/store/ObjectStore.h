// The process-wide table of live objects with no natural owner: the image
// queues, the strings bundle path, colours from the settings record. It is
// not persisted; each run starts empty.
#pragma once
#include <any>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv {

class ObjectStore {
 public:
  // The single instance; every caller uses this name.
  static ObjectStore& objectStore();
  static ObjectStore& sharedObjectStore() { return objectStore(); }

  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // An empty value removes the key.
  void setObject(std::any value, const std::string& key);
  // The stored object, or an empty any.
  std::any objectForKey(const std::string& key) const;
  // The stored object when it holds a T, else a default T.
  template <typename T>
  T get(const std::string& key) const {
    std::any v = objectForKey(key);
    if (const T* p = std::any_cast<T>(&v)) return *p;
    return T{};
  }
  void reset();

 private:
  ObjectStore() = default;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::any> storeObject;
};

}  // namespace zv
