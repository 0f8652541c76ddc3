// Where the news reader's outside services live: base addresses, without a
// trailing "/", taken from the build settings at start-up (the real
// services unless the settings file or the environment names others; the
// runner's demo points them at the stand-in's imitations). Empty ones make
// the clients fail at once rather than guess an address.
#pragma once
#include <string>

namespace zv {

struct BuildSettings;

struct NewsSettings {
  static NewsSettings& shared();
  void reset() { *this = NewsSettings(); }
  void takeFrom(const BuildSettings& settings);

  // The news feed's front page ("<base>/?output=rss"), plain HTTP.
  std::string newsFeedFrontPageURL;
  // The news feed's keyword search ("<base>/news/feeds?q=..."), HTTPS.
  std::string newsFeedSearchURL;
  // The news search API ("<base>/ajax/services/search/news").
  std::string newsSearchApiURL;
  // The Twitter search ("<base>/search.json").
  std::string twitterSearchURL;
};

}  // namespace zv
