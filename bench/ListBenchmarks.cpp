// The list screens in process (Google Benchmark): the Messages screen of
// 1,000 rows opened from the cache against reading and parsing its cached
// file, once with titles the process has measured before, once with
// titles new to it, and with titles of every kind of writing whose every
// word is new to the process, in process and in fresh processes; one row reloaded in a list of 10,000 rows against one of 100; a list
// of 10,000 rows in 10,000 and in 1,000 sections scrolled to its end against
// the same rows in one section; a 10,000-row list loaded and scrolled against
// a 100-row one, counting the cells made and the memory the screen holds.
// Each pair prints its ratio against the aim it should hold.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/BenchListScreen.h"
#include "bench/CpuClock.h"
#include "bench/Median.h"
#include "bench/NewWords.h"
#include "bench/RatioReporter.h"
#include "features/messages/MessagesViewController.h"
#include "framework/content/AMCache.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/WordMeasurer.h"

namespace {

using zvbench::BenchEnvironment;
using zvbench::BenchListScreen;

// Rows as a typical feed sends them: an id, a title, a subtitle, a picture.
std::string feedOf(int rows) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i)
    list.push_back({{"id", std::to_string(i)},
                    {"title", "Harbour tour number " + std::to_string(i)},
                    {"subtitle", "Boats leave every hour from the east pier."},
                    {"thumb", "http://127.0.0.1:1/uploads/images/tour" + std::to_string(i) + ".png"}});
  return list.dump();
}

// A fresh data root with the feed of `rows` rows stored fresh in the cache.
std::string storeFeed(int rows) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  const std::string url = zv::ContentRequest::feedURL("bench" + std::to_string(rows), zv::ContentRequest::standardArgs(9));
  zv::AMCache::writeDataToCacheUsingString(url, feedOf(rows));
  zv::AMCache::waitForWrites();
  return url;
}

// Messages as the feed sends them: a title of a line or three, a date.
std::string messagesOf(int rows) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i) {
    std::string title = "Message " + std::to_string(i) + ": the harbour opens at nine";
    if (i % 3 == 1) title += ", and the boats leave every hour from the east pier until the evening";
    if (i % 3 == 2) title += "; tickets at the kiosk by the gate, children under six ride free, dogs on a lead";
    char date[32];
    std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    list.push_back({{"id", std::to_string(i)}, {"title", title}, {"date", date}});
  }
  return list.dump();
}

// A word no title of this process has had: letters spelled from a counter
// through a shuffle, so each is new and their letter pairs vary as a
// language's do; every fifth capitalised.
std::string newWord() {
  static unsigned next = 0;
  static const char kLetters[] = "etaoinshrdlcumwfgypbvkjxqz";
  const unsigned index = ++next;
  std::uint64_t mix = index * 0x9E3779B97F4A7C15ull;
  auto draw = [&mix] {
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ull;
    return unsigned(mix >> 32);
  };
  std::string word;
  for (std::size_t length = 1 + draw() % 6; word.size() < length;) word += kLetters[draw() % 26];
  for (unsigned v = index; v; v /= 26) word += kLetters[v % 26];  // the counter spelled out: never twice
  if (index % 5 == 0) word[0] = char(word[0] - 'a' + 'A');
  return word;
}

std::vector<std::string> wordsOf(const char* text) {
  std::istringstream words(text);
  std::vector<std::string> list;
  for (std::string word; words >> word;) list.push_back(word);
  return list;
}

// Plain English, the words a list's titles repeat.
const std::vector<std::string>& vocabulary() {
  static const std::vector<std::string> plain = wordsOf(
      "the harbour opens at nine and boats leave every hour from east pier until evening tickets kiosk by "
      "gate children under six ride free dogs on a lead tonight live music in our courtyard with friends "
      "bring your family for dinner menu changes weekly fresh fish bread coffee cake Saturday Sunday Monday "
      "market stalls open early closed for repairs new opening times please note summer winter season "
      "special offer members only booking required call us today thank you everyone who came last week "
      "photos are up see gallery prize draw winners announced soon quiz night starts 8pm free entry "
      "parking behind the hall limited spaces rain or shine we will be there too lovely day out ferry "
      "island walk guided tour meets outside museum shop sale ends Friday 20% off all jackets boots");
  return plain;
}

