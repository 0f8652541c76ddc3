// The launch's settlement of shop payments an earlier run left open, 3,000
// records against 300: what needs no service (paid, or never sent for the
// buyer's approval) is settled in one transaction of the record store and
// told in one alert that names a few, so ten times the records cost about
// ten times the time. A rewrite and sync of the whole preferences per
// record grew with the square of the records (300 held the first screen
// for seconds, 3,000 for minutes); a sync per record held it a disk sync
// per record.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/RatioReporter.h"
#include "features/shop/ShopLaunchSettlement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/ui/AlertView.h"

namespace {

// count records of tab 7's goods: every other one paid, the rest never approved.
void leaveOpen(int count) {
  platform::PaymentRecords::Batch batch;
  for (int i = 0; i < count; ++i) {
    const std::string good = std::to_string(1000 + i);
    auto record = platform::PaymentRecords::open(platform::kLibraryWay, "seller", "1.00", "USD",
                                                 "shop:7:" + good + "x1;100", {{good, 1}});
    if (i % 2 == 1) platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
  }
}

void Settle(benchmark::State& state, int count) {
  for (auto _ : state) {
    state.PauseTiming();
    leaveOpen(count);
    state.ResumeTiming();
    zv::ShopLaunchSettlement::start();
    while (zv::ShopLaunchSettlement::running()) platform::RunLoop::main().runUntilIdle();
    state.PauseTiming();
    const bool settled = platform::PaymentRecords::all().empty() && !platform::AlertView::visibleAlerts().empty();
    platform::AlertView::discardAll();
    state.ResumeTiming();
    if (!settled) {
      state.SkipWithError("the records were not all settled and told");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zvbench::BenchEnvironment::setUp();
  zvbench::BenchEnvironment::freshRound();
  platform::setLogLevel(platform::LogLevel::Error);

  zvbench::RatioReporter reporter;
  auto configure = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Iterations(3);
  };
  configure(benchmark::RegisterBenchmark("LaunchSettlement/scenario", [](benchmark::State& s) { Settle(s, 3000); }));
  configure(benchmark::RegisterBenchmark("LaunchSettlement/baseline", [](benchmark::State& s) { Settle(s, 300); }));
  reporter.aim("LaunchSettlement", "3,000 payments left open settle within 15x the time of 300 (in proportion: 10x)",
               15);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
