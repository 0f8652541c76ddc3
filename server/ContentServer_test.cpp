/*
 * These tests run ContentServer in-process and talk to it over real loopback connections, mostly
 * through the app's own UrlConnection, so server and client are checked together. A request goes
 * through fetch(), which spins the main run loop until a Collector has seen the end of the load;
 * the test then checks the Collector's reply and, where it matters, the server's request log. The
 * fixture class starts a server with HTTPS for each of its tests and points the process-wide CA
 * file at that server's authority, so the setting has to be reset afterwards. The plain TESTs at
 * the end build their own servers to check start, stop, port clashes and separate authorities.
 */
#include "server/ContentServer.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <zlib.h>

#include <fstream>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/Zip.h"
#include "testing/TempDir.h"
#include "testing/TestEnvironment.h"

namespace zvserver {
namespace {
using namespace std::chrono_literals;
using platform::Data;
using platform::UrlConnection;
using platform::UrlRequest;
using platform::UrlResponse;


// Records what one load delivers, in the order the callbacks come. A load can leave both a
// response and an error: a body cut short first reports its 200 and some bytes, then fails.
class Collector : public platform::UrlConnectionDelegate {
 public:
  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override { response = r; }
  void didReceiveData(UrlConnection&, const Data& d) override { body += d; }
  void didFinishLoading(UrlConnection&) override { finished = true; }
  void didFailWithError(UrlConnection&, const platform::Error& e) override { error = e; }
  // True once either closing callback has come. It is the condition fetch() waits on, so a
  // response or body data alone doesn't end the wait.
  bool ended() const { return finished || error.has_value(); }

  // Stays empty when the connection fails before a reply has been read, as with a dropped
  // connection or an untrusted certificate. Check finished before dereferencing it.
  std::optional<UrlResponse> response;
  // Appended piece by piece, since one body may arrive in several didReceiveData calls.
  Data body;
  bool finished = false;
  std::optional<platform::Error> error;
};

// Waits as long as a screen's loads may take: a secure request verified
// against the system's roots first reads their whole bundle, a dozen times
// the CPU of a request to the stand-in, and under the sanitizers on a busy
// machine that alone took seconds.
std::shared_ptr<Collector> fetch(UrlRequest request) {
  // Shared, because the connection is handed the delegate while the test keeps reading it after
  // the load.
  auto collector = std::make_shared<Collector>();
  UrlConnection::start(std::move(request), collector);
  // A timeout here is a non-fatal failure, so the caller still gets a Collector, possibly with
  // neither finished nor error set. That is why tests assert finished or error before they look at
  // the response.
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return collector->ended(); }, zvtest::kWait));
  return collector;
}

std::shared_ptr<Collector> fetch(const std::string& url) {
  UrlRequest r;
  r.url = url;
  return fetch(r);
}

// An empty contentType leaves the header unset. The body is sent as given, so the caller must
// already have encoded it to match the type.
std::shared_ptr<Collector> post(const std::string& url, const std::string& contentType, const Data& body) {
  UrlRequest r;
  r.url = url;
  r.method = "POST";
  if (!contentType.empty()) r.setHeader("Content-Type", contentType);
  r.body = body;
  return fetch(r);
}

// A body that isn't valid JSON becomes a default Value instead of an error, so a bad reply shows
// up in the checks made on the value.
platform::Value json(const Collector& c) { return platform::parseJson(c.body).value_or(platform::Value()); }

