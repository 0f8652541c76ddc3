// A 100 KB page shown as a phone shows it against parsing the same page
// alone with the HTML parser the layout engine uses, and the memory the
// laid-out page holds against the bytes of the page. Hostile pages: two tiny
// pages whose layout or styling work grows faster than they do, shown within
// the time of the ordinary page, and the memory twelve pictures that are
// small to download and huge when decoded hold once decoded. Showing it is
// everything from the HTML to pixels and back: the page built (bounded,
// parsed, styled), laid out 320 points wide, its first screenful (320x480
// points at 2x) painted, and freed; the whole page is laid out, only what
// the screen shows is painted. The baseline parses and frees. The demo's
// small pages against parsing them and painting their text, a process's
// first page on its own clock, and the longest main-loop turn while a
// 539 KB page opens in a web view (--long-page: that alone).
#include <gumbo.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/CpuClock.h"
#include "bench/RatioReporter.h"
#include "features/places/InfoDetailViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/services/web/HtmlPage.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/WordMeasurer.h"

namespace {

// An article page as business sites write them: headings, paragraphs with
// links and emphasis, a list, a table of hours, a styled box.
std::string pageOf(std::size_t bytes) {
  std::string html =
      "<!DOCTYPE html><html><head><title>News</title><style>"
      "body{font-family:Helvetica,sans-serif;margin:10px} h2{color:#a20;border-bottom:1px solid #ccc}"
      ".note{background:#eef;border-radius:6px;padding:6px} td{border:1px solid #999;padding:3px}"
      "</style></head><body>";
  for (int section = 0; html.size() < bytes; ++section) {
    std::string n = std::to_string(section);
    html += "<h2>Harbour news " + n + "</h2>";
    html += "<p>The boats leave every hour from the <a href='pier" + n + ".html'>east pier</a>; "
            "on <b>Sundays</b> the first one sails at ten, and the café on the quay opens with it. "
            "Tickets are sold <i>on board</i> and at the kiosk by the lighthouse.</p>";
    html += "<ul><li>Coffee and cake</li><li>Fresh fish at noon</li><li><a href='menu.html'>Full menu</a></li></ul>";
    html += "<table><tr><th>Day</th><th>Open</th></tr><tr><td>Mon-Fri</td><td>8-18</td></tr>"
            "<tr><td>Sat-Sun</td><td>9-17</td></tr></table>";
    html += "<p class=note>Section " + n + ": bring a coat, the wind off the water is cold in the evening.</p>";
  }
  return html + "</body></html>";
}

const std::string& page() {
  static const std::string html = pageOf(100 * 1024);
  return html;
}

void LayoutAndPaint(benchmark::State& state) {
  platform::BitmapContext context(platform::Size{320, 480}, 2);
  for (auto _ : state) {
    platform::HtmlPage laidOut(page(), "http://example.com/news.html");
    laidOut.layout(320, 480);
    laidOut.paint(context.cairo(), platform::Rect(0, 0, 320, 480));
    if (laidOut.height() < 10000 || laidOut.lastPaintTextRuns() == 0) {
      state.SkipWithError("the page was not laid out");
      break;
    }
  }
}

void ParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page().data(), page().size());
    benchmark::DoNotOptimize(output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
}

// The page held laid out, against the bytes of the page (the baseline's
// "time" is the page size, so the ratio reads as bytes held per page byte).
void MemoryHeld(benchmark::State& state) {
  double heldKiB = 0;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    auto laidOut = std::make_unique<platform::HtmlPage>(page(), "http://example.com/news.html");
    laidOut->layout(320, 480);
    heldKiB = static_cast<double>(mallinfo2().uordblks - before) / 1024;
  }
  state.counters["heldKiB"] = heldKiB;
  state.counters["pageKiB"] = static_cast<double>(page().size()) / 1024;
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Twenty nested tables (221 bytes), and a thirty-part descendant selector
// over sixty nested divs: minutes of work each before they were bounded.
const std::vector<std::string>& hostilePages() {
  static const std::vector<std::string> pages = {
      repeated("<table><td>", 20) + "x",
      "<style>p" + repeated(" div", 29) + " { color: red }</style>" + repeated("<div>", 60) + "x" +
          repeated("</div>", 60),
  };
  return pages;
}

