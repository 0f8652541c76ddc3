/*
 * Stores outgoing messages as files named by UTC time plus a counter, and lists them back in
 * sending order. write() builds the names that list() takes apart, so the 15-character stamp, the
 * dashes and the dot must change in both together.
 */
#include "platform/services/compose/Outbox.h"

#include <ctime>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

std::filesystem::path Outbox::folder() { return AppFolders::documents() / "Outbox"; }

Outbox::WriteResult Outbox::write(const std::string& contents, const std::string& extension) {
  WriteResult result;
  auto seconds = static_cast<std::time_t>(secondsSince1970(RunLoop::main().now()));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // Messages within one second share a stamp, so the counter steps past names already taken, from
  // 1 to 9999. A failed write returns its error at once instead of trying the next number.
  for (int n = 1; n < 10000; ++n) {
    std::filesystem::path candidate = folder() / (std::string(stamp) + "-" + std::to_string(n) + "." + extension);
    if (files::exists(candidate)) continue;
    if (!files::writeAtomically(candidate, contents)) {
      result.error = Error{"Outbox", 1, "cannot write " + candidate.string()};
    } else {
      result.file = candidate;
    }
    return result;
  }
  result.error = Error{"Outbox", 2, "too many messages in one second"};
  return result;
}

std::vector<std::string> Outbox::list() {
  // Names start with the time and a counter; sorting by (time, counter) gives the order they went out.
  std::vector<std::string> names = files::list(folder());
  // Counters compare as numbers: 20260101-120000-10.sms sorts after 20260101-120000-2.sms, where
  // plain text order would put it first.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    auto key = [](const std::string& s) {
      // Searching from index 9 skips the dash at index 8, between date and time, and finds the one
      // before the counter.
      auto dash = s.find('-', 9);
      auto dot = s.find('.', dash == std::string::npos ? 0 : dash);
      long counter = dash == std::string::npos ? 0 : std::atol(s.substr(dash + 1, dot - dash - 1).c_str());
      return std::make_pair(s.substr(0, 15), counter);
    };
    return key(a) < key(b);
  });
  return names;
}

}  // namespace platform