// The demo's tab list as its fixture file holds it (the demo grows tab by tab).
std::size_t demoFixtureTabs() {
  // Counts from the same default fixtures folder that the server reads, so adding a demo tab
  // doesn't break the tests that compare list sizes.
  std::ifstream in(defaultFixturesDir() / "demo" / "tabs.json", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::parseJson(text).value_or(platform::Value()).size();
}

// Gives each test a fresh server on free ports, with an empty log and no faults or handlers left
// from the test before.
class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerOptions options;
    // Setting a certificate folder is what turns the HTTPS listener on; the ports stay 0, so
    // parallel runs don't collide.
    options.certDir = certs_.path();
    server_ = std::make_unique<ContentServer>(options);
    ASSERT_TRUE(server_->start()) << server_->startError();
    // The CA file is a static setting of UrlConnection, not of one request. It can be set only
    // after start(), which makes the authority.
    UrlConnection::setCaFile(server_->caFile().string());
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when the ASSERT in SetUp fails; server_ is already assigned by
    // then and stop() may be called in any state SetUp leaves.
    server_->stop();
    UrlConnection::setCaFile("");
  }
  std::string url(const std::string& pathAndQuery) const { return server_->baseUrl() + pathAndQuery; }

  // Declared before server_ so that it is destroyed after it: the certificate folder outlives the
  // server that uses it.
  zvtest::TempDir certs_;
  std::unique_ptr<ContentServer> server_;
};

TEST_F(ContentServerTest, ServesTheDemoConfigurationAndLogsItsRequests) {
  UrlRequest settingsRequest;
  settingsRequest.url = url("/iphone/settings.php?app_code=demo&version=4");
  settingsRequest.setHeader("User_Agent", "Demo/1.0 (phone; Linux/6)");
  auto settings = fetch(settingsRequest);
  ASSERT_TRUE(settings->finished) << (settings->error ? settings->error->message : "");
  EXPECT_EQ(settings->response->statusCode, 200);
  EXPECT_EQ(settings->response->header("Content-Type"), "application/json");
  platform::Value record = json(*settings).at(0);
  EXPECT_EQ(platform::stringValue(record, "appCode"), "demo");
  EXPECT_EQ(platform::stringValue(record, "AppName"), "Harbour Café");
  // The port differs from run to run, so a URL in the reply can match only if the server fills in
  // its own base URL when it answers.
  EXPECT_EQ(platform::stringValue(record, "tab_icon"), server_->baseUrl() + "/uploads/tab_icons/");

  auto tabs = fetch(url("/iphone/tabs.php?version=4&app_code=demo"));
  ASSERT_TRUE(tabs->finished);
  platform::Value list = json(*tabs);
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), demoFixtureTabs());
  // The size check above would also pass if the fixture file itself shrank; this one guards the
  // indexes 1 and 2 used below.
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(platform::stringValue(list[1], "ViewController"), "MessagesViewController");
  EXPECT_EQ(platform::stringValue(list[2], "URL"), server_->baseUrl() + "/pages/about.html");

  auto log = server_->requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/iphone/settings.php");
  // The pairs are compared in order. The second request sends version before app_code, and its log
  // entry below must keep that order.
  EXPECT_EQ(log[0].query, (NameValues{{"app_code", "demo"}, {"version", "4"}}));
  EXPECT_EQ(log[0].header("user_agent"), "Demo/1.0 (phone; Linux/6)");
  EXPECT_FALSE(log[0].header("REMOTE_ADDR")) << "only headers the client sent";
  EXPECT_FALSE(log[0].secure);
  EXPECT_EQ(log[1].path, "/iphone/tabs.php");
  EXPECT_EQ(log[1].query, (NameValues{{"version", "4"}, {"app_code", "demo"}}));
  EXPECT_EQ(server_->requestsTo("/iphone/tabs.php").size(), 1u);

  server_->clearLog();
  EXPECT_TRUE(server_->requests().empty());
}

