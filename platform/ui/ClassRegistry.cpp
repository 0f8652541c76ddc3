/*
 * Keeps one process-wide table from class name to parent name and maker. Making an object runs the
 * stored maker, while ancestry is answered by following parent names from entry to entry.
 */
#include "platform/ui/ClassRegistry.h"

#include <set>

namespace platform {

ClassRegistry& ClassRegistry::shared() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::addCreator(const std::string& name, const std::string& parent, Creator creator) {
  // A second registration under the same name replaces both parent and maker.
  classes_[name] = {parent, std::move(creator)};
}

std::shared_ptr<Responder> ClassRegistry::create(const std::string& name) const {
  auto it = classes_.find(name);
  if (it == classes_.end() || !it->second.creator) return nullptr;
  return it->second.creator();
}

bool ClassRegistry::isKindOf(const std::string& name, const std::string& ancestor) const {
  if (!contains(name)) return false;
  std::set<std::string> seen;  // a registration loop must not hang the question
  // A parent's name matches even if it has no entry itself; the walk ends after it.
  for (std::string n = name; !n.empty() && seen.insert(n).second; n = parentOf(n))
    if (n == ancestor) return true;
  return false;
}

std::string ClassRegistry::parentOf(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? "" : it->second.parent;
}

void ClassRegistry::remove(const std::string& name) { classes_.erase(name); }

}  // namespace platform
