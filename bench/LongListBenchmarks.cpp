// Lists at 10,000 items (Google Benchmark): the Events tab, the appointment
// history and a shop category's products. For each, a scroll of the list of
// 10,000 against the same scroll of one of 100 (a scroll should cost what
// is on screen, whatever the length), with the most views the table held;
// and opening the list of 10,000 against ten lists of 1,000 (the same
// records in all: opening should cost each record once, linearly). Then
// what each list of 10,000 holds once open against one parsed copy of its
// records.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/BenchScrolling.h"
#include "bench/HeldMemory.h"
#include "bench/RatioReporter.h"
#include "features/booking/BookingScreens.h"
#include "features/booking/ReservationApptHistoryViewController.h"
#include "features/listings/EventsViewController.h"
#include "features/listings/ListingsScreens.h"
#include "features/shop/ProductDetailViewController.h"
#include "features/shop/ProductStoreService.h"
#include "features/shop/ShopScreens.h"
#include "framework/content/AMCache.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TableView.h"

namespace {

using zvbench::BenchEnvironment;

// Ten screens scrolled from the list's middle, the screen laid out and
// drawn at each; the most views the table held at any of them.
std::size_t scrollTenScreens(platform::TableView& table, platform::View& screen) {
  return zvbench::scrollTenScreens(table, screen, [&] { return zvbench::viewsUnder(table); });
}

int rowsOf(platform::TableView& table) {
  int rows = 0;
  for (int s = 0; s < table.numberOfSections(); ++s) rows += table.numberOfRowsInSection(s);
  return rows;
}

// --- the Events tab: events.php's rows, a section a month

constexpr int kEventsTab = 52;

std::string eventsOf(int events) {
  static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  platform::Value list = platform::Value::array();
  for (int i = 0; i < events; ++i) {
    const int month = (i / 30) % 12, year = 2027 + i / 360, day = 1 + i % 28;
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%d", day, month + 1, year);
    list.push_back({{"id", std::to_string(i)},
                    {"title", "Quay concert number " + std::to_string(i)},
                    {"day", std::to_string(day)},
                    {"month", kMonths[month]},
                    {"date", date},
                    {"timefrom", "18:30"},
                    {"timeto", "21:00"},
                    {"section", std::string(kMonths[month]) + " " + std::to_string(year)}});
  }
  return list.dump();
}

// A fresh data root whose cache holds the Events tab's feed of `events`.
void storeEvents(int events) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  platform::UserDefaults::standard().setString("appCode", "bench");
  auto probe = std::make_shared<zv::EventsViewController>();
  probe->tab_id = kEventsTab;
  zv::AMCache::writeDataToCacheUsingString(probe->eventsFeedURL(), eventsOf(events));
  zv::AMCache::waitForWrites();
}

// The Events tab opened from the cache; null unless it shows every event.
std::shared_ptr<zv::EventsViewController> openEvents(int events) {
  auto screen = std::make_shared<zv::EventsViewController>();
  screen->tab_id = kEventsTab;
  screen->view()->layoutIfNeeded();
  if (!screen->masterTableView || rowsOf(*screen->masterTableView) != events) return nullptr;
  return screen;
}

constexpr const char* kEventsNotServed = "the Events tab was not served from the cache";

void EventsScroll(benchmark::State& state, int events) {
  storeEvents(events);
  auto screen = openEvents(events);
  if (!screen) return state.SkipWithError(kEventsNotServed);
  std::size_t views = 0;
  for (auto _ : state) views = scrollTenScreens(*screen->masterTableView, *screen->view());
  state.counters["views"] = double(views);
}

// `lists` lists of `events` opened from the cache one after the other.
void EventsOpen(benchmark::State& state, int events, int lists) {
  storeEvents(events);
  for (auto _ : state)
    for (int n = 0; n < lists; ++n)
      if (!openEvents(events)) return state.SkipWithError(kEventsNotServed);
}

// --- the appointment history: reserv_order's orders, one row each

std::vector<platform::Value> ordersOf(int orders) {
  std::vector<platform::Value> list;
  for (int i = 0; i < orders; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", 2020 + i / 336, 1 + (i / 28) % 12, 1 + i % 28);
    list.push_back(platform::Value{{"id", std::to_string(i)},
                                   {"service_name", "Cut and finish " + std::to_string(i)},
                                   {"date", date},
                                   {"time_from", 540 + (i % 16) * 30},
                                   {"time_to", 570 + (i % 16) * 30},
                                   {"status", "booked"}});
  }
  return list;
}