// Unpacks a gzip body by hand, so the test can see what was really sent. Returns "" when the data
// is damaged, incomplete or larger than the output buffer.
std::string gunzip(const std::string& packed) {
  z_stream z{};
  // 15 is zlib's largest window; adding 16 makes it expect a gzip header and trailer instead of
  // the zlib wrapper.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return "";
  // Room for twenty times the packed size plus 1024 bytes: 500 packed bytes get 11024. There is a
  // single inflate call and no loop to grow the buffer, so a reply that shrinks more than this
  // would come back as "".
  std::string out(packed.size() * 20 + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH asks for the whole stream in one call; only Z_STREAM_END means that everything fitted
  // and the gzip trailer was checked.
  int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "";
}

TEST_F(ContentServerTest, RepliesAreCompressedOnlyWhenTheClientAsks) {
  httplib::Client client("127.0.0.1", server_->port());
  // Without this httplib would unpack the reply itself and the comparison with gunzip() would have
  // nothing packed to work on.
  client.set_decompress(false);
  const char* tabs = "/iphone/tabs.php?version=4&app_code=demo";
  auto plain = client.Get(tabs);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 200);
  EXPECT_FALSE(plain->has_header("Content-Encoding"));
  ASSERT_TRUE(platform::parseJson(platform::Data(plain->body)).has_value());

  struct Case {
    const char* accepts;
    const char* encoding;  // "" for none
  };
  // The coding name is matched without regard to case, it may stand in a list, and a client that
  // offers only br gets the plain body.
  for (auto c : {Case{"gzip, deflate, br", "gzip"}, Case{"GZIP", "gzip"}, Case{"br", ""}, Case{"identity", ""}}) {
    auto reply = client.Get(tabs, {{"Accept-Encoding", c.accepts}});
    ASSERT_TRUE(reply) << c.accepts;
    EXPECT_EQ(reply->get_header_value("Content-Encoding"), c.encoding) << c.accepts;
    // Both branches must yield the bytes of the uncompressed reply, so compression may change only
    // the transfer, not the content.
    std::string body = std::string(c.encoding).empty() ? reply->body : gunzip(reply->body);
    EXPECT_EQ(body, plain->body) << c.accepts;
  }
  // A body too small to gain from it goes as it is.
  auto small = client.Get("/iphone/messages.php?app_code=demo&device=iphone&tab_id=19", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(small);
  EXPECT_EQ(small->status, 200);
  EXPECT_FALSE(small->has_header("Content-Encoding"));
}

TEST_F(ContentServerTest, AppCodeSelectsTheBusiness) {
  struct Case {
    std::string code, name, firstTabLabel;
    // The demo's count is read from its fixture file, while the second business is held to exactly
    // one tab.
    std::size_t tabCount;
  } cases[] = {
      {"demo", "Harbour Café", "Home", demoFixtureTabs()},
      {"second", "Second Street Books", "Messages", 1},
  };
  for (const auto& c : cases) {
    auto settings = fetch(url("/iphone/settings.php?app_code=" + c.code + "&version=4"));
    EXPECT_EQ(platform::stringValue(json(*settings).at(0), "AppName"), c.name);
    auto tabs = fetch(url("/iphone/tabs.php?version=4&app_code=" + c.code));
    platform::Value list = json(*tabs);
    ASSERT_EQ(list.size(), c.tabCount) << c.code;
    EXPECT_EQ(platform::stringValue(list[0], "TabLabel"), c.firstTabLabel);
  }
  // The second business sends a null store link, as real businesses do.
  auto second = fetch(url("/iphone/settings.php?app_code=second&version=4"));
  EXPECT_TRUE(json(*second).at(0).at("AppStoreURL").is_null());
}

TEST_F(ContentServerTest, MessagesFollowTheTabAndPointAtServedImages) {
  auto news = fetch(url("/iphone/messages.php?app_code=demo&device=iphone&tab_id=12"));
  platform::Value rows = json(*news);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(platform::stringValue(rows[0], "background"), "");

  auto offers = fetch(url("/iphone/messages.php?app_code=demo&device=iphone&tab_id=14"));
  std::string background = platform::stringValue(json(*offers).at(0), "background");
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test. It
  // is an ASSERT because the next step fetches this URL.
  ASSERT_EQ(background.rfind(server_->baseUrl(), 0), 0u) << background;
  auto image = fetch(background);
  EXPECT_EQ(image->response->statusCode, 200);
  EXPECT_EQ(image->response->header("Content-Type"), "image/png");
  EXPECT_EQ(image->body.substr(0, 4), "\x89PNG");
}

TEST_F(ContentServerTest, UnmatchedRequestIsA404ListingTheArguments) {
  auto miss = fetch(url("/iphone/messages.php?app_code=demo&device=iphone&tab_id=99"));
  ASSERT_TRUE(miss->finished);
  EXPECT_EQ(miss->response->statusCode, 404);
  // The 404 body names the arguments that were asked for and the fixture file of another tab, so a
  // failing test shows what was missing and what could have matched.
  EXPECT_NE(miss->body.find("tab_id=99"), std::string::npos) << miss->body;
  EXPECT_NE(miss->body.find("messages@tab_id=12.json"), std::string::npos) << miss->body;

  auto unknown = fetch(url("/iphone/settings.php?app_code=nobody&version=4"));
  EXPECT_EQ(unknown->response->statusCode, 404);
  EXPECT_NE(unknown->body.find("Unknown app code \"nobody\""), std::string::npos) << unknown->body;
  EXPECT_EQ(server_->requests().size(), 2u) << "misses are logged too";
}

TEST_F(ContentServerTest, FormPostIsAnsweredAndItsFieldsLogged) {
  // Holds percent escapes so the log can show both forms: the raw body is kept as sent, while
  // formValue decodes %3C, %20 and %3E to "<", a space and ">".
  std::string body = "devToken=%3Cab12cd34%2001ff%3E&appCode=demo";
  auto reply = post(url("/iphone/apns.php"), "application/x-www-form-urlencoded", body);
  ASSERT_TRUE(reply->finished);
  EXPECT_EQ(reply->response->statusCode, 200);
  EXPECT_EQ(platform::stringValue(json(*reply).at(0), "status"), "ok");

  auto log = server_->requestsTo("/iphone/apns.php");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].body, body);
  EXPECT_EQ(log[0].formValue("devToken"), "<ab12cd34 01ff>");
  EXPECT_EQ(log[0].formValue("appCode"), "demo");
  EXPECT_TRUE(log[0].query.empty());
}