void HostilePages(benchmark::State& state) {
  platform::BitmapContext context(platform::Size{320, 480}, 2);
  for (auto _ : state) {
    for (const auto& html : hostilePages()) {
      platform::HtmlPage laidOut(html, "http://example.com/hostile.html");
      laidOut.layout(320, 480);
      laidOut.paint(context.cairo(), platform::Rect(0, 0, 320, 480));
      if (!laidOut.wasCut()) {
        state.SkipWithError("the page was not bounded");
        return;
      }
    }
  }
}

// A flat grey PNG of width x height: a few kilobytes, 4 bytes a pixel decoded whole.
std::string flatPng(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto chunk = [&](const std::string& type, const std::string& body) {
    std::string typed = type + body;
    return be32(std::uint32_t(body.size())) + typed +
           be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  };
  std::string raw;
  for (std::uint32_t y = 0; y < height; ++y) raw += '\0' + std::string(width, '\x80');
  std::string packed(compressBound(uLong(raw.size())), '\0');
  uLongf packedSize = uLongf(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            uLong(raw.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(width) + be32(height) + std::string{8, 0, 0, 0, 0}) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

// Twelve pictures of 6300 x 6300 (160 MB each decoded whole) held decoded,
// as a page of them holds them.
void LargePicturesHeld(benchmark::State& state) {
  const std::string png = flatPng(6300, 6300);
  double heldMiB = 0;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    std::vector<std::shared_ptr<platform::Image>> held;
    for (int i = 0; i < 12; ++i) held.push_back(platform::Image::fromData(png));
    heldMiB = static_cast<double>(mallinfo2().uordblks - before) / (1024 * 1024);
    if (held.back() == nullptr) state.SkipWithError("a picture did not decode");
  }
  state.counters["heldMiB"] = heldMiB;
  state.counters["downloadKiB"] = 12.0 * static_cast<double>(png.size()) / 1024;
}

// The demo business's own pages as its screens hand them to the web view:
// the pages of its web tabs (from the fixtures' static folder) and the
// information items' descriptions as the information screen wraps them.
struct DemoPage {
  std::string name;
  std::string html;
};

std::string demoFileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<DemoPage> demoPages() {
  const std::filesystem::path fixtures = std::filesystem::path(ZV_SOURCE_DIR) / "server" / "fixtures";
  std::vector<DemoPage> pages;
  auto tabs = platform::parseJson(demoFileText(fixtures / "demo" / "tabs.json"));
  if (tabs && tabs->is_array())
    for (const auto& tab : *tabs) {
      if (platform::stringValue(tab, "ViewController") != "WebViewController") continue;
      std::string url = platform::stringValue(tab, "URL");
      const std::string base = "{{base}}/";
      if (!url.starts_with(base)) continue;
      std::string html = demoFileText(fixtures / "static" / url.substr(base.size()));
      if (!html.empty()) pages.push_back({std::filesystem::path(url).filename().string(), html});
    }
  std::vector<std::filesystem::path> items;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures / "demo"))
    if (entry.path().filename().string().starts_with("info_item_detail@")) items.push_back(entry.path());
  std::sort(items.begin(), items.end());
  for (const auto& file : items) {
    auto reply = platform::parseJson(demoFileText(file));
    if (!reply) continue;
    // The reply is a list of one item.
    const platform::Value& item = reply->is_array() && !reply->empty() ? reply->front() : *reply;
    std::string description = platform::stringValue(item, "description");
    if (description.empty()) continue;
    std::string name = file.stem().string();
    pages.push_back({"info " + name.substr(name.find('@') + 1), zv::InfoDetailViewController::pageHTML(description)});
  }
  return pages;
}

void ShowDemoPage(benchmark::State& state, const std::string& html) {
  platform::BitmapContext context(platform::Size{320, 480}, 2);
  for (auto _ : state) {
    platform::HtmlPage laidOut(html, "http://example.com/page.html");
    laidOut.layout(320, 480);
    laidOut.paint(context.cairo(), platform::Rect(0, 0, 320, 480));
    if (laidOut.lastPaintTextRuns() == 0) {
      state.SkipWithError("the page showed no text");
      break;
    }
  }
}

