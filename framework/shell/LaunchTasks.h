// Work a launch does once the business is known: the tab list is in (fresh,
// or the stored one when the server cannot be reached) and the tabs show.
// Features add their tasks when they register their screens; the root runs
// them once a process, each on a later turn of the run loop, so the screen
// is up before anything they show. Main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zv::LaunchTasks {

// Adds (or, under the same name, replaces) a task.
void add(const std::string& name, std::function<void()> task);
// The tabs show: the first call in a process runs the tasks.
void tabsShown();
// What a task found that the buyer must hear of, all of it in one alert
// rather than one per finding: the findings' title when they share one,
// severalTitle when they don't; ok, the button, in the buyer's language.
// Nothing found, nothing shown.
struct Finding {
  std::string title, message;
};
void tellInOneAlert(const std::vector<Finding>& findings, const std::string& severalTitle, const std::string& ok);
// Forgets that they ran (tests, which launch many times in one process).
void reset();

}  // namespace zv::LaunchTasks
