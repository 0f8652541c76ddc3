// The mailing list's answer to a sign-up, as Join reads a 200 answer: no
// crash, no hang, and the address is said added only when the answer says
// so in its one record, {"result": "added"} alone or first in a list;
// anything else (another result, the word elsewhere, a later record, an
// error) is the sign-up's failure.
#include <cstdint>
#include <string>

#include "features/contact/MailingListViewController.h"
#include "framework/content/ContentRequest.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"

namespace {

// The record the answer is read from, found without the screen's code.
bool recordSaysAdded(const platform::Value& reply) {
  const platform::Value& record = reply.is_array() && !reply.empty() ? reply.front() : reply;
  if (!record.is_object()) return false;
  auto result = record.find("result");
  return result != record.end() && *result == platform::Value("added");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(zvfuzz::text(data, size));
  const auto reply = zv::ContentRequest::parseReply(body);
  const bool added = zv::MailingListViewController::replySaysAdded(reply);
  ZV_FUZZ_CHECK(added == (reply && recordSaysAdded(*reply)), body);
  // No answer that is not JSON signs anyone up.
  ZV_FUZZ_CHECK(!added || body.find("added") != std::string::npos || body.find("\\u") != std::string::npos, body);
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
