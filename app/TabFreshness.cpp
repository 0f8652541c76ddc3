#include "app/TabFreshness.h"

#include "framework/content/AMCache.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

TabFreshness::TabFreshness() {
  platform::Value stored = platform::UserDefaults::standard().objectForKey(kLastOpenDate);
  reference_ = stored.is_number() ? platform::Date{stored.get<double>()} : platform::Date::now();
  formatter_.setDateFormat("yyyy-MM-dd HH:mm:ss");
}

bool TabFreshness::check(const platform::Value& tab) {
  const platform::Value* text = platform::find(tab, "LastUpdated");
  if (!text || !text->is_string()) return false;
  const std::string& when = text->get<std::string>();
  auto [known, added] = laterThanReference_.try_emplace(when, false);
  if (added) {
    auto updated = formatter_.dateFromString(when);
    known->second = updated && *updated > reference_;
  }
  if (!known->second) return false;
  // Once per tab list: a list names many tabs updated alike, and each purge
  // waits for the cache's writes and lists its folder again, to find only
  // what the first one left (files less than a second old, left again).
  if (!purged_) AMCache::purgeExpiredItemsFromCache(0);
  purged_ = true;
  return true;
}

void TabFreshness::finish() {
  platform::UserDefaults::standard().setObject(kLastOpenDate, platform::Date::now().secondsSince1970);
}

}  // namespace zv
