// Fetches the strings bundle of the user's first preferred language from the
// content server, unpacks it below the app's tmp/ folder and points the
// object store's "myBundlePath" at it. Queued by the settings reply; runs
// synchronously on the main thread so it ends before the tab list is built.
#pragma once
#include <cstddef>
#include <string>

#include "platform/foundation/Clock.h"

namespace zv {

class StringsBundleDownload {
 public:
  enum class Outcome {
    Installed,       // myBundlePath names the new bundle
    NoLanguage,      // no preferred language
    BadLanguage,     // a code that is not letters, digits, "-" and "_"
    NoBundle,        // failed request, error status or a reply under 101 bytes
    Unusable,        // not written, not a safe zip, or without "<language>.bundle"
  };

  static constexpr platform::Duration kTimeout{30.0};
  // A reply larger than this is no bundle.
  static constexpr unsigned long long kMaxDownloadBytes = 8ull * 1024 * 1024;
  // Archives that unpack to more than this, or hold more entries, are refused.
  static constexpr unsigned long long kMaxUnpackedBytes = 16ull * 1024 * 1024;
  static constexpr std::size_t kMaxEntries = 2000;

  // On any outcome but Installed, myBundlePath stays as it was.
  static Outcome run(platform::Duration timeout = kTimeout);
  // Sends the request of the run() queued next, so that its time on the
  // network overlaps what runs before it; nothing is written or handled
  // until run() takes the reply (a run for another address fetches anew).
  static void sendAhead(platform::Duration timeout = kTimeout);
  // Clears what an unpack cut short by the end of the process left beside
  // tmp/, on the background file queue (run() waits for it); called at
  // launch, before any download.
  static void removeAbandonedUnpacks();

  static bool isAcceptableLanguageCode(const std::string& code);
  // "<date and time with the blanks removed>-<language>.bundle", unique per download.
  static std::string bundleFolderName(const std::string& language);
};

}  // namespace zv
