/*
 * Holds the launch tasks in one process-wide map and posts them to the main run loop once, and
 * joins findings into a single alert.
 */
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
  // Set before posting, so a repeated call posts nothing; a task added afterwards waits for reset
  // and another tabsShown.
  all.ran = true;
  for (const auto& entry : all.byName)
    platform::RunLoop::main().post([task = entry.second] { task(); });
}

void tellInOneAlert(const std::vector<Finding>& findings, const std::string& severalTitle, const std::string& ok,
                    const std::string& more, const std::vector<std::string>& otherButtons,
                    const std::shared_ptr<platform::AlertViewDelegate>& delegate) {
  if (findings.empty()) return;
  std::string title = findings.front().title, message;
  for (const auto& found : findings)
    if (found.title != title) title = severalTitle;
  // With messages of 200, 150 and 20 bytes the second fits (350 of 360), the joined text is then
  // 352 with its blank line, and the third would make 372, so it is counted in more as 1.
  std::size_t named = 0;
  while (named < findings.size() &&
         (named == 0 || (named < kNamedFindings && message.size() + findings[named].message.size() <= kNamedBytes)))
    message += (message.empty() ? "" : "\n\n") + findings[named++].message;
  if (findings.size() > named) {
    std::string rest = more;
    if (auto at = rest.find("%@"); at != std::string::npos) rest.replace(at, 2, std::to_string(findings.size() - named));
    message += "\n\n" + rest;
  }
  std::make_shared<platform::AlertView>(title, message, delegate, ok, otherButtons)->show();
}

void reset() { tasks().ran = false; }

}  // namespace zv::LaunchTasks
