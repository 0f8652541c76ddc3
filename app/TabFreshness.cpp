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
  auto updated = formatter_.dateFromString(text->get<std::string>());
  if (!updated || !(*updated > reference_)) return false;
  AMCache::purgeExpiredItemsFromCache(0);
  return true;
}

void TabFreshness::finish() {
  platform::UserDefaults::standard().setObject(kLastOpenDate, platform::Date::now().secondsSince1970);
}

}  // namespace zv
