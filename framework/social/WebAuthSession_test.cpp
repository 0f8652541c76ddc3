/*
 * Checks the address helpers on fixed tables, then runs whole sign-in walks against a local
 * content server. The walks go through the main run loop, which the test drives until the handler
 * has reported.
 */
#include "framework/social/WebAuthSession.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "server/ContentServer.h"

namespace zv {
namespace {

using Kind = WebAuthSession::Outcome::Kind;
using Pairs = WebAuthSession::Pairs;

TEST(WebAuthSession, ReadsTheAnswerFromQueryAndFragment) {
  struct Case {
    const char* url;
    Pairs expected;
  };
  // The tables cover encoded characters, with "a%2Bb%2F%3D" read as "a+b/=", and a plain "+" read
  // as a space. They also fix the order, query pairs before fragment pairs. In "denied&&=" the
  // empty item between the ampersands is skipped, while the lone "=" still gives a pair of empty
  // texts.
  const Case cases[] = {
      {"fbconnect://success#access_token=a%2Bb%2F%3D&expires_in=5184000",
       {{"access_token", "a+b/="}, {"expires_in", "5184000"}}},
      {"fbconnect://success?error_reason=user_denied&error=access_denied",
       {{"error_reason", "user_denied"}, {"error", "access_denied"}}},
      {"zembravaru://twitter-signed-in?oauth_token=t1&oauth_verifier=v+1#x=y",
       {{"oauth_token", "t1"}, {"oauth_verifier", "v 1"}, {"x", "y"}}},
      {"zembravaru://twitter-signed-in?denied&&=", {{"denied", ""}, {"", ""}}},
      {"fbconnect://success", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WebAuthSession::callbackParameters(c.url), c.expected) << c.url;
}

TEST(WebAuthSession, ResolvesRedirectsAgainstThePage) {
  struct Case {
    const char* location;
    const char* expected;
  };
  // Absolute addresses pass unchanged, a leading slash replaces the whole path, and a bare name
  // replaces only "oauth" in "/dialog/oauth". The base's query is dropped and its port 8443 kept.
  const Case cases[] = {
      {"https://other.example/x", "https://other.example/x"},
      {"fbconnect://success#access_token=t", "fbconnect://success#access_token=t"},
      {"/login?next=1", "https://www.example.com:8443/login?next=1"},
      {"step2", "https://www.example.com:8443/dialog/step2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebAuthSession::resolve("https://www.example.com:8443/dialog/oauth?x=1", c.location), c.expected);
  }
}

TEST(WebAuthSession, FollowsRedirectsOneByOneAndEndsOnEveryPath) {
  zvserver::ContentServer server;
  ASSERT_TRUE(server.start()) << server.startError();
  // "/auth/start" needs two redirects to reach the callback, "/auth/loop" points at itself, and an
  // unlisted path such as "/auth/broken" answers 500.
  server.setHandler("/auth", [](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
    zvserver::Reply reply{302, "text/html", ""};
    if (r.path == "/auth/start")
      reply.headers.emplace_back("Location", "/auth/approve");
    else if (r.path == "/auth/approve")
      reply.headers.emplace_back("Location", "app://done?code=7");
    else if (r.path == "/auth/loop")
      reply.headers.emplace_back("Location", "/auth/loop");
    else if (r.path == "/auth/page")
      return zvserver::Reply{200, "text/html", "<p>Sign in</p>"};
    else
      return zvserver::Reply{500, "text/html", "broken"};
    return reply;
  });
  struct Case {
    const char* path;
    Kind kind;
    std::string url;
    int errorCode;
  };
  const Case cases[] = {
      {"/auth/start", Kind::ReachedCallback, "app://done?code=7", 0},
      {"/auth/page", Kind::ShowsPage, server.baseUrl() + "/auth/page", 0},
      {"/auth/loop", Kind::Failed, server.baseUrl() + "/auth/loop", platform::kUrlErrorHTTPTooManyRedirects},
      {"/auth/broken", Kind::Failed, server.baseUrl() + "/auth/broken", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Declared before the session, so the vector its handler writes to outlives it.
    std::vector<WebAuthSession::Outcome> outcomes;
    auto session = std::make_shared<WebAuthSession>("app://done",
                                                    [&](const WebAuthSession::Outcome& o) { outcomes.push_back(o); });
    session->load(server.baseUrl() + c.path);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !outcomes.empty(); }, platform::Duration(10)));
    // Gives a second report the chance to arrive, so that the size check below proves there was
    // exactly one.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, c.kind);
    EXPECT_EQ(outcomes[0].url, c.url);
    EXPECT_EQ(outcomes[0].error.code, c.errorCode);
  }
  // The walk starts with 10 hops and each fetch uses one, so the eleventh step fails without a
  // request.
  EXPECT_EQ(server.requestsTo("/auth/loop").size(), 10u) << "a redirect loop is cut off";
}

}  // namespace
}  // namespace zv
