// Creates objects by class name: the screen factory turns a tab
// descriptor's class name into a screen here. Each class is registered with
// its parent's name so is-kind-of can be answered by name; names nobody
// registered are never instantiated.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Responder.h"

namespace platform {

class ClassRegistry {
 public:
  using Creator = std::function<std::shared_ptr<Responder>()>;

  static ClassRegistry& shared();

  // parent: the registered (or base platform) class it derives from; empty for none.
  void add(const std::string& name, const std::string& parent, Creator creator);
  bool contains(const std::string& name) const { return classes_.count(name) > 0; }
  // Null for unknown names.
  std::shared_ptr<Responder> create(const std::string& name) const;
  template <class T>
  std::shared_ptr<T> createAs(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(create(name));
  }
  // True when name is ancestor or derives from it through registered parents.
  bool isKindOf(const std::string& name, const std::string& ancestor) const;
  std::string parentOf(const std::string& name) const;
  void remove(const std::string& name);

 private:
  struct Entry {
    std::string parent;
    Creator creator;
  };
  std::map<std::string, Entry> classes_;
};

}  // namespace platform
