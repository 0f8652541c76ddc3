/*
 * Holds one shared set of news addresses, made on the first call of shared and filled by copying
 * from the build settings.
 */
#include "features/news/NewsSettings.h"

#include "framework/settings/BuildSettings.h"

namespace zv {

NewsSettings& NewsSettings::shared() {
  static NewsSettings settings;
  return settings;
}

void NewsSettings::takeFrom(const BuildSettings& settings) {
  newsFeedFrontPageURL = settings.newsFeedFrontPageURL;
  newsFeedSearchURL = settings.newsFeedSearchURL;
  newsSearchApiURL = settings.newsSearchApiURL;
  twitterSearchURL = settings.twitterSearchURL;
}

}  // namespace zv
