// The launch's settlement of shop payments an earlier run left open, held
// to the main thread's budget of a frame: every other record paid, its
// goods still in the cart, the rest never sent for the buyer's approval, so
// that no service is asked and all of it is settled at once. Each turn of
// the main loop from the settlement's start to its alert is timed on its
// own, in main-thread CPU (what the machine's load moves least), and the longest is held to 16 ms whatever the number of
// records. Waits for the disk off the main thread are no turns. One cart database opened and read per paid record held the
// first screen 0.84-1.12 s in one turn for 1,000 records, 2.9-3.5 s for 3,000.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/Median.h"
#include "features/shop/CartStore.h"
#include "features/shop/ShopLaunchSettlement.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/ui/AlertView.h"

namespace {

double threadCpuMs() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
}

double wallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// count records of tab 7: the odd ones paid, one unit of a good whose cart
// row holds two (a unit added since stays); the even ones never approved.
void leaveOpen(int count) {
  platform::PaymentRecords::Batch batch;
  for (int i = 0; i < count; ++i) {
    const std::string good = std::to_string(1000 + i);
    auto record = platform::PaymentRecords::open(platform::kLibraryWay, "seller", "1.00", "USD",
                                                 "shop:7:" + good + "x1;100", {{good, 1}});
    if (i % 2 == 1) platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
  }
  for (int i = 1; i < count; i += 2) {
    zv::Product product;
    product.Id = std::to_string(1000 + i);
    product.Name = "Rope";
    product.Price = "1.00";
    if (!zv::CartStore::insertProductDetail(product, 2, 7)) zvbench::BenchEnvironment::fail("the cart was not filled");
  }
}

struct Turns {
  double longestCpuMs = 0, totalCpuMs = 0;
  int turns = 0;
};

// The settlement from its start (a turn of its own, as the launch's task)
// to its end, turn by turn: the run loop asks its predicate before each
// task it runs, so the CPU between two asks is one task's, or a wait's
// (none).
Turns settle() {
  Turns t;
  double last = threadCpuMs();
  auto mark = [&t, &last] {
    const double now = threadCpuMs(), took = now - last;
    last = now;
    t.longestCpuMs = std::max(t.longestCpuMs, took);
    t.totalCpuMs += took;
    ++t.turns;
  };
  zv::ShopLaunchSettlement::start();
  mark();
  const bool ended = platform::RunLoop::main().runUntil(
      [&] {
        mark();
        return !zv::ShopLaunchSettlement::running() && !platform::AlertView::visibleAlerts().empty();
      },
      platform::Duration(120.0));
  if (!ended) zvbench::BenchEnvironment::fail("the settlement did not end");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  zvbench::BenchEnvironment::setUp();
  constexpr double kBudgetMs = 16;
  bool held = true;
  double longest3000 = 0;
  for (int count : {300, 1000, 3000}) {
    std::vector<double> longestCpu, totalCpu, wall;
    for (int round = 0; round < rounds; ++round) {
      zvbench::BenchEnvironment::freshRound();
      leaveOpen(count);
      const double started = wallMs();
      const Turns t = settle();
      wall.push_back(wallMs() - started);
      const auto left = platform::PaymentRecords::all().size();
      const auto cart = zv::CartStore::getProducts(7);
      if (left != 0 || !cart || cart->products.size() != static_cast<std::size_t>(count / 2))
        zvbench::BenchEnvironment::fail("the records were not all settled, or the cart lost what was added since");
      for (const auto& row : cart->products)
        if (row.quantity != "1") zvbench::BenchEnvironment::fail("a paid unit was not taken out of the cart once");
      platform::AlertView::discardAll();
      longestCpu.push_back(t.longestCpuMs);
      totalCpu.push_back(t.totalCpuMs);
    }
    const double most = *std::max_element(longestCpu.begin(), longestCpu.end());
    std::printf("%5d payments left open: longest turn %7.2f ms of main-thread CPU, all of them %8.2f ms; start to alert "
                "%8.2f ms of wall time; medians of %d rounds, longest turn of any round %.2f ms\n",
                count, zvbench::median(longestCpu), zvbench::median(totalCpu), zvbench::median(wall), rounds, most);
    held = held && zvbench::median(longestCpu) <= kBudgetMs;
    if (count == 3000) longest3000 = zvbench::median(longestCpu);
  }
  std::printf("  aim: no turn of the main loop over %.0f ms of main-thread CPU while the launch settles 300, 1,000 or "
              "3,000 payments; figure %.2f ms at 3,000: %s\n",
              kBudgetMs, longest3000, held ? "holds" : "misses");
  std::fflush(stdout);
  return 0;
}
