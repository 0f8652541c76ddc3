/*
 * Runs the shortener client against a local HTTPS imitation of the service and compares what the
 * delegate was told with the expected reports. The fixture's helper makes a client, lets go of it
 * and turns the main loop until a report arrives, so the tests also cover the client's hold on
 * itself. A parameterised suite feeds in server faults, and a last test checks the reply parser
 * alone, without a server.
 */
#include "features/media/URLShortener.h"

#include <gtest/gtest.h>

#include "features/media/testing/ShortenerStandIn.h"
#include "platform/foundation/RunLoop.h"

namespace zv {
namespace {

// Every report the client makes, in order.
class ShortenerReports : public URLShortenerDelegate {
 public:
  void shortenerDidSucceedWithShortenedURL(URLShortener&, const std::string& shortURL) override {
    // Each report becomes one string with its kind in front, so comparing the whole vector checks
    // kind, value and number of calls at once.
    reports.push_back("short " + shortURL);
  }
  void shortenerDidFailWithStatusCode(URLShortener&, int statusCode) override {
    reports.push_back("status " + std::to_string(statusCode));
  }
  void shortenerDidFailWithError(URLShortener&, const platform::Error& error) override {
    // Only the code is kept, so the wording of an error message can change without breaking a
    // test.
    reports.push_back("error " + std::to_string(error.code));
  }
  std::vector<std::string> reports;
};

class LinkShortener : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so no test runs against a server
  // that did not start.
  void SetUp() override { ASSERT_TRUE(standIn.started()); }

  // A client nobody keeps, as the viewer makes it; runs until it reported.
  void shorten(const std::string& longURL, int executes = 1) {
    auto client = std::make_shared<URLShortener>();
    // The client holds its delegate weakly; the fixture's member is what keeps the reports object
    // alive.
    client->delegate = reports;
    client->credentials = {zvtest::ShortenerStandIn::kLogin, zvtest::ShortenerStandIn::kKey};
    client->url = longURL;
    for (int i = 0; i < executes; ++i) client->execute();
    std::weak_ptr<URLShortener> weak = client;
    // The only outside reference goes before the loop turns, so a report can arrive only if the
    // running client keeps itself alive.
    client.reset();
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !reports->reports.empty(); }, platform::Duration(30.0)));
    // Whatever else might come has had its chance.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(weak.expired()) << "the client lets go of itself once it reported";
  }

  // The framework builds a new fixture for each test, so faults, recorded requests and shortener
  // settings start afresh.
  zvtest::ShortenerStandIn standIn;
  std::shared_ptr<ShortenerReports> reports = std::make_shared<ShortenerReports>();
};

TEST_F(LinkShortener, SendsTheLongAddressWholeAndReadsTheShortOneWithoutItsLineBreak) {
  // The '?', '&' and '#' in this address would split the request's query if they were not encoded;
  // the uri check below shows they arrive whole.
  const std::string longURL = "http://127.0.0.1:9/gallery_images/7.jpg?width=320&height=460#top";
  shorten(longURL, 2);
  EXPECT_EQ(reports->reports, std::vector<std::string>{"short " + standIn.shortAddress()});
  auto sent = standIn.server().requestsTo(zvtest::ShortenerStandIn::kShortenPath);
  ASSERT_EQ(sent.size(), 1u) << "a second execute while the first runs sends nothing";
  EXPECT_TRUE(sent[0].secure);
  EXPECT_EQ(sent[0].query, (zvserver::NameValues{{"login", zvtest::ShortenerStandIn::kLogin},
                                                 {"apiKey", zvtest::ShortenerStandIn::kKey},
                                                 {"uri", longURL},
                                                 {"format", "txt"}}));
}

struct ShortenerFailure {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  zvserver::Fault fault;
  std::string report;
};

class ShortenerFailures : public LinkShortener, public ::testing::WithParamInterface<ShortenerFailure> {};

TEST_P(ShortenerFailures, ReportOnceAsTheirKind) {
  // The fault has to be in place before the request is sent.
  standIn.server().setFault(zvtest::ShortenerStandIn::kShortenPath, GetParam().fault);
  shorten("https://venue.example/photo.jpg");
  EXPECT_EQ(reports->reports, std::vector<std::string>{GetParam().report});
}

// A status other than 200 comes back as that number. A dropped connection and an unusable 200 text
// both come back as errors, told apart by their codes.
INSTANTIATE_TEST_SUITE_P(
    Replies, ShortenerFailures,
    ::testing::Values(ShortenerFailure{"ServerError", zvserver::Fault::httpStatus(500), "status 500"},
                      ShortenerFailure{"NotFound", zvserver::Fault::httpStatus(404), "status 404"},
                      ShortenerFailure{"DroppedConnection", zvserver::Fault::droppedConnection(), "error -1005"},
                      // A 200 whose text is no address is no short link.
                      ShortenerFailure{"GarbageBody", zvserver::Fault::garbageBody(), "error -1011"}),
    [](const ::testing::TestParamInfo<ShortenerFailure>& info) { return std::string(info.param.name); });

TEST_F(LinkShortener, AnAccountTheServiceDoesNotKnowIsAFailedStatus) {
  auto client = std::make_shared<URLShortener>();
  client->delegate = reports;
  client->credentials = {"someone-else", "R_ffffffffffffffffffffffffffffffff"};
  client->url = "https://venue.example/photo.jpg";
  client->execute();
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !reports->reports.empty(); }, platform::Duration(30.0)));
  // The imitation answers 404 to a login and key it doesn't know, and the client passes that on as
  // a plain status.
  EXPECT_EQ(reports->reports, std::vector<std::string>{"status 404"});
}

TEST_F(LinkShortener, WithoutAServiceAddressItFailsWithoutARequest) {
  // An empty base has no https scheme, so execute() takes its posted failure path, and -1000 is
  // the bad-address code. The next fixture sets the address again.
  SocialSettings::shared().shortenerBaseURL.clear();
  shorten("https://venue.example/photo.jpg");
  EXPECT_EQ(reports->reports, std::vector<std::string>{"error -1000"});
  EXPECT_TRUE(standIn.server().requests().empty());
}

// The parser is static and needs neither fixture nor loop. "INVALID_URI" and the javascript text
// pass the character check and fail only as web addresses, while the address with a space already
// fails on its characters.
TEST(LinkShortenerReply, OnlyAnHttpAddressIsAShortLink) {
  struct Case {
    std::string body;
    std::optional<std::string> address;
  } cases[] = {
      {"https://s.example/Zv7q\n", "https://s.example/Zv7q"},
      {"\r\nhttp://s.example/a\r\n", "http://s.example/a"},
      {"INVALID_URI", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"https://s.example/a b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(URLShortener::shortAddressFromReply(c.body), c.address) << c.body;
}

}  // namespace
}  // namespace zv
