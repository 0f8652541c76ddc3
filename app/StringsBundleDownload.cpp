#include "app/StringsBundleDownload.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <functional>
#include <future>
#include <memory>

#include "framework/settings/BuildSettings.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Zip.h"
#include "platform/services/system/Device.h"

namespace zv {

namespace fs = std::filesystem;

bool StringsBundleDownload::isAcceptableLanguageCode(const std::string& code) {
  return !code.empty() && code.size() <= 64 && std::all_of(code.begin(), code.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_';
         });
}

// Written in UTC with the C library: the name's form is fixed, and the
// download runs on the main thread before the tab list is handled, where
// building the first date formatter (a time zone, a calendar, the locale's
// data) would be paid before the first screen.
std::string StringsBundleDownload::bundleFolderName(const std::string& language) {
  const std::time_t seconds = static_cast<std::time_t>(std::floor(platform::Date::now().secondsSince1970));
  std::tm utc{};
  char stamp[64] = "";
  if (gmtime_r(&seconds, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d%H:%M:%S+0000", &utc);
  return stamp + ("-" + language) + ".bundle";
}

namespace {

// Every "*.strings" in the unpacked bundle, at any depth, is a plain file: a
// folder or link of that name is what a broken or hostile server sends.
bool tablesAreFiles(const fs::path& folder) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".strings") continue;
    std::error_code sec;
    if (!fs::is_regular_file(it->symlink_status(sec)) || sec) return false;
  }
  return !ec;
}

}  // namespace

namespace {

// work on the background file queue, and what says it has run.
std::shared_future<void> doneLater(std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  auto ran = done->get_future().share();
  platform::files::writeLater([work = std::move(work), done] {
    work();
    done->set_value();
  });
  return ran;
}

// The launch's removal of abandoned unpacks, on the background file queue;
// run() waits for it before it unpacks beside them. Main thread only.
std::shared_future<void>& leftoversRemoved() {
  static std::shared_future<void> removed;
  return removed;
}

}  // namespace

// Listing the data root was a tenth of the launch before the settings
// request; the removal waits on the background file queue until an unpack
// needs the room.
void StringsBundleDownload::removeAbandonedUnpacks() {
  leftoversRemoved() = doneLater([tmp = platform::AppFolders::tmp()] { platform::removeUnzipLeftovers(tmp); });
}

namespace {

// The first preferred language, when there is one (empty otherwise).
std::string bundleLanguage() {
  auto languages = platform::Device::preferredLanguages();
  return languages.empty() ? std::string() : languages.front();
}

platform::UrlRequest bundleRequest(const std::string& language, platform::Duration timeout) {
  platform::UrlRequest request;
  request.url = BuildSettings::current().secureURL("/iphone/strings/" + language + ".bundle.zip");
  request.timeout = timeout;
  request.maxBodyBytes = StringsBundleDownload::kMaxDownloadBytes;
  return request;
}

// Main thread only, as are sendAhead() and run().
std::unique_ptr<platform::UrlConnection::Pending>& bundleRequestSentAhead() {
  static std::unique_ptr<platform::UrlConnection::Pending> pending;
  return pending;
}

// The archive's write on the background file queue, from the last run().
// Main thread only.
std::shared_future<void>& lastArchiveWrite() {
  static std::shared_future<void> written;
  return written;
}

}  // namespace

void StringsBundleDownload::sendAhead(platform::Duration timeout) {
  const std::string language = bundleLanguage();
  auto& pending = bundleRequestSentAhead();
  pending.reset();
  // run() says why nothing is fetched.
  if (!isAcceptableLanguageCode(language)) return;
  pending = platform::UrlConnection::sendRequest(bundleRequest(language, timeout), timeout);
}

StringsBundleDownload::Outcome StringsBundleDownload::run(platform::Duration timeout) {
  auto sentAhead = std::move(bundleRequestSentAhead());
  const std::string language = bundleLanguage();
  if (language.empty()) return Outcome::NoLanguage;
  if (!isAcceptableLanguageCode(language)) {
    platform::logWarning("strings bundle: the preferred language code is not usable; keeping the app's texts");
    return Outcome::BadLanguage;
  }

  const fs::path tmp = platform::AppFolders::tmp();
  // The last download's archive lands before the folder is emptied, not
  // after it; abandoned unpacks are gone before this one stages beside them.
  if (lastArchiveWrite().valid()) lastArchiveWrite().wait();
  if (leftoversRemoved().valid()) leftoversRemoved().wait();
  platform::files::removeContents(tmp);

  platform::UrlRequest request = bundleRequest(language, timeout);
  if (!sentAhead || sentAhead->request().url != request.url)
    sentAhead = platform::UrlConnection::sendRequest(request, timeout);
  auto reply = sentAhead->wait();
  if (reply.error || !reply.response || !platform::isSuccessStatus(reply.response->statusCode) ||
      reply.data.size() < 101) {
    if (reply.error) platform::logInfo("strings bundle not downloaded (" + reply.error->message + "); keeping the app's texts");
    return Outcome::NoBundle;
  }

  // Unpacked from the bytes in memory: the archive's file is kept beside
  // the bundle but nothing reads it back.
  auto unpacked = platform::unzipData(reply.data, tmp, kMaxUnpackedBytes, kMaxEntries, /*stagingRemovedLater=*/true);
  // Written on the background file queue: creating the file was a fifth of
  // the bundle's handling on the way to the first screen. Not flushed to
  // the disk: the temporary folder is emptied at every configuration load,
  // and a power cut costs only this copy, which the next load fetches again;
  // readers still see the old file or the whole new one.
  lastArchiveWrite() = doneLater([archive = tmp / (language + ".bundle.zip"), bytes = std::move(reply.data)] {
    if (!platform::files::writeAtomically(archive, bytes, false))
      platform::logWarning("strings bundle: could not keep the archive in " + archive.string());
  });
  if (unpacked.error) {
    platform::logWarning("strings bundle not unpacked (" + unpacked.error->message + "); keeping the app's texts");
    return Outcome::Unusable;
  }
  const fs::path folder = tmp / (language + ".bundle");
  const fs::path target = tmp / bundleFolderName(language);
  if (!platform::files::isDirectory(folder)) return Outcome::Unusable;
  if (!tablesAreFiles(folder)) {
    platform::logWarning("strings bundle holds a strings table that is not a file; keeping the app's texts");
    return Outcome::Unusable;
  }
  if (!platform::files::move(folder, target)) return Outcome::Unusable;
  ObjectStore::objectStore().setObject(target.string(), kMyBundlePath);
  return Outcome::Installed;
}

}  // namespace zv
