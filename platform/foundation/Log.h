// The system log. Lines go to stderr unless a sink is installed; tests
// install a LogCapture to read what was logged.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

void log(LogLevel level, const std::string& message);
inline void logInfo(const std::string& m) { log(LogLevel::Info, m); }
inline void logWarning(const std::string& m) { log(LogLevel::Warning, m); }
inline void logError(const std::string& m) { log(LogLevel::Error, m); }

// Lines below this level are dropped (default Info; ZV_LOG_LEVEL=debug lowers it).
void setLogLevel(LogLevel level);

// Collects every line logged while it lives (from any thread); the previous
// sink comes back when it goes.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  bool contains(const std::string& fragment) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::function<void(LogLevel, const std::string&)> previous_;
};

}  // namespace platform
