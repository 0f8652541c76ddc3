// The payment records' store read back after damage (fuzz/StoreDamage.h):
// a sound store of records in every open state, some paid, is damaged as
// the input says and read as a launch reads it. No crash, no hang, work
// bounded by the file, a store that lost records says so (the launch tells
// the buyer that money may have been taken), and no record reads as paid
// that was not written paid, nor more paid records than were written.
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "fuzz/StoreDamage.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/payment/PaymentRecords.h"

namespace {

using platform::PaymentRecords;
using platform::PaymentState;

std::string sound;
std::map<std::string, PaymentState> written;

std::filesystem::path storePath() { return platform::AppFolders::documents() / PaymentRecords::kFileName; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  // Enough records, their subjects long, for several pages of them.
  const PaymentState states[] = {PaymentState::Sent, PaymentState::NotKnown, PaymentState::Held, PaymentState::Paid};
  for (int i = 0; i < 48; ++i) {
    auto record = PaymentRecords::open(platform::kLibraryWay, "shop@harbour.example", std::to_string(10 + i) + ".00",
                                       "USD", "cart:" + std::string(120, static_cast<char>('a' + i % 26)),
                                       {{"item-" + std::to_string(i), 1 + i % 3}});
    if (record.id.empty()) zvfuzz::fail("the sound store could not be written");
    PaymentRecords::setRef(record.id, "pay_key", "AP-" + std::to_string(i));
    PaymentRecords::setState(record.id, states[i % 4]);
    written[record.id] = states[i % 4];
  }
  auto bytes = platform::files::read(storePath());
  if (!bytes) zvfuzz::fail("the sound store could not be read");
  sound = std::string(bytes->begin(), bytes->end());
  if (sound.size() < 3 * zvfuzz::kStorePage) zvfuzz::fail("the sound store is smaller than three pages");
  (void)PaymentRecords::takeLostRecordsNotice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = zvfuzz::damaged(sound, zvfuzz::text(data, size));
  // The store alone, as the damage left it: nothing set aside by the last input.
  platform::files::removeContents(platform::AppFolders::documents());
  ZV_FUZZ_CHECK(platform::files::writeAtomically(storePath(), platform::Data(bytes), false), storePath().string());

  const bool told = PaymentRecords::takeLostRecordsNotice();
  const auto records = PaymentRecords::all();
  // Never more than were written: a page written astray is no second record.
  ZV_FUZZ_CHECK(records.size() <= written.size(), std::to_string(records.size()) + " records read");
  ZV_FUZZ_CHECK(told || records.size() == written.size(),
                "records lost untold: " + std::to_string(records.size()) + " of " + std::to_string(written.size()));
  std::size_t paid = 0, paidWritten = 0;
  for (const auto& [id, state] : written) paidWritten += state == PaymentState::Paid;
  for (const auto& record : records) {
    if (record.state != PaymentState::Paid) continue;
    ++paid;
    auto it = written.find(record.id);
    ZV_FUZZ_CHECK(it == written.end() || it->second == PaymentState::Paid, "read as paid: " + record.id);
  }
  ZV_FUZZ_CHECK(paid <= paidWritten, std::to_string(paid) + " paid records read");
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
