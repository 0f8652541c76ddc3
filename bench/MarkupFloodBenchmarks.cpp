// Outside markup that floods one element against a plain document of the
// same size, through each reader a reply from outside meets: the news feed
// (RSS items), the photo feeds (the generic XML reader) and a web page's
// text. A feed whose item carries 50,000 attributes and one whose element
// declares 150,000 namespaces, and a page whose body carries 50,000
// attributes, each read (and refused) within a few times the read of the
// plain document; without the markup's bounds the parsers walked their
// attribute and namespace lists for seconds to minutes. The same floods
// behind a quote in a document type's comment and behind comments ended by
// "--!>", "<!-->" and "<!--->" (a count that read them otherwise than the
// parsers let them through: 26 to 55 seconds).
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include "features/news/NewsFeedReader.h"
#include "platform/foundation/Log.h"
#include "platform/services/web/HtmlText.h"
#include "platform/services/web/MarkupFloods.h"
#include "platform/services/web/XmlDictionary.h"

namespace {

namespace floods = platform::floods;

// A plain page of about bytes: paragraphs of text with a link each.
std::string plainPage(std::size_t bytes) {
  std::string body;
  for (int n = 0; body.size() + 80 < bytes; ++n)
    body += "<p>The boats leave every hour from the <a href='pier" + std::to_string(n) + ".html'>east pier</a>.</p>";
  return "<!DOCTYPE html><html><head><title>Harbour</title></head><body>" + body + "</body></html>";
}

using Reader = std::function<bool(const std::string&)>;

// The reader's answer is kept, so the read is not optimised away; ok says
// which answer the document must get (a flood is refused, a plain one read).
void Read(benchmark::State& state, const Reader& read, const std::string& document, bool ok) {
  for (auto _ : state) {
    bool answered = read(document);
    benchmark::DoNotOptimize(answered);
    if (answered != ok) {
      state.SkipWithError(ok ? "the plain document was not read" : "the flood was not refused");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

struct Pair {
  std::string name;
  std::string what;
  Reader read;
  std::string flood;
  std::string plain;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Each refusal is logged as a warning: thousands of them would bury the figures.
  platform::setLogLevel(platform::LogLevel::Error);

  const Reader newsFeed = [](const std::string& d) { return zv::NewsFeedReader::parse(d).has_value(); };
  const Reader photoFeed = [](const std::string& d) { return platform::dictionaryFromXml(d).has_value(); };
  const Reader pageText = [](const std::string& d) { return !platform::HtmlText::extract(d).text.empty(); };

  const std::string attributeFeed = floods::feed(floods::attributes(50000));
  const std::string namespaceFeed = floods::feed("", 1).insert(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss").size(),
                                                               floods::namespaces(150000));
  const std::string attributePage = floods::page(floods::attributes(50000));
  // The flood behind a document type whose comment holds a lone quote, and
  // behind comments ended as only some parsers end them.
  std::string doctypeFeed = attributeFeed;
  doctypeFeed.insert(doctypeFeed.find("<rss"), "<!DOCTYPE rss [<!-- it's -->]>");
  const Pair pairs[] = {
      {"NewsFeedAttributes", "a news feed whose item carries 50,000 attributes", newsFeed, attributeFeed,
       floods::plainFeed(attributeFeed.size())},
      {"NewsFeedNamespaces", "a news feed declaring 150,000 namespaces on one element", newsFeed, namespaceFeed,
       floods::plainFeed(namespaceFeed.size())},
      {"PhotoFeedAttributes", "a photo feed whose entry carries 50,000 attributes", photoFeed, attributeFeed,
       floods::plainFeed(attributeFeed.size())},
      {"PhotoFeedNamespaces", "a photo feed declaring 150,000 namespaces on one element", photoFeed, namespaceFeed,
       floods::plainFeed(namespaceFeed.size())},
      {"PageTextAttributes", "a web page whose body carries 50,000 attributes", pageText, attributePage,
       plainPage(attributePage.size())},
      {"NewsFeedAttributesBehindDoctype", "a news feed's 50,000 attributes behind a quote in its document type",
       newsFeed, doctypeFeed, floods::plainFeed(doctypeFeed.size())},
      {"PageTextAttributesBehindOldComment", "a web page's 50,000 attributes behind a comment ended by \"--!>\"",
       pageText, "<!-- old --!>" + attributePage, plainPage(attributePage.size())},
      {"PageTextAttributesBehindEmptyComment", "a web page's 50,000 attributes behind \"<!-->\"", pageText,
       "<!-->" + attributePage, plainPage(attributePage.size())},
      {"PageTextAttributesBehindDashComment", "a web page's 50,000 attributes behind \"<!--->\"", pageText,
       "<!--->" + attributePage, plainPage(attributePage.size())},
  };

  zvbench::RatioReporter reporter;
  for (const auto& pair : pairs) {
    auto configure = [](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
    };
    configure(benchmark::RegisterBenchmark((pair.name + "/scenario").c_str(),
                                           [&pair](benchmark::State& s) { Read(s, pair.read, pair.flood, false); }));
    configure(benchmark::RegisterBenchmark((pair.name + "/baseline").c_str(),
                                           [&pair](benchmark::State& s) { Read(s, pair.read, pair.plain, true); }));
    reporter.aim(pair.name,
                 pair.what + " (" + std::to_string(pair.flood.size() / 1024) +
                     " KB) read within 3x of a plain document of its size",
                 3);
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
