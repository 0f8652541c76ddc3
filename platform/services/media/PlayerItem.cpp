/*
 * Ties an item's status to the loading of its asset: creation starts the load, and its completion
 * settles the status once as ready or failed and tells observers through the default notification
 * center.
 */
#include "platform/services/media/PlayerItem.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/media/MediaError.h"

namespace platform {

std::shared_ptr<PlayerItem> PlayerItem::create(std::shared_ptr<MediaAsset> asset) {
  auto item = std::shared_ptr<PlayerItem>(new PlayerItem(std::move(asset)));
  // The callback holds the item weakly, so a pending load does not keep it alive; a completion
  // that comes after the last owner has gone does nothing.
  std::weak_ptr<PlayerItem> weak = item;
  item->asset_->loadValuesAsynchronously([weak] {
    if (auto i = weak.lock()) i->assetLoaded();
  });
  return item;
}

std::optional<double> PlayerItem::duration() const {
  if (status_ != Status::ReadyToPlay) return std::nullopt;
  return asset_->duration();
}

void PlayerItem::assetLoaded() {
  if (asset_->isPlayable()) {
    status_ = Status::ReadyToPlay;
  } else {
    status_ = Status::Failed;
    error_ = asset_->error() ? *asset_->error()
                             : Error{kPlayerErrorDomain, kMediaErrorNotPlayable, "the item cannot be played"};
  }
  // Posted only after status and error are both set, since an observer may read them from the
  // sender.
  NotificationCenter::defaultCenter().post(kPlayerItemStatusDidChangeNotification, this);
  if (status_ == Status::ReadyToPlay && !timedMetadata().empty()) {
    NotificationCenter::defaultCenter().post(kPlayerItemTimedMetadataDidChangeNotification, this);
  }
}

}  // namespace platform
