// A failure the stand-in server plays for one path, so tests can see how the
// app takes a bad reply. It lasts until the server's faults are cleared.
#pragma once
#include <chrono>
#include <cstddef>

namespace zvserver {

struct Fault {
  enum class Kind {
    kNone,               // the normal reply, after the delay
    kStatus,             // this status with a short text body
    kTruncatedBody,      // the normal reply's headers, Content-Length of the whole body, half the body, then close
    kGarbageBody,        // status 200 with bytes that are neither JSON nor text
    kDroppedConnection,  // the connection is closed before any reply
    kCutInHeaders,       // a status line and part of a header, then the connection closes
    kTrickle,            // the normal reply, one byte every `every` of real time
    kOversized,          // the normal reply followed by `extraBytes` blanks (so JSON stays valid), gzip'd when asked
  };
  Kind kind = Kind::kNone;
  int status = 0;
  std::chrono::milliseconds delay{0};  // real time waited before the reply or the failure
  std::chrono::milliseconds every{0};
  std::size_t extraBytes = 0;
  bool gzip = false;
  // The request is answered (a booking made, a card charged) before the
  // delay and the failure, as a service whose answer is lost on the way.
  bool afterAnswering = false;

  static Fault httpStatus(int status) { return {Kind::kStatus, status, {}}; }
  static Fault delayed(std::chrono::milliseconds delay) { return {Kind::kNone, 0, delay}; }
  static Fault truncatedBody() { return {Kind::kTruncatedBody, 0, {}}; }
  static Fault garbageBody() { return {Kind::kGarbageBody, 0, {}}; }
  static Fault droppedConnection() { return {Kind::kDroppedConnection, 0, {}}; }
  static Fault cutInHeaders() { return {Kind::kCutInHeaders, 0, {}}; }
  static Fault trickle(std::chrono::milliseconds every) { return {Kind::kTrickle, 0, {}, every}; }
  static Fault oversized(std::size_t extraBytes, bool gzip = false) {
    return {Kind::kOversized, 0, {}, {}, extraBytes, gzip};
  }
  Fault afterTheAnswer() const {
    Fault f = *this;
    f.afterAnswering = true;
    return f;
  }
  Fault after(std::chrono::milliseconds wait) const {
    Fault f = *this;
    f.delay = wait;
    return f;
  }
};

}  // namespace zvserver