// The text a page shows (its text outside scripts and styles), a blank
// between pieces.
void collectText(const GumboNode* node, std::string& out) {
  if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    for (const char* c = node->v.text.text; *c; ++c) out += (*c == '\n' || *c == '\t' || *c == '\r') ? ' ' : *c;
    return;
  }
  if (node->type != GUMBO_NODE_ELEMENT) return;
  if (node->v.element.tag == GUMBO_TAG_SCRIPT || node->v.element.tag == GUMBO_TAG_STYLE) return;
  const GumboVector& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) collectText(static_cast<const GumboNode*>(children.data[i]), out);
}

// The baseline of a small page: parsing it and painting its text, wrapped
// 320 points wide, as one block of plain text over the first screenful.
void ParseAndPaintText(benchmark::State& state, const std::string& html) {
  platform::BitmapContext context(platform::Size{320, 480}, 2);
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    std::string text;
    collectText(output->root, text);
    platform::TextLayout layout(text, platform::Font::systemFont(16), 320);
    layout.draw(context.cairo(), platform::Rect(0, 0, 320, 480), platform::TextAlignment::Left,
                platform::Color::black());
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
}

// One side of the first-page pair, in a process of its own: the first demo
// page shown (built, laid out, its first screenful painted) as a process's
// first page, after what the app's start prepares off its path when the
// tab bar it stored holds a page, if asked.
int firstPageSide(bool prepared) {
  const auto pages = demoPages();
  if (pages.empty()) return 1;
  if (prepared) platform::prepareTextOffTheMainThread({.page = true}).wait();
  const double start = zvbench::cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
  platform::BitmapContext context(platform::Size{320, 480}, 2);
  platform::HtmlPage laidOut(pages.front().html, "http://example.com/page.html");
  laidOut.layout(320, 480);
  laidOut.paint(context.cairo(), platform::Rect(0, 0, 320, 480));
  const double took = zvbench::cpuClockMs(CLOCK_THREAD_CPUTIME_ID) - start;
  if (laidOut.lastPaintTextRuns() == 0) return 1;
  std::printf("%.1f\n", took);
  return 0;
}

// The first page of a fresh process, as the app shows it (the text set-up
// prepared while it starts), and without that preparation: medians of
// seven processes each.
void firstPage(const std::string& name) {
  auto side = [](const char* flag) {
    const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " + flag;
    FILE* child = popen(command.c_str(), "r");
    double ms = 0;
    if (!child || std::fscanf(child, "%lf", &ms) != 1) ms = 0;
    if (child && pclose(child) != 0) ms = 0;
    return ms;
  };
  std::vector<double> prepared, cold;
  for (int i = 0; i < 7; ++i) {
    prepared.push_back(side("--first-page-prepared"));
    cold.push_back(side("--first-page"));
  }
  std::sort(prepared.begin(), prepared.end());
  std::sort(cold.begin(), cold.end());
  if (prepared.front() <= 0 || cold.front() <= 0) {
    std::printf("first page of a process: a process failed\n");
    return;
  }
  std::printf("first page of a process (%s): %.1f ms, %.1f ms without what the start prepares (main-thread CPU, "
              "medians of 7)\n",
              name.c_str(), prepared[3], cold[3]);
  std::printf("  aim: a process's first small web page within 20 ms; figure %.1f ms: %s\n", prepared[3],
              prepared[3] <= 20 ? "holds" : "misses");
  std::fflush(stdout);
}

// A 539 KB article page (as the 100 KB one above) opened in a web view, as
// a person about to tap meets it: a task posted to the main loop again each
// time it runs, so the longest any waited while the page opened is the
// longest turn, and how long a tap would have waited. Seven opens, the
// median of their longest waits. The page is read, built and laid out on a
// worker; built on the main thread it held the loop for about a second.
struct TapProbe {
  std::chrono::steady_clock::time_point posted;
  double longestMs = 0;
  bool done = false;
};

