// The news search API client (NewsSettings::newsSearchApiURL): results
// become articles in the shared state. The shared state keeps one; nothing
// in the app starts a search on it.
#pragma once
#include <memory>
#include <string>

#include "features/news/NewsSearchClient.h"

namespace zv {

class GoogleNewsApi : public NewsSearchClient {
 public:
  static std::shared_ptr<GoogleNewsApi> create();
  GoogleNewsApi();

  void searchWithKeyword(const std::string& keyword);
  void parseAndProcessWithResponse(const std::string& text) override;
};

}  // namespace zv