std::shared_ptr<zv::ReservationApptHistoryViewController> openHistory(std::vector<platform::Value> orders) {
  auto screen = std::make_shared<zv::ReservationApptHistoryViewController>();
  screen->view()->layoutIfNeeded();
  screen->apptList = std::move(orders);
  screen->apptHistoryTable->reloadData();
  screen->apptHistoryTable->layoutIfNeeded();
  return screen;
}

void HistoryScroll(benchmark::State& state, int orders) {
  BenchEnvironment::freshRound();
  auto screen = openHistory(ordersOf(orders));
  if (rowsOf(*screen->apptHistoryTable) != orders) {
    state.SkipWithError("the history did not take its orders");
    return;
  }
  std::size_t views = 0;
  for (auto _ : state) views = scrollTenScreens(*screen->apptHistoryTable, *screen->view());
  state.counters["views"] = double(views);
}

// The history handed `lists` lists of `orders` (made outside the timing).
void HistoryOpen(benchmark::State& state, int orders, int lists) {
  BenchEnvironment::freshRound();
  const std::vector<platform::Value> records = ordersOf(orders);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::vector<platform::Value>> copies(std::size_t(lists), records);
    state.ResumeTiming();
    for (auto& copy : copies)
      if (rowsOf(*openHistory(std::move(copy))->apptHistoryTable) != orders) {
        state.SkipWithError("the history did not take its orders");
        return;
      }
  }
}

// --- a shop category's products, as GetProduct's reply hands them

constexpr int kShopTab = 9;

platform::Data productsReply(int products) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < products; ++i) {
    // Names in no order, as a catalogue sends them; the list sorts them.
    const int n = int((i * 7919u) % unsigned(products));
    list.push_back({{"product_id", std::to_string(i)},
                    {"product_name", "Linen shirt " + std::to_string(n)},
                    {"product_prize", std::to_string(10 + i % 90) + ".50"},
                    {"product_image", ""},
                    {"product_rating", std::to_string(i % 5)},
                    {"catid", "1"},
                    {"product_Description", "Soft linen, washed, in every size from small to extra large."}});
  }
  const std::string text =
      platform::Value{{"status", {{"id", 200}, {"message", "OK"}}}, {"response", {{"Products", list}}}}.dump();
  return platform::Data(text.begin(), text.end());
}

// The category's list handed the reply; null unless it shows every product.
std::shared_ptr<zv::ProductDetailViewController> openProducts(const platform::Data& reply, int products) {
  auto screen = zv::ProductDetailViewController::productDetailViewControllerWithOwner(
      zv::Category{"1", "Shirts"}, std::make_shared<zv::ProductStoreService>(), kShopTab, nullptr, nullptr);
  screen->view()->layoutIfNeeded();
  // The reply read as the category's request reads it, handed to the list.
  auto invocation = std::make_shared<zv::GetProductInvocation>();
  invocation->catId = "1";
  invocation->tab_id = kShopTab;
  invocation->delegate = std::static_pointer_cast<zv::GetProductDelegate>(screen);
  invocation->handleHttpOK(reply);
  screen->tableView->layoutIfNeeded();
  if (rowsOf(*screen->tableView) != products) return nullptr;
  return screen;
}

constexpr const char* kProductsNotTaken = "the product list did not take the reply";

void ProductsScroll(benchmark::State& state, int products) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  auto screen = openProducts(productsReply(products), products);
  if (!screen) return state.SkipWithError(kProductsNotTaken);
  std::size_t views = 0;
  for (auto _ : state) views = scrollTenScreens(*screen->tableView, *screen->view());
  state.counters["views"] = double(views);
}

void ProductsOpen(benchmark::State& state, int products, int lists) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  const platform::Data reply = productsReply(products);
  std::size_t heldKiB = 0;
  for (auto _ : state)
    for (int n = 0; n < lists; ++n) {
      const auto before = zvbench::heapInUse();
      auto screen = openProducts(reply, products);
      if (!screen) return state.SkipWithError(kProductsNotTaken);
      heldKiB = (zvbench::heapInUse() - before) / 1024;
    }
  state.counters["heldKiB"] = double(heldKiB);
}

// --- what each list of 10,000 holds once open

constexpr int kHeldItems = 10000;

double parsedCopyOf(const std::string& text) {
  const std::size_t before = zvbench::heapInUse();
  auto records = std::make_unique<std::optional<platform::Value>>(platform::parseJson(text));
  return static_cast<double>(zvbench::heapInUse() - before);
}

