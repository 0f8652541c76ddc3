// Decides, while the tab list is built, whether a tab's content changed on
// the server since the list was last built; a changed tab empties the
// URL-keyed cache so its screens load afresh. The tab bar and the grid
// home's full tab list make one for each build.
#pragma once
#include <string>
#include <unordered_map>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ValueFwd.h"

namespace zv {

inline const char* const kLastOpenDate = "lastOpenDate";

class TabFreshness {
 public:
  // The reference date: user defaults "lastOpenDate" when it holds a date
  // (seconds since 1970), else now.
  TabFreshness();

  // Purges every cached item when the descriptor's "LastUpdated"
  // (yyyy-MM-dd HH:mm:ss, device time zone) is strictly later than the
  // reference date, once per list; true when the tab is that new. A missing
  // or unparsable date never purges.
  bool check(const platform::Value& tab);
  // After all descriptors: "lastOpenDate" := now.
  void finish();

  platform::Date referenceDate() const { return reference_; }

 private:
  platform::Date reference_;
  platform::DateFormatter formatter_;
  // Whether each date text seen is later than the reference: a tab list
  // repeats a few dates many times, and parsing one is the dear part.
  std::unordered_map<std::string, bool> laterThanReference_;
  bool purged_ = false;
};

}  // namespace zv