TEST_F(ContentServerTest, MultipartPostIsMatchedOnItsFieldsAndKeepsItsFiles) {
  zvtest::TempDir fixtures;
  std::filesystem::create_directories(fixtures.path() / "demo");
  std::ofstream(fixtures.path() / "demo" / "photo_post.json") << "[{\"status\":\"any\"}]";
  // Both files fit a photo_post request; the one whose name carries caption=Harbour must win when
  // the form holds that field. The status in the reply tells which file was chosen.
  std::ofstream(fixtures.path() / "demo" / "photo_post@caption=Harbour.json") << "[{\"status\":\"captioned\"}]";
  ServerOptions options;
  options.fixturesDir = fixtures.path();
  // A server of its own, because this test needs other fixtures. It has no certDir and therefore
  // no HTTPS, and its log is separate from that of server_.
  ContentServer server(options);
  ASSERT_TRUE(server.start()) << server.startError();

  std::string boundary = "zvBoundary42";
  // The length 10 is given because the bytes include a zero; built from the literal alone, the
  // string would stop after 8 bytes. The zero and the line breaks also show that file content is
  // logged unchanged.
  std::string photo("\x89PNG\r\n\x1a\n\x00\x01", 10);
  // The app_code field travels in the multipart body, not in the query, so the server has to parse
  // the form before it can choose the demo folder.
  Data body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"app_code\"\r\n\r\ndemo\r\n" +
              "--" + boundary + "\r\nContent-Disposition: form-data; name=\"caption\"\r\n\r\nHarbour\r\n" +
              "--" + boundary +
              "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"harbour.png\"\r\n"
              "Content-Type: image/png\r\n\r\n" + photo + "\r\n--" + boundary + "--\r\n";
  auto reply = post(server.baseUrl() + "/iphone/photo_post.php", "multipart/form-data; boundary=" + boundary, body);
  ASSERT_TRUE(reply->finished);
  EXPECT_EQ(platform::stringValue(json(*reply).at(0), "status"), "captioned");

  auto log = server.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].formValue("caption"), "Harbour");
  ASSERT_EQ(log[0].files.size(), 1u);
  EXPECT_EQ(log[0].files[0].name, "photo");
  EXPECT_EQ(log[0].files[0].filename, "harbour.png");
  EXPECT_EQ(log[0].files[0].contentType, "image/png");
  EXPECT_EQ(log[0].files[0].content, photo);
}

