// The table half of AMMasterViewController: sections and rows from the
// loaded list or the search result, the message row, cells and selection.
#include <cstdio>

#include "framework/screens/AMMasterViewController.h"
#include "platform/foundation/Log.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// Width at which the message text is wrapped when its height is measured. The label in messageCell
// takes the width of the view or screen instead, so this number shapes only the row height; a
// label at least this wide needs no more lines than were measured.
constexpr double kMessageWidth = 280;

// The name goes to the bundle whole, with an empty second argument. A name without a path gives
// null, and populateCell then shows no picture.
std::shared_ptr<platform::Image> tableResourceImage(const std::string& name) {
  auto path = platform::Bundle::mainBundle()->pathForResource(name, "");
  return path ? platform::Image::fromFile(*path) : nullptr;
}

}  // namespace

// Turns an index path into its item: the table picks filtered or loaded data, then section and row
// are checked in turn. Null means the message row stands in or an index is out of range. The
// pointer leads into the list's own storage, so don't keep it past a load or a new search.
const platform::Value* AMMasterViewController::itemAt(const platform::TableView& tableView,
                                                      platform::IndexPath indexPath) const {
  if (tableIsEmpty) return nullptr;
  const auto& data = isSearchTable(tableView) ? filteredData : masterData;
  if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= data.size()) return nullptr;
  const auto& rows = data[static_cast<std::size_t>(indexPath.section)];
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return nullptr;
  return &rows[static_cast<std::size_t>(indexPath.row)];
}

// While tableIsEmpty is set, this and numberOfRowsInSection both answer 1 for either table,
// whatever the data holds, which makes room for the message row at section 0, row 0.
int AMMasterViewController::numberOfSectionsInTableView(platform::TableView& tableView) {
  if (tableIsEmpty) return 1;
  return static_cast<int>((isSearchTable(tableView) ? filteredData : masterData).size());
}

int AMMasterViewController::numberOfRowsInSection(platform::TableView& tableView, int section) {
  if (tableIsEmpty) return 1;
  const auto& data = isSearchTable(tableView) ? filteredData : masterData;
  if (section < 0 || static_cast<std::size_t>(section) >= data.size()) return 0;
  return static_cast<int>(data[static_cast<std::size_t>(section)].size());
}

// The loaded list has a section title even without useSections, so the flag has to be asked here
// or that title would show above the rows.
std::string AMMasterViewController::titleForHeaderInSection(platform::TableView& tableView, int section) {
  if (tableIsEmpty || !useSections) return "";
  const auto& titles = isSearchTable(tableView) ? filteredSections : masterSections;
  if (section < 0 || static_cast<std::size_t>(section) >= titles.size()) return "";
  return titles[static_cast<std::size_t>(section)];
}

// The index uses the same title lists as the headers, so entry n of the index belongs to section
// n.
std::vector<std::string> AMMasterViewController::sectionIndexTitlesForTableView(platform::TableView& tableView) {
  if (tableIsEmpty || !showIndex) return {};
  return isSearchTable(tableView) ? filteredSections : masterSections;
}

// The cell and its label are built on the first call and kept as members; later calls only put in
// the current text.
std::shared_ptr<platform::TableViewCell> AMMasterViewController::messageCell() {
  if (!emptyTableCell) {
    // Asks isViewLoaded first because view() would load the view just to learn its width.
    double width = isViewLoaded() ? view()->bounds().width() : platform::Screen::main().bounds().width();
    emptyTableCell = std::make_shared<platform::TableViewCell>();
    emptyTableCell->setFrame(platform::Rect(0, 0, width, defaultRowHeight));
    // The label fills the row, which is as tall as the message needs: a
    // fixed 40 points left the retry line of a two-line message undrawn.
    emptyTableLabel = std::make_shared<platform::Label>(platform::Rect(0, 0, width, defaultRowHeight));
    emptyTableLabel->textAlignment = platform::TextAlignment::Center;
    // Zero lines means no limit, so a message with its retry line can wrap as far as it needs.
    emptyTableLabel->numberOfLines = 0;
    emptyTableLabel->lineBreakMode = platform::LineBreakMode::WordWrap;
    // The label starts at defaultRowHeight and grows with the cell once the table gives the row
    // its messageRowHeight.
    emptyTableLabel->autoresizingMask =
        platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
    emptyTableCell->contentView()->addSubview(emptyTableLabel);
  }
  // An empty message stands for a load still under way. messageRowHeight repeats this fallback,
  // and the two texts must stay alike or the row is measured for words it doesn't show.
  emptyTableLabel->text = emptyTableMessage.empty() ? "Loading data... please wait" : emptyTableMessage;
  return emptyTableCell;
}