// Titles as people write them, new to the process in each round: drawn from
// one vocabulary, so words repeat across titles while no title does. With
// newWords 1, one word of each title is new to the process; with a
// negative newWords every word is.
std::string newMessagesOf(int rows, unsigned round, int newWords = 0) {
  const std::vector<std::string>& words = vocabulary();
  std::mt19937 pick(round);
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i) {
    std::string title;
    const int count = 4 + int(pick() % 24);
    const int fresh = newWords < 0 ? count : std::min(newWords, count);
    for (int w = 0; w < count; ++w) title += (w ? " " : "") + (w < fresh ? newWord() : words[pick() % words.size()]);
    char date[32];
    std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    list.push_back({{"id", std::to_string(i)}, {"title", title}, {"date", date}});
  }
  return list.dump();
}

// 1,000 titles of a kind of writing whose every word is new to the process.
std::string newMessagesOf(int rows, zvbench::NewWords& words, zvbench::WordKind kind) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    list.push_back({{"id", std::to_string(i)}, {"title", words.title(kind)}, {"date", date}});
  }
  return list.dump();
}

// The words of the benchmarks run in process.
zvbench::NewWords& inProcessWords() {
  static zvbench::NewWords words(0);
  return words;
}

// A round no other in the process has had, so its titles are new whichever
// benchmark or repetition it serves: the screen keeps the sizes it has
// measured, and titles met again would be answered from them.
unsigned nextRound() {
  static unsigned round = 0;
  return ++round;
}

// A fresh data root whose cache holds the Messages tab's feed, fresh.
std::string storeMessagesFeed(const std::string& feed) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  platform::UserDefaults::standard().setString("appCode", "bench");
  auto probe = std::make_shared<zv::MessagesViewController>();
  probe->tab_id = 12;
  const std::string url = probe->messagesFeedURL();
  zv::AMCache::writeDataToCacheUsingString(url, feed);
  // On disk before the clock starts: the screen reads the file, as after a restart.
  zv::AMCache::waitForWrites();
  return url;
}

std::string storeMessages(int rows) { return storeMessagesFeed(messagesOf(rows)); }

std::shared_ptr<zv::MessagesViewController> openMessages() {
  auto screen = std::make_shared<zv::MessagesViewController>();
  screen->tab_id = 12;
  screen->view()->layoutIfNeeded();
  return screen;
}

// Opens the Messages screen over the stored feed of 1,000 rows; false (with
// the benchmark stopped) when it was not served from the cache.
bool openMessagesFromCache(benchmark::State& state) {
  auto screen = openMessages();
  if (screen->masterTableView && screen->masterTableView->numberOfRowsInSection(0) == 1000 &&
      !screen->masterTableView->visibleCells().empty())
    return true;
  state.SkipWithError("the Messages screen was not served from the cache");
  return false;
}

// Reads and parses a stored feed of 1,000 rows, as the baseline of the opens.
bool readAndParseMessages(benchmark::State& state, const std::string& file) {
  auto bytes = platform::files::read(file);
  auto parsed = bytes ? platform::parseJson(*bytes) : std::nullopt;
  if (!parsed || parsed->size() != 1000) {
    state.SkipWithError("the cached file did not parse");
    return false;
  }
  benchmark::DoNotOptimize(parsed);
  return true;
}

void MessagesFromCache(benchmark::State& state) {
  storeMessages(1000);
  for (auto _ : state)
    if (!openMessagesFromCache(state)) break;
}

void ReadAndParseMessagesFile(benchmark::State& state) {
  const auto file = zv::AMCache::getCacheFilePath(storeMessages(1000));
  for (auto _ : state)
    if (!readAndParseMessages(state, file)) break;
}

// The Messages screen of 1,000 titles it has not measured before: each round
// stores a feed of new titles (outside the timing) and opens the screen.
void MessagesNewTitles(benchmark::State& state, int newWords) {
  for (auto _ : state) {
    state.PauseTiming();
    storeMessagesFeed(newMessagesOf(1000, nextRound(), newWords));
    state.ResumeTiming();
    if (!openMessagesFromCache(state)) break;
  }
}

