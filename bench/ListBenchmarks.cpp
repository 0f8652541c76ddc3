// The list screens in process (Google Benchmark): the Messages screen of
// 1,000 rows opened from the cache against reading and parsing its cached
// file, once with titles the process has measured before and once with
// titles new to it; one row reloaded in a list of 10,000 rows against one of 100; a list
// of 10,000 rows in 10,000 and in 1,000 sections scrolled to its end against
// the same rows in one section; a 10,000-row list loaded and scrolled against
// a 100-row one, counting the cells made and the memory the screen holds.
// Each pair prints its ratio against the aim it should hold.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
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
#include "bench/Median.h"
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

// The words titles are written in: plain English, and the kinds of words
// whose line breaks and shapes differ from it.
enum class Words { Plain, Accented, HyphensAndSlashes, Cyrillic, Greek, Cjk, RightToLeft, Emoji };

std::vector<std::string> wordsOf(const char* text) {
  std::istringstream words(text);
  std::vector<std::string> list;
  for (std::string word; words >> word;) list.push_back(word);
  return list;
}

const std::vector<std::string>& vocabularyOf(Words kind) {
  static const std::vector<std::string> plain = wordsOf(
      "the harbour opens at nine and boats leave every hour from east pier until evening tickets kiosk by "
      "gate children under six ride free dogs on a lead tonight live music in our courtyard with friends "
      "bring your family for dinner menu changes weekly fresh fish bread coffee cake Saturday Sunday Monday "
      "market stalls open early closed for repairs new opening times please note summer winter season "
      "special offer members only booking required call us today thank you everyone who came last week "
      "photos are up see gallery prize draw winners announced soon quiz night starts 8pm free entry "
      "parking behind the hall limited spaces rain or shine we will be there too lovely day out ferry "
      "island walk guided tour meets outside museum shop sale ends Friday 20% off all jackets boots");
  static const std::vector<std::string> accented = wordsOf(
      "café crème brûlée déjà vu naïve façade fête à la carte entrée été hôtel théâtre château forêt "
      "Straße Grüße Müller über schön Bäckerei Öffnungszeiten Frühstück Käse Brötchen für Ærø Ålborg "
      "smørrebrød Łódź Kraków żurek świeże ciasto jalapeño señor mañana niño año Zürich São Paulo ação "
      "coração pão açúcar Dvořák Škoda Čaj řeka Ŝtelo ĉiu Ğ İstanbul şehir güzel öğle yemeği ve çay "
      "menu du jour ouvert tous les jours sauf lundi réservation conseillée");
  static const std::vector<std::string> hyphens = wordsOf(
      "fly-by-night well-known drop-in self-service check-in half-price and/or 24/7 Mon/Tue Sat/Sun "
      "up-to-date family-friendly follow-up walk-in x-ray co-op e-mail 9-5 10-12 pick-up/drop-off "
      "http://example.com/menu in/out yes/no A-Z T-shirts Wi-Fi open-air all-you-can-eat");
  static const std::vector<std::string> cyrillic = wordsOf(
      "гавань открывается в девять часов лодки отходят каждый час от восточного причала до вечера билеты "
      "в киоске у ворот дети до шести лет бесплатно собаки на поводке сегодня живая музыка во дворе с "
      "друзьями приходите всей семьёй на ужин меню меняется каждую неделю свежая рыба хлеб кофе торт "
      "суббота воскресенье понедельник ярмарка Київ Україна їжа ґанок Ёлка Щи Юг Эхо Ярославль");
  static const std::vector<std::string> greek = wordsOf(
      "το λιμάνι ανοίγει στις εννέα τα σκάφη φεύγουν κάθε ώρα από την ανατολική προβλήτα μέχρι το βράδυ "
      "εισιτήρια στο περίπτερο δίπλα στην πύλη παιδιά κάτω των έξι δωρεάν σκύλοι με λουρί απόψε ζωντανή "
      "μουσική στην αυλή μας Σάββατο Κυριακή Δευτέρα αγορά ψάρι ψωμί καφές γλυκό Ψ Ω Ξ ΐ ΰ");
  static const std::vector<std::string> cjk = wordsOf(
      "東京 タワー の 夜景 と 横浜 の 港 を 巡る ツアー 毎日 九時 から 営業 しています 船 は 一時間 ごと に "
      "東 の 桟橋 から 出発 します 切符 は 門 の 横 の 売店 で 六歳 未満 無料 今夜 中庭 で ライブ 音楽 "
      "、 。 「 」 港口 每天 开放 渔船 每小时 出发 门票 儿童 免费 晚上 音乐会 서울 항구 매일 아홉시 개장");
  static const std::vector<std::string> rtl = wordsOf(
      "הנמל נפתח בתשע הסירות יוצאות כל שעה מהמזח המזרחי עד הערב כרטיסים בקיוסק ליד השער ילדים מתחת "
      "לגיל שש חינם שלום תודה ערב מוזיקה חיה "
      "يفتح الميناء في التاسعة تغادر القوارب كل ساعة من الرصيف الشرقي حتى المساء التذاكر في الكشك بجانب "
      "البوابة الأطفال دون السادسة مجانا الليلة موسيقى حية في الفناء مرحبا بكم في المطعم الجديد");
  static const std::vector<std::string> emoji = wordsOf(
      "🎉 🎶 👍 ❤️ 😀 🍕 ☕ 🚢 ⚓ 🌊 ☀️ 🎂 👨‍👩‍👧 👍🏽 🇬🇧 ✨ 🔥 🙏 ⭐ 🐶");
  switch (kind) {
    case Words::Plain: return plain;
    case Words::Accented: return accented;
    case Words::HyphensAndSlashes: return hyphens;
    case Words::Cyrillic: return cyrillic;
    case Words::Greek: return greek;
    case Words::Cjk: return cjk;
    case Words::RightToLeft: return rtl;
    case Words::Emoji: return emoji;
  }
  return plain;
}