TEST_F(ContentServerTest, InjectedFaultsReachTheClient) {
  const std::string path = "/iphone/settings.php";
  const std::string target = url(path + "?app_code=demo&version=4");
  server_->setFault(path, Fault::httpStatus(503));
  auto status = fetch(target);
  ASSERT_TRUE(status->finished) << "an error status is a reply, not a failure";
  EXPECT_EQ(status->response->statusCode, 503);

  server_->setFault(path, Fault::truncatedBody());
  auto truncated = fetch(target);
  // The status line and headers arrive whole, so the response is there; the error comes when the
  // connection ends before the promised length.
  ASSERT_TRUE(truncated->error);
  EXPECT_EQ(truncated->error->code, platform::kUrlErrorNetworkConnectionLost);
  EXPECT_EQ(truncated->response->statusCode, 200);
  EXPECT_LT(truncated->body.size(), truncated->response->expectedContentLength);

  // Cut inside the headers: no reply, whatever libcurl makes of it.
  server_->setFault(path, Fault::cutInHeaders());
  // Run over plain HTTP and over TLS, since a connection that closes early surfaces differently in
  // each and the client must report the same code.
  for (const std::string& base : {server_->baseUrl(), server_->httpsBaseUrl()}) {
    auto cut = fetch(base + path + "?app_code=demo&version=4");
    ASSERT_TRUE(cut->error) << base;
    EXPECT_EQ(cut->error->code, platform::kUrlErrorNetworkConnectionLost) << base;
    EXPECT_FALSE(cut->finished) << base;
  }

  server_->setFault(path, Fault::garbageBody());
  auto garbage = fetch(target);
  ASSERT_TRUE(garbage->finished);
  EXPECT_EQ(garbage->response->statusCode, 200);
  EXPECT_FALSE(garbage->body.empty());
  EXPECT_FALSE(platform::parseJson(garbage->body));

  server_->setFault(path, Fault::droppedConnection());
  for (const std::string& base : {server_->baseUrl(), server_->httpsBaseUrl()}) {
    auto dropped = fetch(base + path + "?app_code=demo&version=4");
    ASSERT_TRUE(dropped->error) << base;
    // A dropped connection has to fail at once as a connection error; a timeout would mean that
    // the server had left the socket open.
    EXPECT_NE(dropped->error->code, platform::kUrlErrorTimedOut) << base;
    EXPECT_FALSE(dropped->response) << base;
  }

  // A delay longer than the client will wait times it out.
  server_->setFault(path, Fault::delayed(2s));
  UrlRequest impatient;
  impatient.url = target;
  // 0.2 seconds against a 2 second delay, so the client gives up well before the server would
  // answer.
  impatient.timeout = platform::Duration(0.2);
  auto late = fetch(impatient);
  ASSERT_TRUE(late->error);
  EXPECT_EQ(late->error->code, platform::kUrlErrorTimedOut);

  // Faults are per path, and clearing them brings the normal reply back.
  auto tabs = fetch(url("/iphone/tabs.php?version=4&app_code=demo"));
  EXPECT_EQ(tabs->response->statusCode, 200);
  server_->clearFaults();
  auto healthy = fetch(target);
  ASSERT_TRUE(healthy->finished);
  EXPECT_EQ(platform::stringValue(json(*healthy).at(0), "appCode"), "demo");
  // A lower bound: the test itself fetches this path nine times, with the cut and dropped faults
  // counted twice for their two base URLs.
  EXPECT_GE(server_->requestsTo(path).size(), 7u) << "faulted requests are logged too";
}

