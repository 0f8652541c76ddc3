/*
 * Sends each log line either to the installed sink or, when there is none, to stderr if its level
 * reaches the threshold. One mutex guards both the sink and the threshold. LogCapture swaps itself
 * in as the sink and puts the earlier one back, so nested captures must end in reverse order.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// A function's static is built on first use, so logging works even while other globals are being
// initialised.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(LogLevel, const std::string&)>& sink() {
  static std::function<void(LogLevel, const std::string&)> s;
  return s;
}
LogLevel& threshold() {
  // The environment is read once, at first use; an unset or unknown value means Info.
  static LogLevel level = [] {
    const char* env = std::getenv("ZV_LOG_LEVEL");
    if (env && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
    if (env && std::strcmp(env, "warning") == 0) return LogLevel::Warning;
    if (env && std::strcmp(env, "error") == 0) return LogLevel::Error;
    return LogLevel::Info;
  }();
  return level;
}
const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}

}  // namespace

void setLogLevel(LogLevel level) {
  std::lock_guard lock(sinkMutex());
  threshold() = level;
}

void log(LogLevel level, const std::string& message) {
  std::lock_guard lock(sinkMutex());
  // A sink gets lines of every level, before the threshold is looked at. It runs with the lock
  // held, so it must not log.
  if (sink()) {
    sink()(level, message);
    return;
  }
  if (level < threshold()) return;
  std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
}

LogCapture::LogCapture() {
  std::lock_guard lock(sinkMutex());
  previous_ = sink();
  sink() = [this](LogLevel, const std::string& line) {
    std::lock_guard l(mutex_);
    lines_.push_back(line);
  };
}

LogCapture::~LogCapture() {
  std::lock_guard lock(sinkMutex());
  sink() = previous_;
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard l(mutex_);
  return lines_;
}

bool LogCapture::contains(const std::string& fragment) const {
  std::lock_guard l(mutex_);
  for (const auto& line : lines_)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

void LogCapture::clear() {
  std::lock_guard l(mutex_);
  lines_.clear();
}

}  // namespace platform
