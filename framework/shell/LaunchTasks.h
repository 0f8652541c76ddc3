// Work a launch does once the business is known: the tab list is in (fresh,
// or the stored one when the server cannot be reached) and the tabs show.
// Features add their tasks when they register their screens; the root runs
// them once a process, each on a later turn of the run loop, so the screen
// is up before anything they show. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"

namespace zv::LaunchTasks {

// Adds (or, under the same name, replaces) a task.
void add(const std::string& name, std::function<void()> task);
// The tabs show: the first call in a process runs the tasks.
void tabsShown();
// What a task found that the buyer must hear of, all of it in one alert
// rather than one per finding: the findings' title when they share one,
// severalTitle when they don't; ok, the button, in the buyer's language.
// Nothing found, nothing shown. The first findings are told, at most
// kNamedFindings and no more words than kNamedBytes (the first always);
// more (their count in place of %@, "And %@ more.", in the buyer's
// language) stands for the rest, so that the alert fits a phone's screen
// however many there are.
struct Finding {
  std::string title, message;
};
inline constexpr std::size_t kNamedFindings = 3;
inline constexpr std::size_t kNamedBytes = 360;
void tellInOneAlert(const std::vector<Finding>& findings, const std::string& severalTitle, const std::string& ok,
                    const std::string& more, const std::vector<std::string>& otherButtons = {},
                    const std::shared_ptr<platform::AlertViewDelegate>& delegate = nullptr);
// Forgets that they ran (tests, which launch many times in one process).
void reset();

}  // namespace zv::LaunchTasks
