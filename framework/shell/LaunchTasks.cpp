#include "framework/shell/LaunchTasks.h"

#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"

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

void tellInOneAlert(const std::vector<Finding>& findings, const std::string& severalTitle, const std::string& ok) {
  if (findings.empty()) return;
  std::string title = findings.front().title, message;
  for (const auto& found : findings) {
    if (found.title != title) title = severalTitle;
    message += (message.empty() ? "" : "\n\n") + found.message;
  }
  std::make_shared<platform::AlertView>(title, message, nullptr, ok)->show();
}

void reset() { tasks().ran = false; }

}  // namespace zv::LaunchTasks
