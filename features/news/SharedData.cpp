/*
 * Builds the one shared state on first request, with empty lists and its clients, and hands the
 * same object to later callers. The favourites are left absent here, so they count as zero until
 * something loads them.
 */
#include "features/news/SharedData.h"

#include "features/news/GoogleFeedParser.h"
#include "features/news/GoogleNewsApi.h"
#include "features/news/NewsRecords.h"
#include "features/news/TwitterAuthInfo.h"
#include "features/news/TwitterSearchApi.h"

namespace zv {

namespace {
std::shared_ptr<SharedData>& sharedNewsState() {
  static std::shared_ptr<SharedData> state;
  return state;
}
}  // namespace

std::shared_ptr<SharedData> SharedData::getInstance() {
  auto& state = sharedNewsState();
  if (!state) {
    state = std::make_shared<SharedData>();
    state->initSharedData();
  }
  return state;
}

void SharedData::resetForTesting() { sharedNewsState().reset(); }

void SharedData::initSharedData() {
  articles.clear();
  tweets.clear();
  apiRequester = GoogleNewsApi::create();
  googleFeedParser = std::make_shared<GoogleFeedParser>();
  tApiRequester = TwitterSearchApi::create();
  tAuthInfo = std::make_shared<TwitterAuthInfo>();
  tAuthInfo->loadAuthData();
  // A stored authorisation only fills authData; the state starts logged out even when one was
  // found.
  tAuthInfo->isLoggedIn = false;
}

}  // namespace zv