// Reading and parsing such a file, new in each round as well.
void ReadAndParseNewMessagesFile(benchmark::State& state, int newWords) {
  for (auto _ : state) {
    state.PauseTiming();
    const auto file = zv::AMCache::getCacheFilePath(storeMessagesFeed(newMessagesOf(1000, nextRound(), newWords)));
    state.ResumeTiming();
    if (!readAndParseMessages(state, file)) break;
  }
}

// The same two of titles of a kind of writing whose every word is new.
void MessagesEveryWordNewOfKind(benchmark::State& state, zvbench::WordKind kind) {
  for (auto _ : state) {
    state.PauseTiming();
    storeMessagesFeed(newMessagesOf(1000, inProcessWords(), kind));
    state.ResumeTiming();
    if (!openMessagesFromCache(state)) break;
  }
}

void ReadAndParseEveryWordNewOfKind(benchmark::State& state, zvbench::WordKind kind) {
  for (auto _ : state) {
    state.PauseTiming();
    const auto file = zv::AMCache::getCacheFilePath(storeMessagesFeed(newMessagesOf(1000, inProcessWords(), kind)));
    state.ResumeTiming();
    if (!readAndParseMessages(state, file)) break;
  }
}

// One row of the open Messages screen reloaded, as a row picture arriving does.
void ReloadOneRow(benchmark::State& state, int rows) {
  storeMessages(rows);
  auto screen = openMessages();
  auto& table = *screen->masterTableView;
  if (table.numberOfRowsInSection(0) != rows) {
    state.SkipWithError("the Messages screen was not served from the cache");
    return;
  }
  int row = 0;
  for (auto _ : state) {
    table.reloadRowsAtIndexPaths({{0, row}}, platform::TableViewRowAnimation::None);
    row = (row + 1) % 8;  // rows on screen
  }
}

// 10,000 rows in `sections` sections, scrolled a screen at a time to the end.
void ScrollSections(benchmark::State& state, int sections) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  constexpr int kRows = 10000;
  platform::Value list = platform::Value::array();
  for (int i = 0; i < kRows; ++i)
    list.push_back({{"id", std::to_string(i)},
                    {"title", "Harbour tour number " + std::to_string(i)},
                    {"section", "Section " + std::to_string(i * sections / kRows)}});
  const std::string url = zv::ContentRequest::feedURL("sections" + std::to_string(sections),
                                                      zv::ContentRequest::standardArgs(9));
  zv::AMCache::writeDataToCacheUsingString(url, list.dump());
  zv::AMCache::waitForWrites();
  auto screen = std::make_shared<BenchListScreen>(url);
  screen->useSections = true;
  screen->view()->layoutIfNeeded();
  auto& table = *screen->masterTableView;
  if (table.numberOfSections() != sections) {
    state.SkipWithError("the list did not fill its sections");
    return;
  }
  const double page = table.bounds().height();
  for (auto _ : state) {
    for (double y = 0; y < table.contentSize.height; y += page) {
      table.setContentOffset(platform::Point{0, y});
      table.layoutIfNeeded();
    }
  }
  state.counters["rows"] = kRows;
}

// Loads the list from the cache and scrolls it a screen at a time to the end.
void ScrollList(benchmark::State& state, int rows) {
  const std::string url = storeFeed(rows);
  std::size_t cellsMade = 0;
  double heldKiB = 0;
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    auto screen = std::make_shared<BenchListScreen>(url);
    screen->view()->layoutIfNeeded();
    auto& table = *screen->masterTableView;
    std::unordered_set<const platform::TableViewCell*> cells;
    auto collect = [&] {
      for (const auto& cell : table.visibleCells()) cells.insert(cell.get());
    };
    collect();
    const double page = table.bounds().height();
    for (double y = page; y < table.contentSize.height; y += page) {
      table.setContentOffset(platform::Point{0, y});
      table.layoutIfNeeded();
      collect();
    }
    if (screen->rowCount() != static_cast<std::size_t>(rows) || !table.cellForRowAtIndexPath({0, rows - 1})) {
      state.SkipWithError("the list did not reach its last row");
      break;
    }
    cellsMade = cells.size();
    heldKiB = static_cast<double>(mallinfo2().uordblks - before) / 1024;
  }
  state.counters["cells"] = static_cast<double>(cellsMade);
  state.counters["heldKiB"] = heldKiB;
}