TEST_F(ContentServerTest, StreamsCarryTheirTitleInBandOnlyWhenAsked) {
  auto plain = fetch(url("/media/harbour-1.wav"));
  ASSERT_TRUE(plain->finished);
  EXPECT_EQ(plain->response->header("icy-metaint"), "");

  UrlRequest asking;
  asking.url = url("/media/harbour-1.wav");
  asking.setHeader("Icy-MetaData", "1");
  auto framed = fetch(asking);
  ASSERT_TRUE(framed->finished);
  // The number of audio bytes between two title blocks, as text in the header. The offsets 2048
  // and 2049 below rest on it.
  ASSERT_EQ(framed->response->header("icy-metaint"), "2048");
  const Data& bytes = framed->body;
  ASSERT_GT(bytes.size(), 2049u);
  EXPECT_EQ(bytes.substr(0, 2048), plain->body.substr(0, 2048));
  // The byte after the first 2048 audio bytes gives the block's length in units of 16. The title
  // text is 56 characters, so it needs at least 4 units, 64 bytes, with zeros filling the rest.
  // The cast keeps a length byte above 127 from turning negative.
  std::size_t length = static_cast<unsigned char>(bytes[2048]) * 16u;
  std::string block = bytes.substr(2049, length);
  EXPECT_EQ(block.substr(0, block.find('\0')), "StreamTitle='Harbour Radio - Morning Tide';StreamUrl='';");
  // Every later interval is followed by an empty block, and the audio is whole.
  EXPECT_EQ(bytes.size(), plain->body.size() + 1 + length + (plain->body.size() / 2048 - 1));

  // A file with no title beside it is served as it is.
  asking.url = url("/media/harbour-3.wav");
  auto untitled = fetch(asking);
  ASSERT_TRUE(untitled->finished);
  EXPECT_EQ(untitled->response->header("icy-metaint"), "");
  EXPECT_EQ(untitled->body.size(), plain->body.size());
}

TEST_F(ContentServerTest, DelayedReplyStillArrives) {
  server_->setFault("/iphone/tabs.php", Fault::delayed(50ms));
  auto tabs = fetch(url("/iphone/tabs.php?version=4&app_code=demo"));
  ASSERT_TRUE(tabs->finished);
  EXPECT_EQ(json(*tabs).size(), demoFixtureTabs());

  // The two settings combine: the server waits, then answers with the error status.
  server_->setFault("/iphone/tabs.php", Fault::httpStatus(500).after(50ms));
  EXPECT_EQ(fetch(url("/iphone/tabs.php?version=4&app_code=demo"))->response->statusCode, 500);
}

TEST_F(ContentServerTest, HostileRepliesAreShapedAsAsked) {
  const std::string path = "/iphone/tabs.php";
  const std::string target = url(path + "?version=4&app_code=demo");
  auto normal = fetch(target);
  ASSERT_TRUE(normal->finished);
  for (bool gzip : {false, true}) {
    SCOPED_TRACE(gzip);
    // 3u << 20 is 3145728 bytes of padding. In the gzip round the sizes below still agree because
    // the client hands over the unpacked body.
    server_->setFault(path, Fault::oversized(3u << 20, gzip));
    auto big = fetch(target);
    ASSERT_TRUE(big->finished);
    EXPECT_EQ(big->body.size(), normal->body.size() + (3u << 20));
    EXPECT_EQ(json(*big), json(*normal)) << "blanks keep the reply valid JSON";
    if (gzip) {
      EXPECT_EQ(big->response->header("Content-Encoding"), "gzip");
    }
  }

  // One byte at a time, each in its own piece: the pause between bytes is
  // long enough for a loaded machine's network thread to read each alone.
  server_->setHandler("/tiny", [](const RecordedRequest&) -> std::optional<Reply> {
    return Reply{200, "application/json", "[1]"};
  });
  // The body "[1]" is three bytes, so the delegate must be called three times. A shorter pause
  // could let two bytes be read together and make the count 2.
  server_->setFault("/tiny", Fault::trickle(300ms));
  // Counts the deliveries and passes each on to Collector, so body and ended() keep working.
  struct Pieces : Collector {
    void didReceiveData(UrlConnection& c, const Data& d) override {
      Collector::didReceiveData(c, d);
      ++count;
    }
    int count = 0;
  };
  // The connection is started by hand because fetch() makes a plain Collector, which cannot count
  // pieces.
  auto pieces = std::make_shared<Pieces>();
  UrlRequest tiny;
  tiny.url = url("/tiny");
  UrlConnection::start(tiny, pieces);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return pieces->ended(); }, zvtest::kPatience));
  EXPECT_EQ(pieces->body, "[1]");
  EXPECT_EQ(pieces->count, 3);
}

