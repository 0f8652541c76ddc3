// Interface files: a builder per layout name ("RootViewController",
// "RootViewController-iPad") that makes a view tree for an owner (a screen
// or a cell's owner) and connects the owner's outlets. Builders are
// registered by the code that owns the screens; only registered names load.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class LayoutRegistry {
 public:
  // Returns the layout's top-level view (null when it has none).
  using Builder = std::function<std::shared_ptr<View>(Responder& owner)>;

  static LayoutRegistry& shared();

  // Replaces a builder already registered under the name.
  void add(const std::string& name, Builder builder);
  bool contains(const std::string& name) const;
  // The built view, or null when no layout has this name.
  std::shared_ptr<View> load(const std::string& name, Responder& owner) const;
  std::vector<std::string> names() const;
  void remove(const std::string& name);

 private:
  std::map<std::string, Builder> builders_;
};

}  // namespace platform
