/*
 * Reads an HTTP/1 reply piece by piece as it arrives, and undoes gzip or deflate on its body. The
 * parser is a state machine: feed takes lines for the status, headers, chunk sizes and trailers,
 * and passes body bytes straight to a callback. The end of the headers decides how the body is
 * delimited, and closed() tells whether the end of the connection was a proper end. The decoder is
 * separate: start picks the encoding, decode takes body pieces in order, and finish reports a
 * stream that was cut short.
 */
#include "platform/foundation/HttpResponseParser.h"

#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

// takeLine also picks its error text by comparing with this value, so it must differ from
// kMaxLineBytes.
constexpr std::size_t kMaxChunkLineBytes = 1024;
// Past any body this client would take (lengths are checked before the
// running count), and far from overflowing.
constexpr std::uint64_t kMaxLength = 1ull << 62;

bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isTokenChar(unsigned char c) {
  // The range test comes first for a reason: strchr would find a zero byte as the end of its
  // string, and a negative char must not get here, hence the unsigned parameter.
  return c > 0x20 && c < 0x7f && !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}

// Whether a comma-separated header value lists word.
bool lists(std::string_view value, std::string_view word) {
  while (!value.empty()) {
    auto comma = value.find(',');
    if (sameWord(trim(value.substr(0, comma)), word)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Decimal digits only, no sign, below kMaxLength.
bool decimal(std::string_view s, std::uint64_t& out) {
  // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the loop cannot
  // overflow before the limit is checked.
  if (s.empty() || s.size() > 19) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v >= kMaxLength) return false;
  out = v;
  return true;
}

}  // namespace

// The first header of that name wins, in any letter case; an absent header and an empty one both
// give "".
std::string HttpResponseParser::header(std::string_view name) const {
  for (const auto& [n, v] : headers_)
    if (sameWord(n, name)) return v;
  return "";
}

// Returns false so that a caller can record the reason and leave in one statement. A failed parser
// also gives up its connection.
bool HttpResponseParser::fail(std::string why) {
  state_ = State::Failed;
  error_ = std::move(why);
  keepAlive_ = false;
  return false;
}

// Gathers one line over as many feeds as it takes: "HTTP/1.1 2" waits in line_ until "00 OK" and
// the newline come. False means either that more data is needed or that the parser failed; state_
// tells which.
bool HttpResponseParser::takeLine(std::string_view data, std::size_t& at, std::string& line, std::size_t limit) {
  auto end = data.find('\n', at);
  std::size_t piece = (end == std::string_view::npos ? data.size() : end) - at;
  // Checked before anything is appended, so a line that never ends cannot grow the buffer past the
  // limit.
  if (line_.size() + piece > limit) {
    fail(limit == kMaxChunkLineBytes ? "a chunk size line longer than " + std::to_string(limit) + " bytes"
                                     : "a header line longer than " + std::to_string(limit) + " bytes");
    return false;
  }
  // The <= depends on the order in which State lists its members. The count goes on over interim
  // replies and trailers, since statusLine does not reset it, so a long run of small interim
  // replies still meets the limit.
  if (state_ <= State::Headers || state_ == State::Trailers) {
    headerBytes_ += piece + (end == std::string_view::npos ? 0 : 1);
    if (headerBytes_ > kMaxHeaderBytes) {
      fail("headers longer than " + std::to_string(kMaxHeaderBytes) + " bytes");
      return false;
    }
  }
  line_.append(data.substr(at, piece));
  if (end == std::string_view::npos) {
    at = data.size();
    return false;
  }
  at = end + 1;
  line = std::move(line_);
  // A moved-from string has no promised content; the clear makes the next line start empty.
  line_.clear();
  // Lines ending in a bare newline are accepted as well as those with a carriage return.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool HttpResponseParser::statusLine(const std::string& line) {
  // HTTP/1.x SP 3DIGIT [SP reason]
  std::string_view s = line;
  // Twelve characters are the shortest whole line, "HTTP/1.1 200"; testing the size first makes
  // the fixed positions below valid to read.
  if (s.size() < 12 || !s.starts_with("HTTP/1.") || (s[7] != '0' && s[7] != '1') || s[8] != ' ')
    return fail("not an HTTP/1 status line");
  minorVersion_ = s[7] - '0';
  for (int i = 9; i < 12; ++i)
    if (s[i] < '0' || s[i] > '9') return fail("a status code that is not three digits");
  if (s.size() > 12 && s[12] != ' ') return fail("a status code that is not three digits");
  status_ = (s[9] - '0') * 100 + (s[10] - '0') * 10 + (s[11] - '0');
  if (status_ < 100) return fail("status " + std::to_string(status_));
  // Drops the headers of an interim reply, so that only those of the final one remain.
  headers_.clear();
  state_ = State::Headers;
  return true;
}

// The line must not be empty, as its first character is read at once; feed sends empty lines to
// headersEnded instead.
bool HttpResponseParser::headerLine(const std::string& line) {
  if (line.front() == ' ' || line.front() == '\t') {
    // An old-style continuation of the header before it.
    if (headers_.empty()) return fail("a continuation line before any header");
    auto more = trim(line);
    if (!more.empty()) {
      auto& value = headers_.back().second;
      if (!value.empty()) value += ' ';
      value.append(more);
    }
    return true;
  }
  auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return fail("a header line without a name");
  // Names are not trimmed, so "Host : x" is refused for the space before its colon.
  std::string_view name(line.data(), colon);
  for (unsigned char c : name)
    if (!isTokenChar(c)) return fail("a header name with a character names cannot have");
  std::string_view value = trim(std::string_view(line).substr(colon + 1));
  for (unsigned char c : value)
    if (c == 0) return fail("a header value with a NUL byte");
  headers_.emplace_back(std::string(name), std::string(value));
  return true;
}

// Settles how the body ends, and the order counts: interim replies, then replies without a body,
// then chunks, then a length, and last the close of the connection.
bool HttpResponseParser::headersEnded() {
  if (status_ < 200) {
    // An interim reply (100 Continue, 103 Early Hints): the real one follows.
    if (status_ == 101) return fail("the server switched protocols, which no request asks for");
    state_ = State::Status;
    return true;
  }
  std::string connection;
  std::string transfer;
  bool haveLength = false;
  std::uint64_t length = 0;
  for (const auto& [n, v] : headers_) {
    if (sameWord(n, "Connection")) {
      // Repeated headers are joined by commas and then read as a single list.
      connection += v + ",";
    } else if (sameWord(n, "Transfer-Encoding")) {
      transfer += v + ",";
    } else if (sameWord(n, "Content-Length")) {
      // "5, 5" and repeated headers are one length; different ones are none.
      std::string_view list = v;
      while (true) {
        auto comma = list.find(',');
        std::uint64_t one = 0;
        if (!decimal(trim(list.substr(0, comma)), one)) return fail("a Content-Length that is not a length");
        if (haveLength && one != length) return fail("Content-Lengths that differ");
        haveLength = true;
        length = one;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    }
  }
  // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless told to keep
  // it.
  keepAlive_ = minorVersion_ == 1 ? !lists(connection, "close") : lists(connection, "keep-alive");
  if (noBody_ || status_ == 204 || status_ == 304) {
    state_ = State::Done;
    // The length is kept for the caller to see, though no body is read for it.
    if (haveLength) contentLength_ = static_cast<long long>(length);
    return true;
  }
  if (!transfer.empty()) {
    // The codings in order; chunked, when there, must be the last. Any
    // other transfer coding is one this client does not undo.
    std::string_view codings = transfer;
    while (!codings.empty() && (codings.back() == ',' || codings.back() == ' ')) codings.remove_suffix(1);
    // "identity, chunked" passes; "gzip, chunked" fails on what stands before the last comma, and
    // "chunked, gzip" on its last coding.
    auto last = codings.rfind(',');
    std::string_view final = trim(last == std::string_view::npos ? codings : codings.substr(last + 1));
    std::string_view before = last == std::string_view::npos ? std::string_view() : codings.substr(0, last);
    if (!sameWord(final, "chunked")) return fail("a transfer coding other than chunked");
    for (std::string_view rest = before; !rest.empty();) {
      auto comma = rest.find(',');
      auto one = trim(rest.substr(0, comma));
      if (!one.empty() && !sameWord(one, "identity")) return fail("a transfer coding other than chunked");
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    // A length beside chunked is a sign of a reply smuggled past a proxy:
    // the body is read by its chunks, and the connection is not used again.
    if (haveLength) keepAlive_ = false;
    state_ = State::ChunkSize;
    return true;
  }
  if (haveLength) {
    contentLength_ = static_cast<long long>(length);
    left_ = length;
    // A zero length ends the reply here; in the Length state it would wait for bytes that need not
    // come.
    state_ = length ? State::Length : State::Done;
    return true;
  }
  // Without chunks or a length only the close marks the end, so the connection cannot serve
  // another reply.
  keepAlive_ = false;
  state_ = State::ToClose;
  return true;
}

bool HttpResponseParser::chunkSizeLine(const std::string& line) {
  std::string_view s = line;
  auto semicolon = s.find(';');
  // Anything after a semicolon is an extension and is ignored: "1a;x=y" is a chunk of 26 bytes.
  std::string_view digits = trim(s.substr(0, semicolon));
  // Fifteen hex digits are 60 bits, so the size cannot overflow.
  if (digits.empty() || digits.size() > 15) return fail("a chunk size that is not a size");
  std::uint64_t size = 0;
  for (char c : digits) {
    int d = std::isdigit(static_cast<unsigned char>(c))                        ? c - '0'
            : (c >= 'a' && c <= 'f')                                            ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')                                            ? c - 'A' + 10
                                                                                : -1;
    if (d < 0) return fail("a chunk size that is not a size");
    size = size * 16 + static_cast<unsigned>(d);
  }
  left_ = size;
  state_ = size ? State::ChunkData : State::Trailers;
  return true;
}

// Returns how many bytes were taken, those of an unfinished line included. It stops early after
// the final headers and at the end of the reply, so the caller must offer the rest again to get
// the body; what remains after Done is not part of this reply.
std::size_t HttpResponseParser::feed(std::string_view data, const std::function<void(std::string_view)>& body) {
  std::size_t at = 0;
  if (!data.empty() && state_ != State::Done && state_ != State::Failed) sawAnyByte_ = true;
  std::string line;
  while (at < data.size()) {
    switch (state_) {
      case State::Status:
        if (!takeLine(data, at, line, kMaxLineBytes)) return at;
        // Blank lines before a status line are tolerated, as servers send
        // one after a body now and then.
        if (!line.empty() && !statusLine(line)) return at;
        break;
      case State::Headers:
        if (!takeLine(data, at, line, kMaxLineBytes)) return at;
        if (line.empty()) {
          if (!headersEnded()) return at;
          // After an interim reply the state is Status again, and the loop reads on in the same
          // data.
          if (state_ != State::Status) return at;  // the final reply's headers: the caller looks first
        } else if (!headerLine(line)) {
          return at;
        }
        break;
      case State::Length:
      case State::ChunkData: {
        // The smaller value is taken in 64 bits before the cast, so a huge length is not cut where
        // size_t is narrower.
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, data.size() - at));
        body(data.substr(at, n));
        at += n;
        left_ -= n;
        // For "5", "hello", "0" and a blank line: the size sets left_ to 5, the data brings it to
        // 0, ChunkEnd takes the line end after "hello", and size 0 leads to Trailers, where the
        // blank line gives Done.
        if (left_ == 0) state_ = state_ == State::Length ? State::Done : State::ChunkEnd;
        break;
      }
      case State::ChunkEnd:
        if (!takeLine(data, at, line, kMaxChunkLineBytes)) return at;
        if (!line.empty()) {
          fail("a chunk longer than its size");
          return at;
        }
        state_ = State::ChunkSize;
        break;
      case State::ChunkSize:
        if (!takeLine(data, at, line, kMaxChunkLineBytes)) return at;
        if (!chunkSizeLine(line)) return at;
        break;
      case State::Trailers:
        if (!takeLine(data, at, line, kMaxLineBytes)) return at;
        // Trailer lines are read and dropped, yet they count towards the header limit.
        if (line.empty()) state_ = State::Done;
        break;
      case State::ToClose:
        body(data.substr(at));
        at = data.size();
        break;
      case State::Done:
      case State::Failed:
        return at;
    }
    if (state_ == State::Done) return at;
  }
  return at;
}

// The close is a proper end only for a body without a stated length, or after Done. In other
// states the reply was cut, and an earlier failure keeps its own message.
bool HttpResponseParser::closed() {
  if (state_ == State::ToClose) {
    state_ = State::Done;
    return true;
  }
  if (state_ == State::Done) return true;
  if (state_ != State::Failed) fail(sawAnyByte_ ? "the connection closed before the reply ended" : "an empty reply");
  return false;
}

struct ContentDecoder::Stream {
  z_stream z{};
  // Set only after inflateInit2 succeeds, so inflateEnd is not called on a stream that was never
  // set up.
  bool open = false;
  ~Stream() {
    if (open) inflateEnd(&z);
  }
};

ContentDecoder::ContentDecoder() = default;
// Defined here because destroying the owned Stream needs its full type.
ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::start(std::string_view encoding) {
  encoding = trim(encoding);
  if (encoding.empty() || sameWord(encoding, "identity")) {
    kind_ = Kind::Identity;
    return true;
  }
  if (sameWord(encoding, "gzip") || sameWord(encoding, "x-gzip")) {
    kind_ = Kind::Gzip;
  } else if (sameWord(encoding, "deflate")) {
    kind_ = Kind::Deflate;
  } else {
    error_ = "an encoding this client does not read: " + std::string(encoding);
    return false;
  }
  stream_ = std::make_unique<Stream>();
  if (kind_ == Kind::Gzip) {
    // 15 is zlib's largest window, and adding 16 makes it expect a gzip wrapper. Deflate is opened
    // later, in decode, once its first bytes show which form it has.
    if (inflateInit2(&stream_->z, 15 + 16) != Z_OK) {
      error_ = "zlib could not start";
      return false;
    }
    stream_->open = true;
  }
  return true;
}

// False means damaged data, a failed start, or that out asked to stop; in that last case error_ is
// not set here.
bool ContentDecoder::decode(std::string_view in, const std::function<bool(std::string_view)>& out) {
  if (kind_ == Kind::Identity) return in.empty() || out(in);
  if (!in.empty()) sawInput_ = true;
  if (ended_) return true;  // bytes after the compressed stream are ignored
  if (!stream_->open) {
    // deflate: zlib's two-byte wrapper (as the standard says), or the raw
    // stream that some servers send instead.
    head_.append(in);
    if (head_.size() < 2) return true;
    auto b0 = static_cast<unsigned char>(head_[0]), b1 = static_cast<unsigned char>(head_[1]);
    // zlib's header has 8 in its low four bits and is a multiple of 31 as a 16-bit number: 0x78
    // 0x9C is 30876, or 31 times 996. Anything else is taken as raw deflate.
    bool wrapped = (b0 & 0x0F) == 8 && (b0 * 256 + b1) % 31 == 0;
    if (inflateInit2(&stream_->z, wrapped ? 15 : -15) != Z_OK) {
      error_ = "zlib could not start";
      return false;
    }
    stream_->open = true;
    // The held bytes are moved out before the second call, which finds the stream open and so goes
    // straight to inflating them.
    std::string held = std::move(head_);
    head_.clear();
    return decode(held, out);
  }
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  char buffer[32 * 1024];
  while (true) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    int rc = inflate(&z, Z_NO_FLUSH);
    std::size_t made = sizeof buffer - z.avail_out;
    // Z_BUF_ERROR only means that no progress was possible, as when the input ran out just as the
    // buffer filled; more input may follow.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      error_ = std::string("the compressed body is damaged") + (z.msg ? std::string(": ") + z.msg : "");
      return false;
    }
    // Output is passed on before the end is looked at, or the last piece would be lost.
    if (made && !out(std::string_view(buffer, made))) return false;
    if (rc == Z_STREAM_END) {
      ended_ = true;
      return true;
    }
    // A full buffer may leave output waiting inside zlib, so the loop goes round again: 40 KiB
    // comes out as 32 and then 8, and the room left over ends it.
    if (z.avail_out != 0) return true;  // all the input taken that can be
  }
}

// Call it after the last piece. A deflate body of one byte fails here, since it was seen but never
// opened a stream.
bool ContentDecoder::finish() {
  // An empty body says nothing, compressed or not.
  if (kind_ == Kind::Identity || ended_ || !sawInput_) return true;
  error_ = "the compressed body ended before its stream did";
  return false;
}

}  // namespace platform
