// HttpResponseParser and ContentDecoder on any bytes from a server: the
// same reply read at once and in pieces (cut where the input's first byte
// says) comes out the same, a reply framed by its length hands over exactly
// that many body bytes, nothing past the reply's end is taken, and a
// decoder stops when its taker has had enough.
#include <cstdint>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/HttpResponseParser.h"

namespace {

struct Read {
  bool done = false, failed = false;
  int status = 0;
  long long length = -1;
  bool keepAlive = false;
  std::size_t taken = 0;
  std::string body;
};

// The client's way: feed until a piece is all taken or the reply is over,
// then (close) the connection closes.
Read read(std::string_view input, std::size_t step, bool head, bool close) {
  platform::HttpResponseParser parser(head);
  Read r;
  auto body = [&](std::string_view b) { r.body.append(b); };
  std::size_t at = 0;
  while (at < input.size() && !parser.done() && !parser.failed()) {
    std::string_view piece = input.substr(at, step);
    std::size_t used = 0;
    while (used < piece.size() && !parser.done() && !parser.failed()) {
      std::size_t n = parser.feed(piece.substr(used), body);
      ZV_FUZZ_CHECK(n <= piece.size() - used, "took more than it was given");
      if (n == 0) break;
      used += n;
    }
    at += used;
    if (used < piece.size()) break;
  }
  if (close && !parser.done() && !parser.failed()) parser.closed();
  r.done = parser.done();
  r.failed = parser.failed();
  r.status = parser.status();
  r.length = parser.contentLength();
  r.keepAlive = parser.keepAlive();
  r.taken = at;
  // A length is given only for a body framed by it (or none at all).
  if (r.done && !head && r.length >= 0 && r.status != 204 && r.status != 304)
    ZV_FUZZ_CHECK(r.body.size() == static_cast<std::size_t>(r.length), "a body that is not its length");
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t step = 1 + data[0] % 13;
  const bool head = data[0] & 0x40;
  const bool close = data[0] & 0x80;
  const auto input = zvfuzz::text(data + 1, size - 1);

  Read whole = read(input, input.size() + 1, head, close);
  Read pieces = read(input, step, head, close);
  ZV_FUZZ_CHECK(whole.done == pieces.done && whole.failed == pieces.failed, "pieces changed the verdict");
  if (whole.done) {
    ZV_FUZZ_CHECK(whole.status == pieces.status && whole.body == pieces.body && whole.taken == pieces.taken &&
                      whole.keepAlive == pieces.keepAlive && whole.length == pieces.length,
                  "pieces changed the reply");
    ZV_FUZZ_CHECK(whole.status >= 200, "an interim reply taken as the reply");
  }

  for (const char* encoding : {"gzip", "deflate"}) {
    platform::ContentDecoder decoder;
    if (!decoder.start(encoding)) continue;
    std::size_t taken = 0;
    decoder.decode(input, [&](std::string_view piece) {
      ZV_FUZZ_CHECK(taken < (1u << 20), "handed over bytes after the taker stopped");
      taken += piece.size();
      return taken < (1u << 20);
    });
    decoder.finish();
  }
  return 0;
}