// One side of the fresh-process pair, in a process of its own (the
// process'th of the run, whose words no other process has): what the app's
// launch prepares off the main thread (the fonts, ICU's date tables) and a
// feed of titles whose every word is new, of the kind (negative: plain
// words) stored outside the timing, then either the Messages screen opened
// over it or the file read and parsed, timed once. Prints the main
// thread's CPU microseconds it took and the page faults it met.
int freshProcessSide(bool open, int kind, unsigned process) {
  BenchEnvironment::setUp();
  if (open) {
    // What the app's launch starts when the tab bar it stored holds a list
    // (the splash's second gives it time).
    auto text = platform::prepareTextOffTheMainThread({.list = true});
    auto dates = platform::DateFormatter::prepareOffTheMainThread();
    text.wait();
    dates.wait();
  }
  zvbench::NewWords words(process);
  const auto file = zv::AMCache::getCacheFilePath(storeMessagesFeed(
      kind < 0 ? newMessagesOf(1000, process, -1) : newMessagesOf(1000, words, zvbench::WordKind(kind))));
  auto faults = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  };
  const long faultsBefore = faults();
  const double start = zvbench::cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
  bool done = false;
  if (open) {
    auto screen = openMessages();
    done = screen->masterTableView && screen->masterTableView->numberOfRowsInSection(0) == 1000 &&
           !screen->masterTableView->visibleCells().empty();
  } else {
    auto bytes = platform::files::read(file);
    auto parsed = bytes ? platform::parseJson(*bytes) : std::nullopt;
    done = parsed && parsed->size() == 1000;
  }
  const double tookMs = zvbench::cpuClockMs(CLOCK_THREAD_CPUTIME_ID) - start;
  const long faulted = faults() - faultsBefore;
  if (!done) BenchEnvironment::fail(open ? "the Messages screen was not served from the cache" : "the file did not parse");
  // The page faults after the time: the pair reads the time alone.
  std::printf("%.1f %ld\n", tookMs * 1e3, faulted);
  return 0;
}

