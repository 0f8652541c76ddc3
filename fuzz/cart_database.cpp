// The cart's database read back after damage (fuzz/StoreDamage.h): a sound
// cart of two tabs' goods, with a paid payment's units taken out, is
// damaged as the input says, then read as the shop's screens read it and
// added to. No crash, no hang, work bounded by the file (no more rows than
// it can hold), a sub-total that is a number, the badge counts what the cart
// reads, and an add the store says it made is in the cart the next read
// finds, never swallowed by the damage.
#include <cmath>
#include <cstdint>
#include <string>

#include "features/shop/CartStore.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/StoreDamage.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"

namespace {

std::string soundCart;

zv::Product good(const std::string& id) {
  zv::Product p;
  p.Id = id;
  p.Name = "Harbour jumper " + id + std::string(100, 'x');
  p.Price = "12.50";
  p.Image = "http://example.com/" + id + ".png";
  p.Rating = "4";
  p.catId = "3";
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  for (int i = 0; i < 60; ++i)
    if (!zv::CartStore::insertProductDetail(good("item-" + std::to_string(i)), 1 + i % 4, 7 + i % 2))
      zvfuzz::fail("the sound cart could not be written");
  if (!zv::CartStore::removePaidUnits({{"2026-12-18T05:00:00Z-1", 7, {{"item-0", 1}}}}))
    zvfuzz::fail("the paid units could not be taken out");
  auto bytes = platform::files::read(zv::CartStore::databasePath());
  if (!bytes || bytes->size() < 3 * zvfuzz::kStorePage) zvfuzz::fail("the sound cart is smaller than three pages");
  soundCart = *bytes;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = zvfuzz::damaged(soundCart, zvfuzz::text(data, size));
  platform::files::removeContents(platform::AppFolders::documents());
  ZV_FUZZ_CHECK(platform::files::writeAtomically(zv::CartStore::databasePath(), bytes, false), "write");

  const auto read = zv::CartStore::getProducts();
  if (read) {
    // Each row holds a name of more than a hundred bytes: no more rows than
    // the file can hold. (A page written astray can show a page of rows
    // twice: the cart keeps no check of its own on its file.)
    ZV_FUZZ_CHECK(read->products.size() <= bytes.size() / 100,
                  std::to_string(read->products.size()) + " rows read from " + std::to_string(bytes.size()) + " bytes");
    ZV_FUZZ_CHECK(std::isfinite(read->subTotal), "a sub-total that is no number");
  }
  ZV_FUZZ_CHECK(zv::CartStore::getBadgeValue() == (read ? static_cast<int>(read->products.size()) : 0), "badge");

  if (zv::CartStore::insertProductDetail(good("added-after"), 1, 7)) {
    const auto again = zv::CartStore::getProducts(7);
    bool found = false;
    if (again)
      for (const auto& p : again->products) found = found || p.Id == "added-after";
    ZV_FUZZ_CHECK(!again || found, "an add the store said it made is not in the cart");
  }
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
