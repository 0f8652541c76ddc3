// A reply body into the detail base, as a finished load hands it over:
// whatever the bytes, the load ends with the first element shown or an
// error record, and a screen showing every field (an inline base64 image
// decoded as the features do) survives it.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/screens/AMDetailViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/FeedLoad.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

// Named, not anonymous: the class-name constants it declares would be unused ones there.
namespace zvfuzz {

// Shows each field of the item as a row, as the features' detail screens do.
class FieldsScreen : public zv::AMDetailViewController {
 public:
  ZV_CLASS_NAME(FieldsScreen, AMDetailViewController)
  void populateFromDetail() override {
    table = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
    for (const auto& [key, value] : detailData.items()) {
      std::string text = platform::stringValue(value);
      cells.push_back(makeDataCell(*table, key, text, platform::has(detailData, "id")));
      if (zv::ContentRequest::holdsInlineImage(text))
        if (auto bytes = zv::MyBase64Decoder::dataWithBase64EncodedString(text)) image = platform::Image::fromData(*bytes);
    }
    ++shown;
  }
  std::shared_ptr<platform::TableView> table;
  std::vector<std::shared_ptr<platform::TableViewCell>> cells;
  std::shared_ptr<platform::Image> image;
  int shown = 0;
};

}  // namespace zvfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    auto screen = std::make_shared<zvfuzz::FieldsScreen>();
    screen->cacheExpiry = 60;
    screen->view();
    const platform::Data body(zvfuzz::text(data, size));
    screen->feedArrived(zv::FeedLoad::resultOfReply(200, body));

    ZV_FUZZ_CHECK(!screen->activeDownload, "the load did not end");
    const auto reply = zv::ContentRequest::parseReply(body);
    // A reply that is not JSON is a failed load: the screen keeps what it showed.
    ZV_FUZZ_CHECK(screen->shown == (reply ? 1 : 0), "the item was shown for a failed load, or not for a reply");
    const bool usable = reply && reply->is_array() && !reply->empty() && (*reply)[0].is_object() && !(*reply)[0].empty();
    ZV_FUZZ_CHECK(screen->detailData == (usable ? (*reply)[0] : zv::AMDetailViewController::errorDict("No data in feed")),
                  screen->detailData.dump(-1, ' ', false, platform::Value::error_handler_t::replace));
  }
  platform::RunLoop::main().runUntilIdle();
  platform::RunLoop::main().reset(platform::RunLoop::main().clockPtr());
  zvfuzz::forgetLog();
  return 0;
}
