// Reading an HTTP/1.x reply as its bytes arrive, and undoing its content
// encoding. Both read what a server sends, so every length, line and size
// they take is bounded and checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class HttpResponseParser {
 public:
  // One line of the status or the headers; all of them together (interim
  // replies and chunked trailers included). A reply past either is refused.
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;
  static constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

  // noBody: the reply to a HEAD request, which has no body whatever its
  // headers say.
  explicit HttpResponseParser(bool noBody = false) : noBody_(noBody) {}

  // Takes bytes from the front of data and returns how many it took. It
  // stops after the final reply's headers (so the caller can look at them
  // before any byte of the body), at the end of the reply, and at an error;
  // it takes nothing once done() or failed(). Body bytes, still
  // transfer-decoded but not content-decoded, go to body.
  std::size_t feed(std::string_view data, const std::function<void(std::string_view)>& body);
  // The peer closed the connection: true when that ends the reply (a body
  // that runs to the close); otherwise the reply failed.
  bool closed();

  bool headersDone() const { return state_ > State::Headers; }
  bool done() const { return state_ == State::Done; }
  bool failed() const { return state_ == State::Failed; }
  bool sawAnyByte() const { return sawAnyByte_; }
  const std::string& error() const { return error_; }

  // The final reply's (interim 1xx replies are skipped).
  int status() const { return status_; }
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  std::string header(std::string_view name) const;  // case-insensitive, "" when absent
  // Content-Length when the body is framed by it, else -1.
  long long contentLength() const { return contentLength_; }
  // The connection may carry another request once this reply is done.
  bool keepAlive() const { return keepAlive_; }

 private:
  enum class State { Status, Headers, Length, ChunkSize, ChunkData, ChunkEnd, Trailers, ToClose, Done, Failed };
  bool fail(std::string why);
  // Takes one line (without its end) into line; false when data has no
  // whole line yet (what it had is kept).
  bool takeLine(std::string_view data, std::size_t& at, std::string& line, std::size_t limit);
  bool statusLine(const std::string& line);
  bool headerLine(const std::string& line);
  bool headersEnded();
  bool chunkSizeLine(const std::string& line);

  const bool noBody_;
  State state_ = State::Status;
  std::string line_;  // a line begun in an earlier feed
  std::size_t headerBytes_ = 0;
  bool sawAnyByte_ = false;
  int status_ = 0;
  int minorVersion_ = 1;
  std::vector<std::pair<std::string, std::string>> headers_;
  long long contentLength_ = -1;
  std::uint64_t left_ = 0;  // of the body or of the current chunk
  bool keepAlive_ = false;
  std::string error_;
};

// Undoes a reply's Content-Encoding: none, identity, gzip (x-gzip) or
// deflate (with or without zlib's wrapper).
class ContentDecoder {
 public:
  ContentDecoder();
  ~ContentDecoder();
  ContentDecoder(const ContentDecoder&) = delete;
  ContentDecoder& operator=(const ContentDecoder&) = delete;

  // False for an encoding this decoder does not know.
  bool start(std::string_view encoding);
  // Decoded bytes go to out in pieces of at most a few tens of kilobytes, so
  // a small compressed reply that inflates to gigabytes is never held
  // whole; out returns false to stop (a cap reached), and so does decode.
  // False with error() set when the bytes are not what the encoding says.
  bool decode(std::string_view in, const std::function<bool(std::string_view)>& out);
  // The body ended: false when the compressed stream had not.
  bool finish();
  const std::string& error() const { return error_; }

 private:
  struct Stream;
  enum class Kind { Identity, Gzip, Deflate } kind_ = Kind::Identity;
  std::unique_ptr<Stream> stream_;
  std::string head_;  // deflate: the first bytes, until its wrapper is known
  bool ended_ = false;
  bool sawInput_ = false;
  std::string error_;
};

}  // namespace platform