// Titles as people write them, new to the process in each round: drawn from
// one vocabulary, so words repeat across titles while no title does. With
// newWords 1, one word of each title is new to the process; with a
// negative newWords every word is. Titles of another kind of words take
// theirs from its vocabulary: all of them for other scripts (CJK with no
// space between its words), one in three for accented Latin, one a title
// for hyphens and slashes and for emoji (beside a word or on its own),
// the rest plain; a counter keeps each title new.
std::string newMessagesOf(int rows, unsigned round, int newWords = 0, Words kind = Words::Plain) {
  const std::vector<std::string>& vocabulary = vocabularyOf(Words::Plain);
  const std::vector<std::string>& kindWords = vocabularyOf(kind);
  std::mt19937 pick(round);
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i) {
    std::string title;
    const int words = 4 + int(pick() % 24);
    const int fresh = newWords < 0 ? words : std::min(newWords, words);
    const int special = int(pick() % unsigned(words));
    for (int w = 0; w < words; ++w) {
      std::string word;
      if (w < fresh)
        word = newWord();
      else if (kind == Words::Plain)
        word = vocabulary[pick() % vocabulary.size()];
      else if (kind == Words::Cyrillic || kind == Words::Greek || kind == Words::Cjk || kind == Words::RightToLeft ||
               (kind == Words::Accented && pick() % 3 == 0) || w == special)
        word = kindWords[pick() % kindWords.size()];
      else
        word = vocabulary[pick() % vocabulary.size()];
      const bool attached = (kind == Words::Cjk && w > 0) || (kind == Words::Emoji && w == special && pick() % 2);
      title += (w && !attached ? " " : "") + word;
    }
    if (kind != Words::Plain) title += " " + std::to_string(round * unsigned(rows) + unsigned(i));
    char date[32];
    std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    list.push_back({{"id", std::to_string(i)}, {"title", title}, {"date", date}});
  }
  return list.dump();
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
void MessagesNewTitles(benchmark::State& state, int newWords, Words kind) {
  for (auto _ : state) {
    state.PauseTiming();
    storeMessagesFeed(newMessagesOf(1000, nextRound(), newWords, kind));
    state.ResumeTiming();
    if (!openMessagesFromCache(state)) break;
  }
}

