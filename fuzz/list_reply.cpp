// A reply body into the list base, as a finished load hands it over, with
// the list's options taken from the first byte: whatever the bytes, the load
// ends with rows or the message row, and the list can be scrolled from top
// to bottom, searched and tapped.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/content/FeedLoad.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/testing/TestListScreen.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Scrolling stops after this many screens, whatever the row heights say.
constexpr int kMaxScreens = 64;

void scrollTopToBottom(platform::TableView& table) {
  table.layoutIfNeeded();
  const double page = std::max(1.0, table.bounds().height());
  for (int step = 1; step <= kMaxScreens && step * page < table.contentSize.height; ++step) {
    table.setContentOffset(platform::Point{0, step * page});
    table.layoutIfNeeded();
  }
}

std::size_t rowCount(const zvtest::TestListScreen& screen) {
  std::size_t rows = 0;
  for (const auto& section : screen.masterData) rows += section.size();
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const platform::Data body(zvfuzz::text(data + 1, size - 1));
  {
    auto screen = std::make_shared<zvtest::TestListScreen>("", [options](zvtest::TestListScreen& s) {
      s.useSections = options & 1;
      s.enableSearch = options & 2;
      s.showIndex = options & 4;
      s.useAlternatingBackgroundColours = options & 8;
      s.useTextColours = options & 16;
    });
    screen->view();
    screen->feedArrived(zv::FeedLoad::resultOfReply(200, body));
    ZV_FUZZ_CHECK(!screen->activeDownload, "the load did not end");

    auto& table = *screen->masterTableView;
    const bool showsRows = !screen->tableIsEmpty && rowCount(*screen) > 0;
    std::size_t shown = 0;
    for (int s = 0; s < table.numberOfSections(); ++s) shown += static_cast<std::size_t>(table.numberOfRowsInSection(s));
    ZV_FUZZ_CHECK(showsRows ? shown == rowCount(*screen) : shown == 1, "rows shown differ from rows loaded");
    // An empty list says so; a reply that cannot be read says it could not be loaded.
    if (!showsRows)
      ZV_FUZZ_CHECK(screen->messageText().starts_with("Error: No data in feed") ||
                        screen->messageText().starts_with(zv::LoadFailureNotice::kMessage),
                    screen->messageText());

    scrollTopToBottom(table);
    if (auto cells = table.visibleCells(); !cells.empty()) {
      if (auto path = table.indexPathForCell(*cells.front())) table.userSelectRow(*path);
    }
    if (screen->searchBar) {
      for (const char* query : {"a", "É", ""}) {
        screen->textDidChange(*screen->searchBar, query);
        if (screen->searchResultsTableView) scrollTopToBottom(*screen->searchResultsTableView);
      }
      screen->searchBarCancelButtonClicked(*screen->searchBar);
    }
  }
  platform::RunLoop::main().runUntilIdle();
  platform::RunLoop::main().reset(platform::RunLoop::main().clockPtr());
  zvfuzz::forgetLog();
  return 0;
}
