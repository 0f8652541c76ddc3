// The social services' replies to a post, read as the clients read them: a
// Graph API reply handed to its request's delegate, and a refused Twitter
// update's reason. No crash, no hang; a Graph reply loads only when it is
// JSON without an error and came with a success status, and every reply
// reaches the delegate exactly once; a refusal always has words.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/social/FacebookRequest.h"
#include "framework/social/TwitterClient.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

namespace {

class PostReplyListener : public zv::FacebookRequestDelegate {
 public:
  void requestDidLoad(zv::FacebookRequest&, const platform::Value&) override { ++loads; }
  void requestDidFailWithError(zv::FacebookRequest&, const platform::Error& error) override {
    ++failures;
    worded = worded && !error.message.empty();
  }
  int loads = 0, failures = 0;
  bool worded = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(zvfuzz::text(data, size));
  const auto json = platform::parseJson(body);
  for (int status : {200, 400}) {
    zv::HttpResult result;
    result.response = platform::UrlResponse{};
    result.response->statusCode = status;
    result.body = body;
    auto listener = std::make_shared<PostReplyListener>();
    zv::FacebookRequest request("me/feed", {{"message", {"Quay concert", nullptr}}}, "POST", listener);
    request.deliver(result);
    ZV_FUZZ_CHECK(listener->loads + listener->failures == 1, body);
    ZV_FUZZ_CHECK(listener->worded, body);
    if (listener->loads)
      ZV_FUZZ_CHECK(status == 200 && json && !platform::find(*json, "error"), body);

    const platform::Error refusal = zv::TwitterClient::errorOf(result, "The status update was refused");
    ZV_FUZZ_CHECK(!refusal.message.empty() && refusal.code == status, body);
  }
  zvfuzz::forgetLog();
  return 0;
}
