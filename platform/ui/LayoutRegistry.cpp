/*
 * Maps layout names to builders and runs the builder on each load, keeping no view itself.
 */
#include "platform/ui/LayoutRegistry.h"

namespace platform {

LayoutRegistry& LayoutRegistry::shared() {
  static LayoutRegistry registry;
  return registry;
}

void LayoutRegistry::add(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool LayoutRegistry::contains(const std::string& name) const { return builders_.count(name) > 0; }

std::shared_ptr<View> LayoutRegistry::load(const std::string& name, Responder& owner) const {
  auto it = builders_.find(name);
  // Calling an empty std::function would throw, so one registered that way loads as null, though
  // contains still finds its name.
  if (it == builders_.end() || !it->second) return nullptr;
  // A builder may register others; call a copy.
  Builder b = it->second;
  return b(owner);
}

std::vector<std::string> LayoutRegistry::names() const {
  std::vector<std::string> out;
  // The map's order makes the names come out sorted.
  for (auto& [n, b] : builders_) out.push_back(n);
  return out;
}

void LayoutRegistry::remove(const std::string& name) { builders_.erase(name); }

}  // namespace platform
