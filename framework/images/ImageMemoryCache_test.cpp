#include "framework/images/ImageMemoryCache.h"

#include <gtest/gtest.h>

#include "framework/testing/PaintedImage.h"

namespace {

using zv::ImageMemoryCache;

const platform::Image::Pixel kGrey{128, 128, 128, 255};

TEST(ImageMemoryCache, TheLeastRecentlyShownPictureGoesFirstOnceThePixelsPassTheCap) {
  ImageMemoryCache::setCapacity(3 * 10 * 10 * 4);  // three 10x10 pictures
  for (const char* url : {"a", "b", "c"}) ImageMemoryCache::setImage(url, zvtest::solidImage(10, 10, kGrey));
  EXPECT_TRUE(ImageMemoryCache::imageForURL("a"));  // a is now the most recent
  ImageMemoryCache::setImage("d", zvtest::solidImage(10, 10, kGrey));
  EXPECT_FALSE(ImageMemoryCache::imageForURL("b"));
  for (const char* url : {"a", "c", "d"}) EXPECT_TRUE(ImageMemoryCache::imageForURL(url)) << url;
  EXPECT_EQ(ImageMemoryCache::cost(), 3u * 400u);

  // Replacing a picture counts it once; one larger than the whole cache is not kept.
  ImageMemoryCache::setImage("a", zvtest::solidImage(10, 10, kGrey));
  EXPECT_EQ(ImageMemoryCache::cost(), 3u * 400u);
  ImageMemoryCache::setImage("huge", zvtest::solidImage(40, 40, kGrey));
  EXPECT_FALSE(ImageMemoryCache::imageForURL("huge"));
  EXPECT_TRUE(ImageMemoryCache::imageForURL("d"));
  ImageMemoryCache::setCapacity(24u * 1024 * 1024);
}

}  // namespace
