// A failure the stand-in server plays for one path, so tests can see how the
// app takes a bad reply. It lasts until the server's faults are cleared.
#pragma once
#include <chrono>

namespace zvserver {

struct Fault {
  enum class Kind {
    kNone,               // the normal reply, after the delay
    kStatus,             // this status with a short text body
    kTruncatedBody,      // the normal reply's headers, Content-Length of the whole body, half the body, then close
    kGarbageBody,        // status 200 with bytes that are neither JSON nor text
    kDroppedConnection,  // the connection is closed before any reply
  };
  Kind kind = Kind::kNone;
  int status = 0;
  std::chrono::milliseconds delay{0};  // real time waited before the reply or the failure

  static Fault httpStatus(int status) { return {Kind::kStatus, status, {}}; }
  static Fault delayed(std::chrono::milliseconds delay) { return {Kind::kNone, 0, delay}; }
  static Fault truncatedBody() { return {Kind::kTruncatedBody, 0, {}}; }
  static Fault garbageBody() { return {Kind::kGarbageBody, 0, {}}; }
  static Fault droppedConnection() { return {Kind::kDroppedConnection, 0, {}}; }
  Fault after(std::chrono::milliseconds wait) const {
    Fault f = *this;
    f.delay = wait;
    return f;
  }
};

}  // namespace zvserver
