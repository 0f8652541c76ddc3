/*
 * Runs HttpResponseParser and ContentDecoder over literal replies and zlib-made bodies, cut into
 * pieces of several sizes, and checks that the cut does not change the outcome. parse stands in
 * for the connection: it feeds one parser until that is done, has failed or takes no more, and
 * returns what it saw as an Outcome for the tests to compare. The decoder tests get their input
 * from compress and call start first, then decode for the pieces, then finish, since only finish
 * can tell that a stream was cut short.
 */
#include "platform/foundation/HttpResponseParser.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace platform {
namespace {

// Copied out of the parser, which lives only as long as parse runs. The -1 in length matches what
// contentLength() gives when no length frames the body.
struct Outcome {
  bool done = false;
  bool failed = false;
  int status = 0;
  std::string body;
  bool keepAlive = false;
  long long length = -1;
  std::size_t taken = 0;  // bytes of the input the reply took
};

// Feeds a reply in pieces of step bytes (0: all at once), as a connection
// hands them over: again after the headers, as the client does; closed at
// the end when close says so.
Outcome parse(const std::string& input, std::size_t step, bool close = false, bool head = false) {
  HttpResponseParser parser(head);
  Outcome out;
  std::size_t at = 0;
  while (at < input.size() && !parser.done() && !parser.failed()) {
    // The last piece may be shorter: 10 bytes in steps of 7 go as 7 and then 3.
    std::size_t size = step ? std::min(step, input.size() - at) : input.size() - at;
    std::string_view piece(input.data() + at, size);
    std::size_t used = 0;
    // One feed may take less than it is given, since it stops after the final headers. A whole
    // reply in one piece therefore needs a second call for its body.
    while (used < piece.size() && !parser.done() && !parser.failed()) {
      std::size_t n = parser.feed(piece.substr(used), [&](std::string_view b) { out.body.append(b); });
      // A parser that takes nothing from a piece would keep this loop turning for ever.
      if (n == 0) break;
      used += n;
    }
    // Counts only what the parser took, so at ends up as the place where the reply stopped.
    at += used;
    // Bytes left over mean the parser is finished or stuck. Without this break a stuck one would
    // be offered the same bytes again and again.
    if (used < piece.size()) break;
  }
  // Only a reply still open hears of the close: one that runs to the close becomes done here, and
  // one cut short becomes failed.
  if (close && !parser.done() && !parser.failed()) parser.closed();
  out.done = parser.done();
  out.failed = parser.failed();
  out.status = parser.status();
  out.keepAlive = parser.keepAlive();
  out.length = parser.contentLength();
  out.taken = at;
  return out;
}

TEST(HttpResponseParser, ReadsEveryFramingTheSameWhateverThePieces) {
  // The two flags after input are parse's close and head. In the chunked row, 5 frames "hello"
  // (its x=y extension is ignored), 6 frames " world" with its leading space, and 0 ends the data,
  // after which a trailer and a blank line still belong to the reply. The HEAD and 304 rows expect
  // a length although no body follows, because the header is still reported.
  struct Case {
    const char* name;
    std::string input;
    bool close, head;
    bool done;
    int status;
    std::string body;
    bool keepAlive;
    long long length;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, false, true, 200, "hello", true, 5},
      {"chunked with extensions and trailers",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nX-Sum: 1\r\n\r\n",
       false, false, true, 200, "hello world", true, -1},
      {"upper-case hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", false,
       false, true, 200, "0123456789", true, -1},
      {"to the close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, false, true, 200, "all of it", false, -1},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, false, true, 200, "ok", true, 2},
      {"interim replies skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Hints\r\nLink: x\r\n\r\n"
                                  "HTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nk",
       false, false, true, 201, "k", true, 1},
      {"HEAD has no body", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n", false, true, true, 200, "", true, 99},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", false, false, true, 204, "", true, -1},
      {"304 has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 40\r\n\r\n", false, false, true, 304, "",
       true, 40},
      {"close asked", "HTTP/1.1 200 OK\r\nConnection: Keep-Alive, close\r\nContent-Length: 0\r\n\r\n", false, false,
       true, 200, "", false, 0},
      {"1.0 keeps only when asked", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx", false, false, true, 200, "x",
       false, 1},
      {"1.0 keep-alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\nx", false, false,
       true, 200, "x", true, 1},
      {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", false, false,
       true, 200, "ok", true, 2},
      {"chunked beats a length, and the connection goes",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false,
       false, true, 200, "ok", false, -1},
      {"folded header", "HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\nContent-Length: 0\r\n\r\n", false, false, true, 200,
       "", true, 0},
  };
  for (const auto& c : cases) {
    // Pieces of one byte part every carriage return from its line feed, and 7 cuts lines and
    // chunks at uneven places, so half-read lines must survive between feeds.
    for (std::size_t step : {0, 1, 7}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
      Outcome o = parse(c.input, step, c.close, c.head);
      EXPECT_TRUE(o.done);
      EXPECT_FALSE(o.failed);
      EXPECT_EQ(o.status, c.status);
      EXPECT_EQ(o.body, c.body);
      EXPECT_EQ(o.keepAlive, c.keepAlive);
      EXPECT_EQ(o.length, c.length);
      // Each input is exactly one final reply with any interim ones before it, so the last trailer
      // and blank line must be taken too.
      EXPECT_EQ(o.taken, c.input.size());
    }
  }
  // The table compares only the framing, so the folded value is read here: "one" and the
  // continuation " two" join with a single space, and the name is found in lower case.
  HttpResponseParser folded;
  std::string input = "HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\nContent-Length: 0\r\n\r\n";
  folded.feed(input, [](std::string_view) {});
  EXPECT_EQ(folded.header("x-a"), "one two");
}

// Nothing past the reply's end is taken: on a kept connection it would be
// the start of the next one, or a sign the connection cannot be used again.
TEST(HttpResponseParser, StopsAtTheEndOfTheReply) {
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  // At once, the extra bytes share a piece with the body and feed itself must leave them; byte by
  // byte, the parser is done before they are offered.
  for (std::size_t step : {0, 1}) {
    Outcome o = parse(reply + "HTTP/1.1 200 OK\r\n", step);
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.body, "ok");
    EXPECT_EQ(o.taken, reply.size());
  }
}