// The first open in a fresh process against the first read and parse in
// one, for a kind of writing (negative: plain words), every word new:
// `pairs` processes of each, taken in turn, each pair starting with the
// other side, medians.
void freshProcessPair(int pairs, int kind) {
  static unsigned processes = 0;
  auto side = [kind](const char* flag) {
    const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " + flag + " " +
                                std::to_string(kind) + " " + std::to_string(++processes);
    FILE* child = popen(command.c_str(), "r");
    double us = 0;
    if (!child || std::fscanf(child, "%lf", &us) != 1) us = 0;
    if (child && pclose(child) != 0) us = 0;
    if (us <= 0) BenchEnvironment::fail(std::string("the fresh process ") + flag + " failed");
    return us;
  };
  std::vector<double> opens, parses;
  for (int i = 0; i < pairs; ++i) {
    if (i % 2 == 0) {
      opens.push_back(side("--fresh-open"));
      parses.push_back(side("--fresh-parse"));
    } else {
      parses.push_back(side("--fresh-parse"));
      opens.push_back(side("--fresh-open"));
    }
  }
  const double open = zvbench::median(opens), parse = zvbench::median(parses);
  const std::string label = kind < 0 ? "" : nameOf(zvbench::WordKind(kind));
  const std::string words = kind < 0 ? "" : wordsOf(zvbench::WordKind(kind));
  std::printf("MessagesFirstOpenFreshProcess%s: %.0f us against %.0f us (main-thread CPU, medians of %d processes each)\n",
              label.c_str(), open, parse, pairs);
  std::printf("  aim: the first open in a fresh process of the cached 1,000-row Messages screen, every word new%s%s, "
              "within 3x its first read and parse; figure %.2fx: %s\n",
              kind < 0 ? "" : ": ", words.c_str(), open / parse, open / parse <= 3 ? "holds" : "misses");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && (std::string(argv[1]) == "--fresh-open" || std::string(argv[1]) == "--fresh-parse"))
    return freshProcessSide(std::string(argv[1]) == "--fresh-open", std::stoi(argv[2]), unsigned(std::stoul(argv[3])));
  // --kinds=A,B: only those kinds of words, every word new, in process and
  // in fresh processes (scripts/bench runs them again with fonts of scripts
  // the app does not install).
  std::vector<zvbench::WordKind> kinds(std::begin(zvbench::kWordKinds), std::end(zvbench::kWordKinds));
  bool kindsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--kinds=", 0) != 0) continue;
    kindsOnly = true;
    kinds.clear();
    for (zvbench::WordKind kind : zvbench::kWordKinds)
      if (("," + arg.substr(8) + ",").find(std::string(",") + nameOf(kind) + ",") != std::string::npos)
        kinds.push_back(kind);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchEnvironment::setUp();

  auto configure = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  if (!kindsOnly) {
    configure(benchmark::RegisterBenchmark("MessagesFromCache/scenario", MessagesFromCache));
    configure(benchmark::RegisterBenchmark("MessagesFromCache/baseline", ReadAndParseMessagesFile));
    configure(benchmark::RegisterBenchmark("MessagesNewTitles/scenario", MessagesNewTitles, 0));
    configure(benchmark::RegisterBenchmark("MessagesNewTitles/baseline", ReadAndParseNewMessagesFile, 0));
    configure(benchmark::RegisterBenchmark("MessagesNewWordPerTitle/scenario", MessagesNewTitles, 1));
    configure(benchmark::RegisterBenchmark("MessagesNewWordPerTitle/baseline", ReadAndParseNewMessagesFile, 1));
    configure(benchmark::RegisterBenchmark("MessagesEveryWordNew/scenario", MessagesNewTitles, -1));
    configure(benchmark::RegisterBenchmark("MessagesEveryWordNew/baseline", ReadAndParseNewMessagesFile, -1));
  }
  // Each kind's pair in turn, each round starting with the other side.
  for (zvbench::WordKind kind : kinds)
    zvbench::inTurn(
        std::string("MessagesEveryWordNew") + nameOf(kind), 9, 2,
        [kind](benchmark::State& state) { MessagesEveryWordNewOfKind(state, kind); },
        [kind](benchmark::State& state) { ReadAndParseEveryWordNewOfKind(state, kind); });
  if (!kindsOnly) {
    configure(benchmark::RegisterBenchmark("ReloadOneRow/scenario", ReloadOneRow, 10000));
    configure(benchmark::RegisterBenchmark("ReloadOneRow/baseline", ReloadOneRow, 100));
    configure(benchmark::RegisterBenchmark("ScrollTenThousandSections/scenario", ScrollSections, 10000));
    configure(benchmark::RegisterBenchmark("ScrollTenThousandSections/baseline", ScrollSections, 1));
    configure(benchmark::RegisterBenchmark("ScrollThousandSections/scenario", ScrollSections, 1000));
    configure(benchmark::RegisterBenchmark("ScrollThousandSections/baseline", ScrollSections, 1));
    configure(benchmark::RegisterBenchmark("LongListScrolled/scenario", ScrollList, 10000));
    configure(benchmark::RegisterBenchmark("LongListScrolled/baseline", ScrollList, 100));
  }

  zvbench::RatioReporter reporter;
  reporter.aim("MessagesFromCache", "the cached 1,000-row Messages screen within 3x reading and parsing its file", 3);
  reporter.aim("MessagesNewTitles",
               "the cached 1,000-row Messages screen of titles new to the process within 3x reading and parsing its file", 3);
  reporter.aim("MessagesNewWordPerTitle",
               "the cached 1,000-row Messages screen with one word new to the process in every title within 3x reading "
               "and parsing its file", 3);
  reporter.aim("MessagesEveryWordNew",
               "the cached 1,000-row Messages screen whose every word is new to the process within 3x reading and "
               "parsing its file", 3);
  for (zvbench::WordKind kind : zvbench::kWordKinds)
    reporter.aim(std::string("MessagesEveryWordNew") + nameOf(kind),
                 std::string("the cached 1,000-row Messages screen, every word new: ") + wordsOf(kind) +
                     ", within 3x reading and parsing its file",
                 3);
  reporter.aim("ReloadOneRow", "one-row reload at 10,000 rows within 2x of 100 rows", 2);
  reporter.aim("ScrollTenThousandSections", "scrolling per row within 1.5x from 1 to 10,000 sections", 1.5);
  reporter.aim("ScrollThousandSections", "scrolling per row within 1.5x from 1 to 1,000 sections", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!kindsOnly) freshProcessPair(7, -1);
  for (zvbench::WordKind kind : kinds) freshProcessPair(7, int(kind));
  return 0;
}
