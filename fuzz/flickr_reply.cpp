// The photo service's JSON replies, read as the album list and the photo
// list read them: no crash, no hang, and every list read is one of records.
#include <cstdint>
#include <string>

#include "features/media/FlickrJSONForLibraryDownloader.h"
#include "features/media/FlickrViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zvfuzz::text(data, size));
  for (const char* setname : {"photo_set", "gallery_set", "picasa_gallery"}) {
    auto list = zv::FlickrJSONForLibraryDownloader::galleryListFromReply(setname, text);
    ZV_FUZZ_CHECK(list && platform::find(*list, "images") && platform::find(*list, "images")->is_array(), text);
    for (const auto& image : *platform::find(*list, "images")) ZV_FUZZ_CHECK(image.is_object(), text);
  }
  // The album lists: photosets and galleries.
  if (auto reply = platform::parseJson(text); reply && reply->is_object()) {
    for (const auto& [outer, inner] : {std::pair{"photosets", "photoset"}, std::pair{"galleries", "gallery"}}) {
      const platform::Value* group = platform::find(*reply, outer);
      const platform::Value* items = group && group->is_object() ? platform::find(*group, inner) : nullptr;
      if (!items || !items->is_array()) continue;
      for (const auto& item : *items)
        if (item.is_object())
          ZV_FUZZ_CHECK((std::string(outer) == "photosets" ? zv::FlickrViewController::albumFromPhotoset(item, "key")
                                                            : zv::FlickrViewController::albumFromGallery(item, "key"))
                            .is_object(),
                        text);
    }
  }
  zvfuzz::forgetLog();
  return 0;
}