void tapProbe(const std::shared_ptr<TapProbe>& probe) {
  const auto now = std::chrono::steady_clock::now();
  probe->longestMs = std::max(probe->longestMs, std::chrono::duration<double, std::milli>(now - probe->posted).count());
  if (probe->done) return;
  probe->posted = now;
  platform::RunLoop::main().post([probe] { tapProbe(probe); });
}

void tapWhileALongPageOpens() {
  const std::string page = pageOf(539 * 1024);
  std::vector<double> waits;
  for (int i = 0; i < 7; ++i) {
    auto view = std::make_shared<platform::WebView>(platform::Rect(0, 0, 320, 480));
    auto probe = std::make_shared<TapProbe>();
    probe->posted = std::chrono::steady_clock::now();
    platform::RunLoop::main().post([probe] { tapProbe(probe); });
    view->loadHTMLString(page, "http://example.com/long.html");
    const bool opened = platform::RunLoop::main().runUntil(
        [&] { return !view->isLoading() && view->htmlPage() && view->htmlPage()->height() > 0; }, platform::Duration(120.0));
    probe->done = true;
    platform::RunLoop::main().runUntilIdle();
    if (!opened) {
      std::printf("a tap while a long page opens: the page did not open\n");
      return;
    }
    waits.push_back(probe->longestMs);
  }
  std::sort(waits.begin(), waits.end());
  // What one turn held when the page was built and laid out on the main
  // thread, as a page of 64 KB or less still is.
  std::vector<double> onMain;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    platform::HtmlPage built(page, "http://example.com/long.html", {}, platform::Size{320, 480});
    built.layout(320, 480);
    onMain.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(onMain.begin(), onMain.end());
  std::printf("a tap while a 539 KB page opens: waits at most %.1f ms (median of 7 opens; worst %.1f ms); "
              "built and laid out on the main thread, one turn of %.1f ms (median of 3)\n",
              waits[3], waits.back(), onMain[1]);
  std::printf("  aim: a tap answered within 100 ms while a 539 KB page opens; figure %.1f ms: %s\n", waits[3],
              waits[3] <= 100 ? "holds" : "misses");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--first-page") return firstPageSide(false);
  if (argc == 2 && std::string(argv[1]) == "--first-page-prepared") return firstPageSide(true);
  if (argc == 2 && std::string(argv[1]) == "--long-page") {
    tapWhileALongPageOpens();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto configure = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  configure(benchmark::RegisterBenchmark("WebPage100KB/scenario", LayoutAndPaint));
  configure(benchmark::RegisterBenchmark("WebPage100KB/baseline", ParseOnly));
  benchmark::RegisterBenchmark("WebPageMemory", MemoryHeld)->Unit(benchmark::kMillisecond)->Iterations(1);
  configure(benchmark::RegisterBenchmark("HostilePages/scenario", HostilePages));
  configure(benchmark::RegisterBenchmark("HostilePages/baseline", LayoutAndPaint));
  benchmark::RegisterBenchmark("LargePicturesMemory", LargePicturesHeld)->Unit(benchmark::kMillisecond)->Iterations(1);
  zvbench::RatioReporter reporter;
  const auto pages = demoPages();
  if (pages.empty()) {
    std::fprintf(stderr, "no demo pages under %s\n", ZV_SOURCE_DIR);
    return 1;
  }
  for (const auto& page : pages) {
    const std::string name = "DemoPage " + page.name;
    // A demo page is a fraction of a millisecond: both sides in turn, many
    // times, so that a moment of the machine's falls on both (five in a row
    // a side once read one page's side at 1.7 times its usual time).
    zvbench::inTurn(
        name, 15, 40, [html = page.html](benchmark::State& state) { ShowDemoPage(state, html); },
        [html = page.html](benchmark::State& state) { ParseAndPaintText(state, html); });
    reporter.aim(name, "the demo's page " + page.name + " (" + std::to_string(page.html.size()) +
                           " bytes) laid out and painted within 3x of parsing it and painting its text", 3);
  }
  reporter.aim("WebPage100KB", "a 100 KB web page laid out and painted within 10x of parsing it alone", 10);
  reporter.aim("HostilePages", "the two hostile tiny pages shown within the time of an ordinary 100 KB page", 1);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  firstPage(pages.front().name);
  tapWhileALongPageOpens();
  return 0;
}
