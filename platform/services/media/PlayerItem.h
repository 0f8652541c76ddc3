// One piece of media prepared for an AudioPlayer: it loads its asset and
// becomes ready to play or failed, posting kPlayerItemStatusDidChange
// (sender: the item) each time its status changes.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/services/media/MediaAsset.h"

namespace platform {

inline const char* const kPlayerItemStatusDidChangeNotification = "PlayerItemStatusDidChange";
// Posted by the player when playback reaches the item's end (sender: the item).
inline const char* const kPlayerItemDidPlayToEndTimeNotification = "PlayerItemDidPlayToEndTime";
inline const char* const kPlayerErrorDomain = "Player";
// Posted when the item learns its stream's metadata (sender: the item), after
// its status has changed to ready.
inline const char* const kPlayerItemTimedMetadataDidChangeNotification = "PlayerItemTimedMetadataDidChange";

class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
 public:
  enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

  // Starts loading the asset at once.
  static std::shared_ptr<PlayerItem> create(std::shared_ptr<MediaAsset> asset);
  static std::shared_ptr<PlayerItem> create(const std::string& url) { return create(MediaAsset::create(url)); }

  const std::shared_ptr<MediaAsset>& asset() const { return asset_; }
  Status status() const { return status_; }
  const std::optional<Error>& error() const { return error_; }
  // Seconds; nullopt until ready.
  std::optional<double> duration() const;
  double currentTime() const { return position_; }
  const std::vector<MetadataItem>& timedMetadata() const { return asset_->timedMetadata(); }

 private:
  friend class AudioPlayer;
  explicit PlayerItem(std::shared_ptr<MediaAsset> asset) : asset_(std::move(asset)) {}
  void assetLoaded();

  std::shared_ptr<MediaAsset> asset_;
  Status status_ = Status::Unknown;
  std::optional<Error> error_;
  double position_ = 0;  // kept by the player
};

}  // namespace platform
