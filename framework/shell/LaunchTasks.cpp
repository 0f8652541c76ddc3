#include "framework/shell/LaunchTasks.h"

#include <map>

#include "platform/foundation/RunLoop.h"

namespace zv::LaunchTasks {

namespace {

struct Tasks {
  std::map<std::string, std::function<void()>> byName;
  bool ran = false;
};

Tasks& tasks() {
  static Tasks all;
  return all;
}

}  // namespace

void add(const std::string& name, std::function<void()> task) { tasks().byName[name] = std::move(task); }

void tabsShown() {
  auto& all = tasks();
  if (all.ran) return;
  all.ran = true;
  for (const auto& entry : all.byName)
    platform::RunLoop::main().post([task = entry.second] { task(); });
}

void reset() { tasks().ran = false; }

}  // namespace zv::LaunchTasks