// The Events tab served from its cache (what the cache keeps in memory
// counted with the screen).
void eventsMemory() {
  const double oneCopy = parsedCopyOf(eventsOf(kHeldItems));
  storeEvents(100);
  openEvents(100);  // what any Events tab sets up once in a process
  storeEvents(kHeldItems);
  const std::size_t before = zvbench::heapInUse();
  auto screen = openEvents(kHeldItems);
  const double held = static_cast<double>(zvbench::heapInUse() - before);
  if (!screen) BenchEnvironment::fail("the Events tab of 10,000 events was not served from the cache");
  zvbench::printHeldAgainstOneCopy("Events tab", "of 10,000 events opened", held, oneCopy);
}

// The appointment history handed its orders as the history's reply brings
// them, made inside the measure.
void historyMemory() {
  const double oneCopy = parsedCopyOf(platform::Value(ordersOf(kHeldItems)).dump());
  BenchEnvironment::freshRound();
  openHistory(ordersOf(100));
  const std::size_t before = zvbench::heapInUse();
  auto screen = openHistory(ordersOf(kHeldItems));
  const double held = static_cast<double>(zvbench::heapInUse() - before);
  if (rowsOf(*screen->apptHistoryTable) != kHeldItems) BenchEnvironment::fail("the history did not take its orders");
  zvbench::printHeldAgainstOneCopy("appointment history", "of 10,000 orders opened", held, oneCopy);
}

// A category's product list handed GetProduct's reply (the reply's bytes
// made before the measure, as the network hands them).
void productsMemory() {
  const platform::Data reply = productsReply(kHeldItems);
  const double oneCopy = parsedCopyOf(std::string(reply.begin(), reply.end()));
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  openProducts(productsReply(100), 100);
  const std::size_t before = zvbench::heapInUse();
  auto screen = openProducts(reply, kHeldItems);
  const double held = static_cast<double>(zvbench::heapInUse() - before);
  if (!screen) BenchEnvironment::fail("the product list did not take its reply");
  zvbench::printHeldAgainstOneCopy("product list", "of 10,000 products opened", held, oneCopy);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchEnvironment::setUp();
  zv::ListingsScreens::registerScreens();
  zv::BookingScreens::registerScreens();
  zv::ShopScreens::registerScreens();

  auto configure = [](benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  // A scroll at 10,000 against one at 100 in turn, each round starting with
  // the other side, medians of the rounds: five repetitions of one side
  // then five of the other put a burst of the machine's load on one side
  // alone (the Events tab's scroll read 1.53x in one idle run, 0.92x in the
  // next, the same code).
  auto scrolledInTurn = [](const std::string& name, void (*scroll)(benchmark::State&, int)) {
    zvbench::inTurn(
        name, 9, 20, [scroll](benchmark::State& state) { scroll(state, 10000); },
        [scroll](benchmark::State& state) { scroll(state, 100); });
  };
  scrolledInTurn("EventsTenThousandScrolled", EventsScroll);
  configure(benchmark::RegisterBenchmark("EventsTenThousandOpened/scenario", EventsOpen, 10000, 1))->Iterations(3);
  configure(benchmark::RegisterBenchmark("EventsTenThousandOpened/baseline", EventsOpen, 1000, 10))->Iterations(3);
  scrolledInTurn("HistoryTenThousandScrolled", HistoryScroll);
  configure(benchmark::RegisterBenchmark("HistoryTenThousandOpened/scenario", HistoryOpen, 10000, 1))->Iterations(3);
  configure(benchmark::RegisterBenchmark("HistoryTenThousandOpened/baseline", HistoryOpen, 1000, 10))->Iterations(3);
  scrolledInTurn("ProductsTenThousandScrolled", ProductsScroll);
  configure(benchmark::RegisterBenchmark("ProductsTenThousandOpened/scenario", ProductsOpen, 10000, 1))->Iterations(3);
  configure(benchmark::RegisterBenchmark("ProductsTenThousandOpened/baseline", ProductsOpen, 1000, 10))->Iterations(3);

  zvbench::RatioReporter reporter;
  reporter.aim("EventsTenThousandScrolled", "the Events tab of 10,000 events scrolled within 1.5x of one of 100", 1.5);
  reporter.aim("EventsTenThousandOpened", "the Events tab of 10,000 events opened within 1.5x of ten of 1,000", 1.5);
  reporter.aim("HistoryTenThousandScrolled",
               "the appointment history of 10,000 orders scrolled within 1.5x of one of 100", 1.5);
  reporter.aim("HistoryTenThousandOpened",
               "the appointment history of 10,000 orders opened within 1.5x of ten of 1,000", 1.5);
  reporter.aim("ProductsTenThousandScrolled", "a list of 10,000 products scrolled within 1.5x of one of 100", 1.5);
  reporter.aim("ProductsTenThousandOpened", "a list of 10,000 products opened within 1.5x of ten of 1,000 (linear)",
               1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  eventsMemory();
  historyMemory();
  productsMemory();
  return 0;
}
