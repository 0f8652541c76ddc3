// Creates views and cells by class name (a list's cell class, for one).
// Each class is registered with its parent's name so is-kind-of can be
// answered by name; names nobody registered are never instantiated. Screens
// are not registered here: the screen factory's registry above this layer
// is the one place for them, and add refuses a screen class at compile time.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"

namespace platform {

class ClassRegistry {
 public:
  using Creator = std::function<std::shared_ptr<Responder>()>;

  static ClassRegistry& shared();

  // parent: the registered (or base platform) class it derives from; empty for none.
  template <class T>
  void add(const std::string& name, const std::string& parent) {
    static_assert(!std::is_base_of_v<ViewController, T>, "screen classes register with the screen factory");
    addCreator(name, parent, [] { return std::make_shared<T>(); });
  }
  // A name without a maker: is-kind-of only.
  void addName(const std::string& name, const std::string& parent) { addCreator(name, parent, nullptr); }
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
  void addCreator(const std::string& name, const std::string& parent, Creator creator);
  struct Entry {
    std::string parent;
    Creator creator;
  };
  std::map<std::string, Entry> classes_;
};

}  // namespace platform
