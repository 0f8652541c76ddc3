// A stand-in server for a fuzz target's whole run: it answers one path over
// HTTPS with the body the input sets, and the app's content requests go to
// it. Time-outs count on the target's manual clock, which nothing moves: a
// post ends when the stand-in's answer has come, however long a loaded
// machine takes to make it. On real time, ten seconds (the connection's
// too) ran out under load before the stand-in had read a post, which it
// then never recorded, and a one-post property failed with no fault in the
// app. A stand-in that never answers is a hang, which libFuzzer's own
// -timeout reports.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/settings/BuildSettings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/foundation/UserDefaults.h"
#include "server/ContentServer.h"

namespace zvfuzz {

class AnsweringStandIn {
 public:
  // Starts the server, its certificates in the folder certFolder, for the
  // business appCode; aborts when it cannot.
  AnsweringStandIn(const char* certFolder, std::string path, const char* appCode) : path_(std::move(path)) {
    zvserver::ServerOptions options;
    options.certDir = platform::AppFolders::tmp() / certFolder;
    server_ = std::make_unique<zvserver::ContentServer>(options);
    if (!server_->start()) {
      std::fprintf(stderr, "the stand-in server did not start: %s\n", server_->startError().c_str());
      std::abort();
    }
    server_->setHandler(path_, [this](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
      std::lock_guard lock(mutex_);
      return zvserver::Reply{200, "application/json", answer_};
    });
    platform::UrlConnection::setCaFile(server_->caFile().string());
    platform::setUrlTimeoutsOnTheClock(true);
    zv::BuildSettings settings = zv::BuildSettings::current();
    settings.contentServerURL = server_->baseUrl();
    settings.contentServerSecureURL = server_->httpsBaseUrl();
    zv::BuildSettings::setCurrent(settings);
    platform::UserDefaults::standard().setString("appCode", appCode);
  }

  void answerWith(std::string body) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(body);
  }
  // The posts the path has had.
  std::size_t posts() const { return server_->requestsTo(path_).size(); }

 private:
  std::string path_;
  std::unique_ptr<zvserver::ContentServer> server_;
  std::mutex mutex_;
  std::string answer_;
};

}  // namespace zvfuzz