// Reading and parsing such a file, new in each round as well.
void ReadAndParseNewMessagesFile(benchmark::State& state, int newWords, Words kind) {
  for (auto _ : state) {
    state.PauseTiming();
    const auto file =
        zv::AMCache::getCacheFilePath(storeMessagesFeed(newMessagesOf(1000, nextRound(), newWords, kind)));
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

// One side of the fresh-process pair, in a process of its own: what the
// app's launch prepares off the main thread (the fonts, ICU's date tables)
// and a feed of the
// kind of words stored (outside the timing; plain words each new, and in a
// fresh process every word of another kind is new too), then either the
// Messages screen opened over it or the file read and parsed, timed once.
// Prints the microseconds it took and the page faults it met.
int freshProcessSide(bool open, Words kind) {
  BenchEnvironment::setUp();
  if (open) {
    // What the app's launch starts when the tab bar it stored holds a list
    // (the splash's second gives it time).
    auto text = platform::prepareTextOffTheMainThread({.list = true});
    auto dates = platform::DateFormatter::prepareOffTheMainThread();
    text.wait();
    dates.wait();
  }
  const auto file = zv::AMCache::getCacheFilePath(
      storeMessagesFeed(newMessagesOf(1000, 1, kind == Words::Plain ? -1 : 0, kind)));
  auto faults = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  };
  const long faultsBefore = faults();
  const auto start = std::chrono::steady_clock::now();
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
  const auto took = std::chrono::steady_clock::now() - start;
  const long faulted = faults() - faultsBefore;
  if (!done) BenchEnvironment::fail(open ? "the Messages screen was not served from the cache" : "the file did not parse");
  // The page faults after the time: the pair reads the time alone.
  std::printf("%.1f %ld\n", std::chrono::duration<double, std::micro>(took).count(), faulted);
  return 0;
}

// The first open in a fresh process against the first read and parse in
// one, for each kind of words: `pairs` processes of each, taken in turn,
// medians.
void freshProcessPair(int pairs, const char* name, Words kind) {
  auto side = [kind](const char* flag) {
    const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " + flag + " " +
                                std::to_string(static_cast<int>(kind));
    FILE* child = popen(command.c_str(), "r");
    double us = 0;
    if (!child || std::fscanf(child, "%lf", &us) != 1) us = 0;
    if (child && pclose(child) != 0) us = 0;
    if (us <= 0) BenchEnvironment::fail(std::string("the fresh process ") + flag + " failed");
    return us;
  };
  std::vector<double> opens, parses;
  for (int i = 0; i < pairs; ++i) {
    opens.push_back(side("--fresh-open"));
    parses.push_back(side("--fresh-parse"));
  }
  const double open = zvbench::median(opens), parse = zvbench::median(parses);
  const std::string label = kind == Words::Plain ? "" : name;
  std::printf("MessagesFirstOpenFreshProcess%s: %.0f us against %.0f us (medians of %d processes each)\n",
              label.c_str(), open, parse, pairs);
  std::printf("  aim: the first open in a fresh process of the cached 1,000-row Messages screen, %s%s, "
              "within 3x its first read and parse; figure %.2fx: %s\n",
              kind == Words::Plain ? "every word new" : "new titles in ", label.c_str(), open / parse,
              open / parse <= 3 ? "holds" : "misses");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--fresh-open") return freshProcessSide(true, Words(std::stoi(argv[2])));
  if (argc == 3 && std::string(argv[1]) == "--fresh-parse") return freshProcessSide(false, Words(std::stoi(argv[2])));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchEnvironment::setUp();

  auto configure = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  configure(benchmark::RegisterBenchmark("MessagesFromCache/scenario", MessagesFromCache));
  configure(benchmark::RegisterBenchmark("MessagesFromCache/baseline", ReadAndParseMessagesFile));
  configure(benchmark::RegisterBenchmark("MessagesNewTitles/scenario", MessagesNewTitles, 0, Words::Plain));
  configure(benchmark::RegisterBenchmark("MessagesNewTitles/baseline", ReadAndParseNewMessagesFile, 0, Words::Plain));
  configure(benchmark::RegisterBenchmark("MessagesNewWordPerTitle/scenario", MessagesNewTitles, 1, Words::Plain));
  configure(benchmark::RegisterBenchmark("MessagesNewWordPerTitle/baseline", ReadAndParseNewMessagesFile, 1, Words::Plain));
  configure(benchmark::RegisterBenchmark("MessagesEveryWordNew/scenario", MessagesNewTitles, -1, Words::Plain));
  configure(benchmark::RegisterBenchmark("MessagesEveryWordNew/baseline", ReadAndParseNewMessagesFile, -1, Words::Plain));
  const std::pair<const char*, Words> kinds[] = {
      {"Accented", Words::Accented}, {"HyphensAndSlashes", Words::HyphensAndSlashes}, {"Cyrillic", Words::Cyrillic},
      {"Greek", Words::Greek},       {"Cjk", Words::Cjk},                             {"RightToLeft", Words::RightToLeft},
      {"Emoji", Words::Emoji}};
  for (const auto& [name, kind] : kinds) {
    configure(benchmark::RegisterBenchmark((std::string("MessagesWords") + name + "/scenario").c_str(),
                                           MessagesNewTitles, 0, kind));
    configure(benchmark::RegisterBenchmark((std::string("MessagesWords") + name + "/baseline").c_str(),
                                           ReadAndParseNewMessagesFile, 0, kind));
  }
  configure(benchmark::RegisterBenchmark("ReloadOneRow/scenario", ReloadOneRow, 10000));
  configure(benchmark::RegisterBenchmark("ReloadOneRow/baseline", ReloadOneRow, 100));
  configure(benchmark::RegisterBenchmark("ScrollTenThousandSections/scenario", ScrollSections, 10000));
  configure(benchmark::RegisterBenchmark("ScrollTenThousandSections/baseline", ScrollSections, 1));
  configure(benchmark::RegisterBenchmark("ScrollThousandSections/scenario", ScrollSections, 1000));
  configure(benchmark::RegisterBenchmark("ScrollThousandSections/baseline", ScrollSections, 1));
  configure(benchmark::RegisterBenchmark("LongListScrolled/scenario", ScrollList, 10000));
  configure(benchmark::RegisterBenchmark("LongListScrolled/baseline", ScrollList, 100));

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
  for (const auto& [name, kind] : kinds)
    reporter.aim(std::string("MessagesWords") + name,
                 std::string("the cached 1,000-row Messages screen of new titles in ") + name +
                     " words within 3x reading and parsing its file",
                 3);
  reporter.aim("ReloadOneRow", "one-row reload at 10,000 rows within 2x of 100 rows", 2);
  reporter.aim("ScrollTenThousandSections", "scrolling per row within 1.5x from 1 to 10,000 sections", 1.5);
  reporter.aim("ScrollThousandSections", "scrolling per row within 1.5x from 1 to 1,000 sections", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  freshProcessPair(7, "", Words::Plain);
  for (const auto& [name, kind] : kinds) freshProcessPair(7, name, kind);
  return 0;
}
