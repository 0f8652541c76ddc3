// Pictures decoded off the main thread: the bytes of a feed's inline image
// or a file of the app's resources become an Image on a worker, and the
// result (nullptr when nothing decodes) reaches done on the main loop.
// done should hold its screen weakly: the screen may close meanwhile.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/images/AMRemoteImageOperation.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

namespace zv {

using ImageDone = std::function<void(std::shared_ptr<platform::Image>)>;

void decodeImageData(platform::Data bytes, ImageDone done);
// A picture of the app's resources by file name ("Reset.png").
void decodeBundleImage(std::string fileName, ImageDone done);
// The picture the cache keeps for an address, read and decoded on the worker
// (nullptr when the cache has none or it decodes to nothing).
void decodeCachedImage(const std::string& address, ImageDone done);
// A list row's picture from the cache, read and decoded on the worker and
// handed over as a download's result would be: fromCache set, the cell while
// it is still alive. Without an image (the cache has none that decodes) the
// row fetches it instead.
void readCachedRowPicture(const std::string& address, std::weak_ptr<platform::TableViewCell> cell,
                          std::optional<platform::IndexPath> indexPath,
                          std::function<void(AMRemoteImageResult)> done);
// Blocks until every decode queued so far has ended (tests).
void waitForImageDecoding();

}  // namespace zv
