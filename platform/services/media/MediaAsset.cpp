/*
 * Finds out whether a piece of media plays and how long it lasts. loadValuesAsynchronously tries a
 * declaration for the exact URL, then a local file, then an http(s) fetch through Probe, which
 * keeps just the start of the body. Each route reports through finish, which settles the status
 * and posts the waiting completions to the main loop. The byte parsers depend on nothing but their
 * arguments, so the file and network routes share them. Declarations and the default duration are
 * process-wide behind one mutex; an asset's own fields have no lock.
 */
#include "platform/services/media/MediaAsset.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/media/WavFile.h"

namespace platform {
namespace {

constexpr std::size_t kProbeBytes = 256 * 1024;

struct Declarations {
  std::mutex mutex;
  std::map<std::string, MediaInfo> byUrl;
  double defaultDuration = 30;
};
Declarations& declarations() {
  static Declarations d;
  return d;
}

// Reads n bytes as a big-endian number: 00 00 01 00 gives 256. It checks no bounds itself, so
// callers test the range first, and n may be at most 8.
std::uint64_t be(const Data& b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Walks ISO base media boxes in [from, to) for one of the given type.
std::optional<std::pair<std::size_t, std::size_t>> findBox(const Data& b, std::size_t from, std::size_t to,
                                                           const char* type) {
  std::size_t at = from;
  while (at + 8 <= to) {
    std::uint64_t size = be(b, at, 4);
    std::size_t header = 8;
    // A size of 1 means the real size is in the eight bytes after the type; 0 means the box runs
    // to the end of the range.
    if (size == 1) {
      if (at + 16 > to) return std::nullopt;
      size = be(b, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = to - at;
    }
    // Sizes count the header too. A smaller one could keep the walk on the same spot forever.
    if (size < header) return std::nullopt;
    if (b.compare(at + 4, 4, type) == 0) {
      // Compared with what is left rather than added to the position, since a 64-bit size could
      // overflow the sum. The wanted box is clipped because a probe may hold just its start;
      // another box reaching past the end finishes the search. The result spans the body: a
      // 24-byte box at 0 gives 8 and 24.
      std::size_t end = size > to - at ? to : at + static_cast<std::size_t>(size);
      return std::make_pair(at + header, end);
    }
    if (size > to - at) return std::nullopt;
    at += static_cast<std::size_t>(size);
  }
  return std::nullopt;
}

std::optional<double> mp4Duration(const Data& b) {
  auto moov = findBox(b, 0, b.size(), "moov");
  if (!moov) return std::nullopt;
  auto mvhd = findBox(b, moov->first, moov->second, "mvhd");
  if (!mvhd) return std::nullopt;
  std::size_t p = mvhd->first;
  if (p + 4 > mvhd->second) return std::nullopt;
  int version = static_cast<unsigned char>(b[p]);
  std::uint64_t timescale, duration;
  // The version byte and three flag bytes come first, then two dates. Version 1 gives dates and
  // duration 8 bytes each, so the timescale sits at 4 + 16 = 20; otherwise they take 4 each and it
  // sits at 12.
  if (version == 1) {
    if (p + 4 + 16 + 4 + 8 > mvhd->second) return std::nullopt;
    timescale = be(b, p + 20, 4);
    duration = be(b, p + 24, 8);
  } else {
    if (p + 4 + 8 + 4 + 4 > mvhd->second) return std::nullopt;
    timescale = be(b, p + 12, 4);
    duration = be(b, p + 16, 4);
  }
  if (timescale == 0) return std::nullopt;
  // Units divided by units per second: 3600 at a timescale of 600 is 6 seconds.
  return static_cast<double>(duration) / static_cast<double>(timescale);
}

std::optional<std::string> localPath(const std::string& url) {
  if (!url.empty() && url[0] == '/') return url;
  if (url.rfind("file://", 0) == 0) return percentDecode(url.substr(7));
  return std::nullopt;
}

}  // namespace

// The asset owns the probe, so the probe refers back weakly; a strong pointer would keep both
// alive for good.
struct MediaAsset::Probe : UrlConnectionDelegate {
  std::weak_ptr<MediaAsset> asset;
  Data bytes;
  long long total = -1;
  int status = 0;
  // 0 means the bytes are taken as they are, with no title blocks to remove.
  std::size_t icyInterval = 0;

  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    status = r.statusCode;
    total = r.expectedContentLength;
    auto interval = r.header("icy-metaint");
    char* end = nullptr;
    unsigned long n = interval.empty() ? 0 : std::strtoul(interval.c_str(), &end, 10);
    // The whole header must be a number: "16000" counts, "16000x" does not. An interval longer
    // than the probe's limit is ignored.
    if (end && *end == '\0' && n > 0 && n <= kProbeBytes) icyInterval = n;
  }
  void didReceiveData(UrlConnection& c, const Data& d) override {
    bytes += d;
    if (bytes.size() >= kProbeBytes) {
      c.cancel();
      done(std::nullopt);
    }
  }
  void didFinishLoading(UrlConnection&) override { done(std::nullopt); }
  void didFailWithError(UrlConnection&, const Error& e) override { done(e); }

  void done(std::optional<Error> failure) {
    auto a = asset.lock();
    if (!a) return;
    if (failure) return a->finish(std::nullopt, failure);
    if (!isSuccessStatus(status)) {
      return a->finish(std::nullopt, Error{kMediaErrorDomain, kMediaErrorNetwork,
                                           "the server answered " + std::to_string(status) + " for " + a->url()});
    }
    if (icyInterval == 0) {
      a->decodable_ = MediaAsset::isDecodableFormat(bytes);
      return a->finish(MediaAsset::durationOfBytes(bytes, total), std::nullopt);
    }
    std::string block;
    Data audio = MediaAsset::withoutIcyMetadata(bytes, icyInterval, &block);
    if (!block.empty()) a->timedMetadata_.push_back(MediaAsset::icyMetadataItem(block));
    // The whole stream's audio: less the title block and one length byte per interval.
    long long audioTotal = total;
    if (total >= 0) {
      // The block was cut at its first NUL, so its padded size is worked out again: 20 characters
      // took 32 bytes.
      auto titled = static_cast<long long>(block.empty() ? 0 : (block.size() + 15) / 16 * 16);
      auto m = static_cast<long long>(icyInterval);
      long long framed = std::max(0LL, total - titled);
      // A first estimate, then two corrections that take off one length byte per whole interval.
      // With framed 12 and m 4: 12 * 4 / 5 = 9, then 12 - 9 / 4 = 10, and 10 again: ten audio
      // bytes and two length bytes.
      audioTotal = framed * m / (m + 1);
      for (int i = 0; i < 2; ++i) audioTotal = framed - audioTotal / m;
    }
    a->finish(MediaAsset::durationOfBytes(audio, audioTotal), std::nullopt);
  }
};

std::shared_ptr<MediaAsset> MediaAsset::create(std::string url) {
  return std::shared_ptr<MediaAsset>(new MediaAsset(std::move(url)));
}

MediaAsset::~MediaAsset() {
  if (connection_) connection_->cancel();
}

void MediaAsset::declare(const std::string& url, MediaInfo info) {
  std::lock_guard lock(declarations().mutex);
  declarations().byUrl[url] = std::move(info);
}

void MediaAsset::setDefaultDuration(double seconds) {
  std::lock_guard lock(declarations().mutex);
  declarations().defaultDuration = seconds;
}

void MediaAsset::resetDeclarations() {
  std::lock_guard lock(declarations().mutex);
  declarations().byUrl.clear();
  declarations().defaultDuration = 30;
}

Data MediaAsset::withoutIcyMetadata(const Data& bytes, std::size_t interval, std::string* firstBlock) {
  Data audio;
  audio.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    // The interval must be above 0, or no byte would count as audio. The last run may be shorter
    // than an interval.
    std::size_t take = std::min(interval, bytes.size() - at);
    audio.append(bytes, at, take);
    at += take;
    if (at >= bytes.size()) break;
    // One byte gives the block's length in units of 16: 2 means 32 bytes, 0 means no block here.
    std::size_t length = static_cast<unsigned char>(bytes[at]) * 16u;
    ++at;
    std::size_t available = std::min(length, bytes.size() - at);
    if (firstBlock && firstBlock->empty() && available > 0) {
      std::string block = bytes.substr(at, available);
      // Drops the NUL padding. A block of nothing but padding leaves firstBlock empty, so a later
      // one can still fill it.
      block.erase(std::find(block.begin(), block.end(), '\0'), block.end());
      *firstBlock = block;
    }
    at += available;
  }
  return audio;
}

MetadataItem MediaAsset::icyMetadataItem(const std::string& block) {
  // Fields are Name='value'; with the value running to the next "';".
  auto field = [&](const std::string& name) -> std::optional<std::string> {
    std::string opening = name + "='";
    auto start = block.find(opening);
    if (start == std::string::npos) return std::nullopt;
    start += opening.size();
    auto end = block.find("';", start);
    // Only a quote followed by a semicolon ends a value, so "Don't Stop" survives whole. A block
    // cut short falls back to its last quote; if that is the opening one, end lies before start
    // and the field counts as absent.
    if (end == std::string::npos) end = block.rfind('\'');
    if (end == std::string::npos || end < start) return std::nullopt;
    return block.substr(start, end - start);
  };
  std::map<std::string, std::string> value;
  if (auto title = field("StreamTitle")) value["title"] = *title;
  if (auto url = field("StreamUrl")) value["url"] = *url;
  return MetadataItem{kMetadataID3GeneralEncapsulatedObject, std::move(value)};
}

std::optional<double> MediaAsset::durationOfBytes(const Data& bytes, long long totalLength) {
  if (auto wav = WavFile::inspect(bytes, false)) {
    std::uint64_t data = wav->dataBytes;
    // A stream of unknown length, or a header claiming more than the whole file holds.
    if (totalLength >= 0 && (data == 0xFFFFFFFFu || wav->dataOffset + data > static_cast<std::uint64_t>(totalLength))) {
      // A file of 1044 bytes with its data at 44 gives 1000, whatever the header claims. The min
      // makes an offset past the end give 0 instead of wrapping round.
      data = static_cast<std::uint64_t>(totalLength) - std::min<std::uint64_t>(wav->dataOffset, totalLength);
    } else if (totalLength < 0 && data == 0xFFFFFFFFu) {
      data = bytes.size() - wav->dataOffset;
    }
    wav->dataBytes = data;
    return wav->duration();
  }
  return mp4Duration(bytes);
}

bool MediaAsset::isDecodableFormat(const Data& bytes) {
  if (WavFile::inspect(bytes, false)) return true;
  // An MP4 file starts with one of its top-level boxes; a file whose index
  // comes last has none of its length in the first bytes, but still its type.
  if (bytes.size() < 8) return false;
  for (const char* box : {"ftyp", "moov", "mdat", "free", "skip", "wide"})
    if (bytes.compare(4, 4, box) == 0) return true;
  return false;
}

void MediaAsset::loadValuesAsynchronously(std::function<void()> completion) {
  if (completion) completions_.push_back(std::move(completion));
  // A load in progress just gains another listener; a settled one goes through finish again with
  // its stored results, so late callers are answered without a second fetch.
  if (status_ == Status::Loading) return;
  if (status_ == Status::Loaded || status_ == Status::Failed) {
    finish(duration_, error_, playable_);
    return;
  }
  status_ = Status::Loading;

  std::optional<MediaInfo> declared;
  {
    // Copied under the lock, since another declare or a reset may change the entry once it is
    // released.
    std::lock_guard lock(declarations().mutex);
    auto it = declarations().byUrl.find(url_);
    if (it != declarations().byUrl.end()) declared = it->second;
  }
  if (declared) return finish(declared->duration, declared->error, declared->playable);

  // The file is read at once, yet completions still arrive later, because finish posts them.
  if (auto path = localPath(url_)) {
    auto bytes = files::read(*path);
    if (!bytes) return finish(std::nullopt, Error{kMediaErrorDomain, kMediaErrorFileNotFound, "no file at " + *path});
    decodable_ = isDecodableFormat(*bytes);
    return finish(durationOfBytes(*bytes, static_cast<long long>(bytes->size())), std::nullopt);
  }
  auto parsed = Url::parse(url_);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
    return finish(std::nullopt, Error{kMediaErrorDomain, kMediaErrorUnsupportedFormat, "cannot play \"" + url_ + "\""});
  }
  probe_ = std::make_shared<Probe>();
  // Needs a shared_ptr owner already in place, which create guarantees.
  probe_->asset = weak_from_this();
  UrlRequest request;
  request.url = url_;
  request.timeout = Duration(30);
  // The probe stops itself after its first bytes, so a long recording's
  // declared length is no reason to refuse it.
  request.maxBodyBytes = 0;
  // Shoutcast servers put the stream's title in the bytes only when asked.
  request.setHeader("Icy-MetaData", "1");
  connection_ = UrlConnection::start(request, probe_);
}

void MediaAsset::cancelLoading() {
  if (connection_) connection_->cancel();
  connection_.reset();
  probe_.reset();
  // Back to Unknown so that a later load starts afresh. Queued completions are dropped without
  // being called; settled results stay.
  if (status_ == Status::Loading) status_ = Status::Unknown;
  completions_.clear();
}

void MediaAsset::finish(std::optional<double> duration, std::optional<Error> error, bool playable) {
  // Released later: this may run inside the connection's own callback.
  if (connection_) RunLoop::main().post([c = std::move(connection_)] {});
  // An error outranks the playable argument and leaves the duration untouched.
  if (error) {
    status_ = Status::Failed;
    error_ = std::move(error);
    playable_ = false;
  } else {
    status_ = Status::Loaded;
    playable_ = playable;
    if (duration) {
      duration_ = *duration;
    } else {
      std::lock_guard lock(declarations().mutex);
      duration_ = declarations().defaultDuration;
    }
  }
  // The list is emptied before anything is posted, so each completion is posted once, and one that
  // asks to load again joins a new list.
  auto pending = std::move(completions_);
  completions_.clear();
  for (auto& fn : pending) RunLoop::main().post(std::move(fn));
}

}  // namespace platform