// Works before messageCell has run, since a fresh label lends its font when there is none yet.
// With a defaultRowHeight of 44, text 18 points high gives 18 + 20 = 38 and the row stays at 44;
// text 36 points high gives a row of 56.
double AMMasterViewController::messageRowHeight() const {
  std::string message = emptyTableMessage.empty() ? "Loading data... please wait" : emptyTableMessage;
  platform::Font font = emptyTableLabel ? emptyTableLabel->font : platform::Label().font;
  double height = platform::measureText(message, font, kMessageWidth, platform::LineBreakMode::WordWrap).height + 20;
  if (logMessages) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", height);
    platform::logInfo(std::string("rowHeight: ") + buf + " for message " + message);
  }
  return std::max(height, static_cast<double>(defaultRowHeight));
}

// Tries the layout, or else the class registered under masterTableCellClass. Whenever that yields
// nothing, such as a layout whose root is not a table cell, a plain subtitle cell steps in, so
// callers never get null.
std::shared_ptr<platform::TableViewCell> AMMasterViewController::makeCell() {
  std::shared_ptr<platform::TableViewCell> cell;
  if (masterTableCellUsesNib) {
    cell = std::dynamic_pointer_cast<platform::TableViewCell>(
        platform::LayoutRegistry::shared().load(masterTableCellClass, *this));
  } else if (masterTableCellClass != "UITableViewCell") {
    cell = platform::ClassRegistry::shared().createAs<platform::TableViewCell>(masterTableCellClass);
  }
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Subtitle, "Cell");
  return cell;
}

// The order of steps matters: the basic look is set first, populateCell fills in the item, and the
// feed tint and text colours come last so that they win over colours populateCell may set.
std::shared_ptr<platform::TableViewCell> AMMasterViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                     platform::IndexPath indexPath) {
  if (tableIsEmpty) {
    if (indexPath.row == 0 && indexPath.section == 0) return messageCell();
    return std::make_shared<platform::TableViewCell>();
  }
  const platform::Value* item = itemAt(tableView, indexPath);
  // The identifier is learned from the first cell made, because a cell from a layout or a
  // registered class brings its own; later rows then find cells of that kind to reuse.
  auto cell = tableView.dequeueReusableCell(rowCellIdentifier_);
  if (!cell) {
    cell = makeCell();
    rowCellIdentifier_ = cell->reuseIdentifier();
  }
  if (!item) return cell;

  // An item whose idKey is missing or null is for reading only: no touch, no highlight, no
  // indicator. Both outcomes are written out each time because a reused cell still has the
  // settings of its previous row.
  const platform::Value* id = platform::find(*item, idKey);
  bool selectable = id && !id->is_null();
  cell->userInteractionEnabled = selectable;
  cell->selectionStyle =
      selectable ? platform::TableViewCellSelectionStyle::Blue : platform::TableViewCellSelectionStyle::None;
  cell->accessoryType = selectable && !platform::Screen::main().isPad()
                            ? platform::TableViewCellAccessoryType::DisclosureIndicator
                            : platform::TableViewCellAccessoryType::None;
  bool odd = indexPath.row % 2 == 0;  // the first row counts as odd
  // Alternating colours take the disclosure indicator away even from rows that can be opened.
  if (useAlternatingBackgroundColours) {
    cell->accessoryType = platform::TableViewCellAccessoryType::None;
    cell->contentView()->backgroundColor = odd ? oddRowColour : evenRowColour;
  }
  populateCell(cell, *item, indexPath);
  if (tintRowsOverFeedBackground && showsFeedBackground()) {
    // Half-transparent rows over the feed background. Cells once took their
    // table's colour, which is clear behind a picture; ours are white of
    // their own, so the row says it itself.
    auto tint = std::make_shared<platform::View>(cell->frame());
    tint->backgroundColor = odd ? oddRowColour : evenRowColour;
    tint->alpha = 0.5;
    cell->setBackgroundView(tint);
    // Both colours must be clear, including the one the alternating step may just have painted, or
    // they would cover the tint behind them.
    cell->backgroundColor = platform::Color::clear();
    cell->contentView()->backgroundColor = platform::Color::clear();
  }
  // Reaches only labels lying directly in the content view; labels nested deeper keep their own
  // colour.
  if (useTextColours) {
    for (const auto& sub : cell->contentView()->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(sub))
        label->textColor = odd ? oddRowTextColour : evenRowTextColour;
  }
  return cell;
}

void AMMasterViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                          const platform::Value& item, platform::IndexPath) {
  cell->textLabel()->text = platform::stringValue(item, titleKey);
  if (auto& detail = cell->detailTextLabel()) detail->text = platform::stringValue(item, subtitleKey);
  // Set to null when the item names no picture, so that a reused cell drops the one from its
  // earlier row.
  cell->imageView()->image =
      platform::isNonEmptyString(item, localImageKey) ? tableResourceImage(platform::stringValue(item, localImageKey)) : nullptr;
  if (platform::has(item, "titleLines"))
    cell->textLabel()->numberOfLines = static_cast<int>(platform::intValue(item, "titleLines"));
  if (cell->detailTextLabel() && platform::has(item, "subtitleLines"))
    cell->detailTextLabel()->numberOfLines = static_cast<int>(platform::intValue(item, "subtitleLines"));
}

// The message row is measured, an item may bring its own height under rowHeightKey, and the rest
// get defaultRowHeight. A null height counts as none.
std::optional<double> AMMasterViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                     platform::IndexPath indexPath) {
  if (tableIsEmpty) return messageRowHeight();
  const platform::Value* item = itemAt(tableView, indexPath);
  if (item) {
    const platform::Value* height = platform::find(*item, rowHeightKey);
    if (height && !height->is_null()) return platform::doubleValue(*height);
  }
  return static_cast<double>(defaultRowHeight);
}

// Gives the labels the colour cellForRowAtIndexPath gave the content view, so the parity test here
// must match the one there. Cells from a layout are left as they are.
void AMMasterViewController::willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                                             platform::IndexPath indexPath) {
  if (tableIsEmpty || !useAlternatingBackgroundColours || masterTableCellUsesNib) return;
  platform::Color colour = indexPath.row % 2 == 0 ? oddRowColour : evenRowColour;
  cell.textLabel()->backgroundColor = colour;
  if (cell.detailTextLabel()) cell.detailTextLabel()->backgroundColor = colour;
}

// Returning nullopt refuses the selection, by the same id rule that cellForRowAtIndexPath uses.
// The message row has no item but must pass, or a tap on it could not start a retry.
std::optional<platform::IndexPath> AMMasterViewController::willSelectRowAtIndexPath(platform::TableView& tableView,
                                                                                   platform::IndexPath indexPath) {
  if (tableIsEmpty) return indexPath;
  const platform::Value* item = itemAt(tableView, indexPath);
  const platform::Value* id = item ? platform::find(*item, idKey) : nullptr;
  if (!id || id->is_null()) return std::nullopt;
  return indexPath;
}

void AMMasterViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  note("Touched row: " + std::to_string(indexPath.row));
  tableView.deselectRowAtIndexPath(indexPath, true);
  // A tap on the message row asks for the feed again, except while a load is running.
  if (tableIsEmpty && indexPath.row == 0 && !feedLoad.isLoading()) refreshData();
  if (!tableIsEmpty) openRow(indexPath);
}

}  // namespace zv