TEST_F(ContentServerTest, InstalledHandlerAnswersItsPrefixOrHandsOn) {
  // Covers both outcomes of a handler: nullopt for /svc/pass, and otherwise a reply with its own
  // status and header. The {{base}} in the text must reach the client as the server's base URL.
  server_->setHandler("/svc", [](const RecordedRequest& r) -> std::optional<Reply> {
    if (r.path == "/svc/pass") return std::nullopt;
    Reply reply{201, "text/plain", "outer {{base}} " + r.argument("who").value_or("?"), true};
    reply.headers.emplace_back("X-Seen", r.path);
    return reply;
  });
  server_->setHandler("/svc/inner", [](const RecordedRequest&) -> std::optional<Reply> {
    return Reply{200, "text/plain", "inner"};
  });
  // Lies under the /svc prefix on purpose: the handler would answer it with 201, so a 503 proves
  // that the fault is looked at first.
  server_->setFault("/svc/broken", Fault::httpStatus(503));

  // who is sent only in the form body while the query holds x, so argument() must look at form
  // fields too.
  auto outer = post(url("/svc/a?x=1"), "application/x-www-form-urlencoded", "who=me");
  ASSERT_TRUE(outer->finished);
  EXPECT_EQ(outer->response->statusCode, 201);
  EXPECT_EQ(outer->body, "outer " + server_->baseUrl() + " me");
  EXPECT_EQ(outer->response->header("x-seen"), "/svc/a");
  // Both /svc and /svc/inner cover this path; the longer prefix must win.
  EXPECT_EQ(fetch(url("/svc/inner/deep"))->body, "inner");
  EXPECT_EQ(fetch(url("/svcx"))->response->statusCode, 404) << "a prefix is a whole path segment";
  EXPECT_EQ(fetch(url("/svc/pass"))->response->statusCode, 404) << "handed on to the (absent) fixtures";
  EXPECT_EQ(fetch(url("/svc/broken"))->response->statusCode, 503) << "faults come first";
  EXPECT_EQ(server_->requests().size(), 5u) << "handled requests are logged too";

  server_->clearHandlers();
  EXPECT_EQ(fetch(url("/svc/a"))->response->statusCode, 404);
}