TEST(HttpResponseParser, RefusesWhatIsNotAWellFormedReply) {
  // The value alone fills the line limit, and the eight characters of "X-Long: " take the line
  // past it.
  std::string longLine = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(HttpResponseParser::kMaxLineBytes, 'a') + "\r\n\r\n";
  // Each line is about a thousand bytes, well inside the line limit, and no blank line ends the
  // headers, so only the limit on their total can refuse this.
  std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
  while (manyHeaders.size() <= HttpResponseParser::kMaxHeaderBytes) manyHeaders += "X-Many: " + std::string(1000, 'b') + "\r\n";
  // Each interim reply is short and complete. The refusal depends on the header count running on
  // from one reply to the next instead of starting afresh.
  std::string endlessInterim;
  while (endlessInterim.size() <= HttpResponseParser::kMaxHeaderBytes) endlessInterim += "HTTP/1.1 100 Continue\r\n\r\n";
  struct Case {
    const char* name;
    std::string input;
    // Set only for replies that are cut short, which nothing but the close can show to be wrong.
    // The other rows must fail from their bytes alone.
    bool close;
  } cases[] = {
      {"not HTTP", "SSH-2.0-OpenSSH\r\n", false},
      {"HTTP/2 status", "HTTP/2 200\r\n\r\n", false},
      {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", false},
      {"letters in status", "HTTP/1.1 2x0 OK\r\n\r\n", false},
      {"status joined to reason", "HTTP/1.1 2000K\r\n\r\n", false},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false},
      {"signed length", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", false},
      {"length past any body", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false},
      {"lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", false},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false},
      {"chunk size negative", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n", false},
      {"chunk size overflowing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n", false},
      {"chunk size line endless",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(5000, 'e') + "\r\n", false},
      {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
       false},
      {"a coding other than chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx", false},
      {"chunked not last", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\nxx", false},
      {"header without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", false},
      {"header without a colon", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", false},
      {"space in a name", "HTTP/1.1 200 OK\r\nContent Length: 1\r\n\r\n", false},
      {"switching protocols unasked", "HTTP/1.1 101 Switching Protocols\r\n\r\n", false},
      {"header line too long", longLine, false},
      {"headers too long", manyHeaders, false},
      {"interim replies for ever", endlessInterim, false},
      {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true},
      {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true},
      {"closed inside the headers", "HTTP/1.1 200 OK\r\nContent-", true},
      {"closed before a byte", "", true},
  };
  for (const auto& c : cases) {
    for (std::size_t step : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (step ? ", byte by byte" : ", at once"));
      Outcome o = parse(c.input, step, c.close);
      EXPECT_TRUE(o.failed);
      EXPECT_FALSE(o.done);
      // Several rows fail only in the body, after headers that would have allowed reuse; the
      // connection must not be kept for them either.
      EXPECT_FALSE(o.keepAlive);
    }
  }
  // Asks the parser directly, because Outcome carries neither sawAnyByte nor the error text. A
  // close before the first byte is a failure with a message, and sawAnyByte tells it from a reply
  // cut short.
  HttpResponseParser empty;
  EXPECT_FALSE(empty.closed());
  EXPECT_FALSE(empty.sawAnyByte());
  EXPECT_FALSE(empty.error().empty());
}

// Compresses text in one call. By zlib's convention windowBits also picks the wrapper: 15 gives
// zlib's own, 15 + 16 gives gzip's, and -15 gives raw deflate with none.
std::string compress(const std::string& text, int windowBits) {
  // Zeroed, so the allocator fields are null and zlib uses its own.
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // deflateBound needs the initialised stream, as the wrapper counts towards the bound. With room
  // for the worst case, the single deflate call below can finish the stream.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  // zlib's next_in is not const by default, but deflate only reads through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(ContentDecoder, UndoesGzipAndBothKindsOfDeflateInAnyPieces) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "row " + std::to_string(i) + " of a reply\n";
  // The "Deflate" row checks two things at once: the name is matched whatever its case, and a body
  // without zlib's wrapper is recognised.
  struct Case {
    const char* encoding;
    std::string body;
  } cases[] = {
      {"gzip", compress(text, 15 + 16)}, {"x-gzip", compress(text, 15 + 16)},
      {"deflate", compress(text, 15)},   {"Deflate", compress(text, -15)},  // zlib's wrapper, and raw
      {"identity", text},                {"", text},
  };
  for (const auto& c : cases) {
    // With one byte at a time, zlib's two-byte header is split over two decode calls, so the
    // decoder has to hold the first until it can tell which kind of deflate it has.
    for (std::size_t step : {std::size_t(1), std::size_t(1000), c.body.size()}) {
      SCOPED_TRACE(std::string(c.encoding) + " in pieces of " + std::to_string(step));
      ContentDecoder decoder;
      ASSERT_TRUE(decoder.start(c.encoding));
      std::string out;
      // substr shortens the last piece to what is left, so step need not divide the size.
      for (std::size_t at = 0; at < c.body.size(); at += step)
        ASSERT_TRUE(decoder.decode(std::string_view(c.body).substr(at, step), [&](std::string_view piece) {
          out.append(piece);
          return true;
        })) << decoder.error();
      EXPECT_TRUE(decoder.finish()) << decoder.error();
      EXPECT_EQ(out, text);
    }
  }
}

TEST(ContentDecoder, RefusesDamagedCutAndUnknownBodies) {
  std::string gz = compress(std::string(10000, 'z'), 15 + 16);
  auto keep = [](std::string_view) { return true; };

  ContentDecoder unknown;
  EXPECT_FALSE(unknown.start("br"));

  ContentDecoder damaged;
  ASSERT_TRUE(damaged.start("gzip"));
  std::string broken = gz;
  // The gzip header that deflate writes here is ten bytes long, so bytes 12 and 13 fall in the
  // compressed data and not in the header.
  broken[12] ^= 0x55;
  broken[13] ^= 0x55;
  // The damage may show while decoding or only at the end, so either call may be the one that
  // refuses.
  EXPECT_FALSE(damaged.decode(broken, keep) && damaged.finish());

  ContentDecoder cut;
  ASSERT_TRUE(cut.start("gzip"));
  // Half a stream is not wrong in itself, as more could follow; the cut shows only in finish.
  EXPECT_TRUE(cut.decode(std::string_view(gz).substr(0, gz.size() / 2), keep));
  EXPECT_FALSE(cut.finish());

  ContentDecoder empty;  // an empty body says nothing
  ASSERT_TRUE(empty.start("gzip"));
  EXPECT_TRUE(empty.finish());
}

// A small compressed body that inflates to gigabytes is handed over in
// pieces and stops when the taker says so.
TEST(ContentDecoder, StopsWhenTheTakerHasHadEnough) {
  // 16 MiB of zeros, which compress to a small fraction of that.
  std::string bomb = compress(std::string(16 << 20, '\0'), 15 + 16);
  ContentDecoder decoder;
  ASSERT_TRUE(decoder.start("gzip"));
  std::size_t taken = 0, largest = 0;
  bool ok = decoder.decode(bomb, [&](std::string_view piece) {
    taken += piece.size();
    largest = std::max(largest, piece.size());
    // Asks for more until 1 MiB has been taken.
    return taken < (1 << 20);
  });
  EXPECT_FALSE(ok);
  // The piece that crosses 1 MiB is still counted, so taken may pass the cap by up to one piece. 2
  // MiB allows for that and is still far below the full 16.
  EXPECT_LT(taken, std::size_t(2 << 20));
  EXPECT_LE(largest, std::size_t(64 * 1024));
}

}  // namespace
}  // namespace platform
