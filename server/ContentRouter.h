// Decides the stand-in server's reply to a recorded request: mounted outside
// services first, then the strings bundle, the app's /iphone/<name>.php
// fixtures (folder chosen by app code) and static files. Used by
// ContentServer from its connection threads; mount() and setFixturesDir()
// may race with them.
#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/RecordedRequest.h"
#include "server/Reply.h"

namespace zvserver {

class ContentRouter {
 public:
  explicit ContentRouter(std::filesystem::path fixturesDir);

  Reply route(const RecordedRequest& request) const;
  void mount(const std::string& prefix, const std::filesystem::path& dir);
  // Later requests are answered from dir (a copy a test went on to edit).
  void setFixturesDir(std::filesystem::path dir);

  // The app code a request names: its app_code argument, else appCode (the
  // push-token post's form names it so).
  static std::optional<std::string> appCodeOf(const RecordedRequest& request);

 private:
  std::filesystem::path fixturesDir() const;
  Reply appReply(const RecordedRequest& request, const std::string& resource) const;
  Reply stringsBundle(const std::string& language) const;
  // icyMetadata: the client asked for a stream's in-band title ("Icy-MetaData: 1").
  Reply staticFile(const std::string& path, bool icyMetadata = false) const;

  struct Mount {
    std::string prefix;
    std::filesystem::path dir;
  };
  struct ZippedBundle {
    std::vector<std::pair<std::string, std::string>> entries;  // names and bytes, sorted
    std::string zip;
  };
  mutable std::mutex bundlesMutex_;
  mutable std::map<std::string, ZippedBundle> zippedBundles_;  // by language
  mutable std::mutex mutex_;  // guards the folders below
  std::filesystem::path fixturesDir_;
  std::vector<Mount> mounts_;  // longest prefix first
};

}  // namespace zvserver