TEST_F(ContentServerTest, HttpsIsVerifiedAgainstTheServersAuthority) {
  // Both listeners run at once, so they need different ports; 0 would mean that there is no HTTPS.
  ASSERT_NE(server_->httpsPort(), 0);
  ASSERT_NE(server_->httpsPort(), server_->port());
  auto secure = fetch(server_->httpsBaseUrl() + "/iphone/settings.php?app_code=demo&version=4");
  ASSERT_TRUE(secure->finished) << (secure->error ? secure->error->message : "");
  EXPECT_EQ(platform::stringValue(json(*secure).at(0), "appCode"), "demo");
  auto log = server_->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].secure);

  // The certificate names localhost as well as 127.0.0.1.
  auto byName = fetch("https://localhost:" + std::to_string(server_->httpsPort()) + "/iphone/strings/en.bundle.zip");
  ASSERT_TRUE(byName->finished) << (byName->error ? byName->error->message : "");
  EXPECT_GT(byName->body.size(), 100u);
  zvtest::TempDir unpacked;
  // Unpacking shows that the strings bundle arrives as a usable archive and not just as some
  // bytes.
  platform::UnzipResult bundle = platform::unzipData(byName->body, unpacked.path());
  ASSERT_FALSE(bundle.error) << bundle.error->message;
  EXPECT_EQ(bundle.files, std::vector<std::string>{"en.bundle/Localizable.strings"});

  // With no CA file the client no longer knows the server's authority, so the same request that
  // worked above must fail before any response is read.
  UrlConnection::setCaFile("");
  auto untrusted = fetch(server_->httpsBaseUrl() + "/iphone/settings.php?app_code=demo&version=4");
  ASSERT_TRUE(untrusted->error);
  EXPECT_EQ(untrusted->error->code, platform::kUrlErrorServerCertificateUntrusted) << untrusted->error->message;
  EXPECT_FALSE(untrusted->response);
}

TEST(ContentServer, EachStartMakesItsOwnAuthority) {
  // Declared before the servers, so the folders are still there when the servers are destroyed.
  zvtest::TempDir a, b;
  ServerOptions first, second;
  first.certDir = a.path();
  second.certDir = b.path();
  ContentServer one(first), two(second);
  ASSERT_TRUE(one.start() && two.start());
  EXPECT_NE(one.port(), two.port());
  // Trusting one server's authority does not trust the other's certificate.
  UrlConnection::setCaFile(one.caFile().string());
  auto trusted = fetch(one.httpsBaseUrl() + "/iphone/tabs.php?app_code=demo");
  auto stranger = fetch(two.httpsBaseUrl() + "/iphone/tabs.php?app_code=demo");
  // Reset before the checks, because a failing ASSERT leaves the test at once and would pass the
  // setting on to later tests. This test has no TearDown to do it.
  UrlConnection::setCaFile("");
  EXPECT_TRUE(trusted->finished);
  ASSERT_TRUE(stranger->error);
  EXPECT_EQ(stranger->error->code, platform::kUrlErrorServerCertificateUntrusted);
}

TEST(ContentServer, BusyPortIsReportedNotServed) {
  ContentServer first;
  ASSERT_TRUE(first.start());
  ServerOptions clash;
  clash.port = first.port();
  ContentServer second(clash);
  EXPECT_FALSE(second.start());
  // The message has to name the port, so that whoever reads it can tell which one was taken.
  EXPECT_NE(second.startError().find(std::to_string(first.port())), std::string::npos) << second.startError();
  first.stop();
  // The repeated call checks that stopping a stopped server does no harm.
  first.stop();
  EXPECT_FALSE(first.isRunning());
}

TEST(ContentServer, FailedStartLeavesNoPortBound) {
  ContentServer probe;
  ASSERT_TRUE(probe.start());
  // Binding to port 0 and stopping again is how the test learns a port number that is free to use.
  const int freePort = probe.port();
  probe.stop();

  ContentServer busy;
  ASSERT_TRUE(busy.start());
  zvtest::TempDir certs;
  ServerOptions clash;
  clash.port = freePort;
  // The HTTP port is free and the HTTPS port is taken by busy, so start() fails on the second
  // listener and has to give back the first.
  clash.httpsPort = busy.port();
  clash.certDir = certs.path();
  // Still alive when later starts below, so the port must be released by the failed start() itself
  // and not by the destructor.
  ContentServer failing(clash);
  EXPECT_FALSE(failing.start());

  ServerOptions reuse;
  reuse.port = freePort;
  ContentServer later(reuse);
  EXPECT_TRUE(later.start()) << "the HTTP port of the failed start is free again: " << later.startError();
}

}  // namespace
}  // namespace zvserver
