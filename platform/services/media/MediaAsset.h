// A piece of media named by a file path or URL, and what the players need
// to know of it: whether it plays and how long it lasts. WAVE and MP4 files
// tell their own duration (local files are read, http(s) ones fetched in
// part); for anything else the duration a test or the runner declared, or a
// default, stands.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/services/media/MediaError.h"

namespace platform {

class UrlConnection;

// A stream's in-band metadata, keyed as the platform keys ID3 frames. A
// Shoutcast stream's title block ("StreamTitle='..';StreamUrl='..';") comes
// as one general-encapsulated-object item whose value holds "title" and "url".
inline const char* const kMetadataID3GeneralEncapsulatedObject = "id3/GEOB";

struct MetadataItem {
  std::string key;
  std::map<std::string, std::string> value;  // the item's dictionary
};

struct MediaInfo {
  double duration = 0;  // seconds
  bool playable = true;
  std::optional<Error> error;  // set: loading fails with it

  static MediaInfo lasting(double seconds) { return MediaInfo{seconds, true, std::nullopt}; }
  static MediaInfo unplayable() { return MediaInfo{0, false, std::nullopt}; }
  static MediaInfo failing(Error error) { return MediaInfo{0, false, std::move(error)}; }
};

class MediaAsset : public std::enable_shared_from_this<MediaAsset> {
 public:
  enum class Status { Unknown, Loading, Loaded, Failed };

  static std::shared_ptr<MediaAsset> create(std::string url);
  ~MediaAsset();

  const std::string& url() const { return url_; }
  // Finds the facts out once; every completion runs on the main loop.
  void loadValuesAsynchronously(std::function<void()> completion);
  void cancelLoading();
  Status status() const { return status_; }
  bool isPlayable() const { return status_ == Status::Loaded && playable_; }
  double duration() const { return duration_; }
  const std::optional<Error>& error() const { return error_; }
  // The bytes were in a format the players decode (WAVE, MP4 boxes), or the
  // asset was declared; false for anything else that came, which a video
  // player cannot show.
  bool isDecodable() const { return decodable_; }
  static bool isDecodableFormat(const Data& bytes);
  // What the stream said of itself in its first bytes; empty for files.
  const std::vector<MetadataItem>& timedMetadata() const { return timedMetadata_; }

  static void declare(const std::string& url, MediaInfo info);
  static void setDefaultDuration(double seconds);
  static void resetDeclarations();
  // Seconds of a WAVE or MP4 file from its bytes (or their start, with the
  // stream's full length when known); nullopt for other formats.
  static std::optional<double> durationOfBytes(const Data& bytes, long long totalLength = -1);
  // Splits a Shoutcast stream's bytes (a metadata block after every
  // `interval` audio bytes) into its audio and the first non-empty block.
  static Data withoutIcyMetadata(const Data& bytes, std::size_t interval, std::string* firstBlock);
  // The title block's fields as a metadata item ("title", "url").
  static MetadataItem icyMetadataItem(const std::string& block);

  struct Probe;

 private:
  explicit MediaAsset(std::string url) : url_(std::move(url)) {}
  void finish(std::optional<double> duration, std::optional<Error> error, bool playable = true);

  std::string url_;
  Status status_ = Status::Unknown;
  bool playable_ = false;
  bool decodable_ = true;
  double duration_ = 0;
  std::optional<Error> error_;
  std::vector<MetadataItem> timedMetadata_;
  std::vector<std::function<void()>> completions_;
  std::shared_ptr<Probe> probe_;
  std::shared_ptr<UrlConnection> connection_;
};

}  // namespace platform
