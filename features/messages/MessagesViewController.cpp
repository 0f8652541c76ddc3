#include "features/messages/MessagesViewController.h"

#include <algorithm>
#include <cmath>

#include "features/messages/MessageTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Font.h"
#include "platform/ui/WordMeasurer.h"

namespace zv {

void MessagesViewController::registerClass() {
  TabScreenRegistry::add<MessagesViewController>([](MessagesViewController& screen, const TabScreenRegistry::Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
  });
}

std::string MessagesViewController::messagesFeedURL() const {
  return ContentRequest::feedURL(
      "messages", ContentRequest::standardArgs(
                      tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg | ContentRequest::kDeviceArg));
}

std::string MessagesViewController::displayDate(const std::string& date) {
  // Read and written in one zone, so the shown text is the sent date's own
  // calendar date, also for a time a daylight-saving change skips.
  platform::DateFormatter reader;
  reader.setTimeZone("UTC");
  reader.setDateFormat("yyyy-MM-dd HH:mm:ss");
  auto parsed = reader.dateFromString(date);
  if (!parsed) return "";
  platform::DateFormatter writer;
  writer.setTimeZone("UTC");
  writer.setDateFormat("yyyy-MM-dd");
  return writer.stringFromDate(*parsed);
}

const std::string& MessagesViewController::shownDate(const std::string& date) {
  auto it = shownDates_.find(date);
  if (it == shownDates_.end()) it = shownDates_.emplace(date, displayDate(date)).first;
  return it->second;
}

double MessagesViewController::rowHeightForTitle(const std::optional<std::string>& title) {
  return title ? rowHeightForTitle(*title) : kMinRowHeight;
}

double MessagesViewController::rowHeightForTitle(const std::string& title) {
  // No row is taller than kMaxRowHeight: a title's lines past the ones that
  // fill the tallest row change nothing, so it is wrapped no further (a long
  // title was wrapped to its end, row after row, as the list opened).
  constexpr double kAroundText = 20;
  const platform::Font font = platform::Font::systemFont(MessageTableCell::kMessageFontSize);
  static const int lines = std::max(1, static_cast<int>(std::ceil((kMaxRowHeight - kAroundText) / font.lineHeight())));
  // One whose words alone fill those lines needs no line breaks found.
  if (platform::fillsLines(title, font, MessageTableCell::kMessageWidth, lines)) return kMaxRowHeight;
  const double text =
      platform::measureText(title, font, MessageTableCell::kMessageWidth, platform::LineBreakMode::WordWrap, lines)
          .height;
  return std::clamp(text + kAroundText, kMinRowHeight, kMaxRowHeight);
}

void MessagesViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  feedURL = messagesFeedURL();
  masterTableCellClass = MessageTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  useFeedBackground = true;
  PullToRefreshTableViewController::viewDidLoad();
}

void MessagesViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                          const platform::Value& item, platform::IndexPath) {
  // The first row of a pulled reload closes the header.
  if (refreshingDownloadData) doneLoadingTableViewData();

  auto row = std::dynamic_pointer_cast<MessageTableCell>(cell);
  if (!row) return;
  row->lblMessage->text = platform::stringValue(item, "title");
  row->lblDate->text = shownDate(platform::stringValue(item, "date"));
}

void MessagesViewController::willMeasureRowsInSection(platform::TableView& tableView, int section, int rows) {
  // The titles' words new to the process readied together (new syllables
  // shaped on workers) before the rows measure them one by one.
  std::vector<std::string_view> titles;
  titles.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r)
    if (const platform::Value* item = itemAt(tableView, {section, r}))
      if (const platform::Value* title = platform::find(*item, "title"); title && title->is_string())
        titles.push_back(title->get_ref<const std::string&>());
  platform::prepareToMeasure(titles, platform::Font::systemFont(MessageTableCell::kMessageFontSize));
}

std::optional<double> MessagesViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                      platform::IndexPath indexPath) {
  const platform::Value* item = itemAt(tableView, indexPath);
  if (!item) return PullToRefreshTableViewController::heightForRowAtIndexPath(tableView, indexPath);
  const platform::Value* title = platform::find(*item, "title");
  if (!title) return kMinRowHeight;
  // Every row asks when the list is filled: the title as it stands, not a copy.
  if (title->is_string()) return rowHeightForTitle(title->get_ref<const std::string&>());
  return rowHeightForTitle(platform::stringValue(*title));
}

}  // namespace zv
