/*
 * Builds the help list's screen and rows in code and fills them with numbered steps. The builders
 * are registered under interface file names, and they hand what they made to the owner through its
 * masterTableView and tblCell fields. openHelp fills the texts, numbers and colours before it
 * opens the screen, because viewDidLoad reloads the table from them. The row code then reads the
 * same arrays by row index.
 */
#include "framework/screens/DetailTableViewContoller.h"

#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Screen.h"

namespace zv {

// The identifier has to match the one cellForRowAtIndexPath dequeues with, or no row would be
// found for reuse.
DetailTableViewCell::DetailTableViewCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> DetailTableViewCell::loadInterfaceFile(platform::Responder& owner) {
  auto cell = std::make_shared<DetailTableViewCell>();
  cell->setFrame(platform::Rect(0, 0, 320, DetailTableViewContoller::kRowHeight));
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  const auto& content = cell->contentView();

  // The number sits centred in the 74-point row: 17 above, 40 high, 17 below. It ends at x 50, and
  // the text runs from 60 to 310, leaving 10 points at the right of the 320-point row.
  auto count = std::make_shared<platform::Label>(platform::Rect(10, 17, 40, 40));
  count->font = platform::Font::boldSystemFont(28);
  count->textAlignment = platform::TextAlignment::Center;
  count->backgroundColor = platform::Color::clear();
  content->addSubview(count);

  auto detail = std::make_shared<platform::Label>(platform::Rect(60, 0, 250, DetailTableViewContoller::kRowHeight));
  detail->font = platform::Font::boldSystemFont(17);
  detail->numberOfLines = 2;
  detail->backgroundColor = platform::Color::clear();
  // On a wider row the text column takes the extra width, while the number column keeps its size.
  detail->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(detail);

  cell->lblCount = count;
  cell->lblDetail = detail;
  // cellForRowAtIndexPath picks the row up from tblCell and ignores the load's return value. With
  // an owner of another class the row is just returned.
  if (auto* screen = dynamic_cast<DetailTableViewContoller*>(&owner)) screen->tblCell = cell;
  return cell;
}

DetailTableViewContoller::DetailTableViewContoller()
    : ViewController(platform::Screen::main().isPad() ? kTabletInterfaceFile : kInterfaceFile) {}

std::shared_ptr<platform::View> DetailTableViewContoller::loadInterfaceFile(platform::Responder& owner) {
  // The size comes from the running device, so one builder serves both the phone and the tablet
  // name.
  platform::Rect frame = platform::Screen::main().applicationFrame();
  auto root = std::make_shared<platform::View>(platform::Rect(0, 0, frame.width(), frame.height()));
  root->backgroundColor = platform::Color::whiteColor();
  auto table = std::make_shared<platform::TableView>(root->bounds(), platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  root->addSubview(table);
  if (auto* screen = dynamic_cast<DetailTableViewContoller*>(&owner)) screen->masterTableView = table;
  return root;
}

void DetailTableViewContoller::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(DetailTableViewCell::kInterfaceFile, DetailTableViewCell::loadInterfaceFile);
  layouts.add(kInterfaceFile, loadInterfaceFile);
  layouts.add(kTabletInterfaceFile, loadInterfaceFile);
}

std::shared_ptr<DetailTableViewContoller> DetailTableViewContoller::openHelp(platform::ViewController& opener,
                                                                             const RowColours& colours,
                                                                             const std::vector<std::string>& steps) {
  auto help = std::make_shared<DetailTableViewContoller>();
  for (const auto& step : steps) {
    help->masterData.push_back(localizedString(step));
    // Counted after the text is added, so the first step gets "1" and three steps get "1", "2",
    // "3". Both arrays grow together, which keeps number and text at the same index.
    help->masterDataCounter.push_back(std::to_string(help->masterData.size()));
  }
  help->oddRowTextColour = colours.oddRowTextColour;
  help->evenRowTextColour = colours.evenRowTextColour;
  help->oddRowColour = colours.oddRowColour;
  help->evenRowColour = colours.evenRowColour;
  help->setTitle(localizedString("Help"));
  Commons::setTitleTextColorLike(*help, opener);
  // The list is returned even when it was not pushed, either because the container took it or
  // because the opener has no navigation controller.
  listings::openScreen(opener, help);
  return help;
}

void DetailTableViewContoller::viewDidLoad() {
  ViewController::viewDidLoad();
  if (!masterTableView) return;
  masterTableView->setDataSource(weakAs<platform::TableViewDataSource>().lock());
  masterTableView->setDelegate(weakAs<platform::TableViewDelegate>().lock());
  masterTableView->reloadData();
}

void DetailTableViewContoller::viewDidUnload() {
  ViewController::viewDidUnload();
  // The step arrays and colours stay, so a view loaded again shows the same list in a new table.
  masterTableView.reset();
  tblCell.reset();
}

std::shared_ptr<platform::TableViewCell> DetailTableViewContoller::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  const bool odd = indexPath.row % 2 != 0;  // the 2nd, 4th ... rows
  // The plain fallback cell below carries the same identifier; the cast turns it into null, so it
  // is never filled as a step row.
  auto cell = std::dynamic_pointer_cast<DetailTableViewCell>(tableView.dequeueReusableCell("Cell"));
  if (!cell) {
    platform::LayoutRegistry::shared().load(DetailTableViewCell::kInterfaceFile, *this);
    // Moving empties tblCell, so a later load that delivers nothing can't hand out this row a
    // second time.
    cell = std::move(tblCell);
    if (!cell) return std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "Cell");
  }
  // Every time, not only for a new cell: a reused row keeps background and
  // text of the same parity.
  auto background = std::make_shared<platform::View>(cell->frame());
  // The flag is about the index, which starts at 0, while the colours count rows from 1. Index 0
  // is the first row and takes oddRowColour; index 1 is the second and takes evenRowColour.
  background->backgroundColor = odd ? evenRowColour : oddRowColour;
  cell->setBackgroundView(background);
  auto r = static_cast<std::size_t>(indexPath.row);
  // The arrays are public and may differ in length, so each is checked by itself. Writing an empty
  // string also clears what a reused row showed before.
  cell->lblCount->text = r < masterDataCounter.size() ? masterDataCounter[r] : std::string();
  cell->lblDetail->text = r < masterData.size() ? masterData[r] : std::string();
  platform::Color text = odd ? evenRowTextColour : oddRowTextColour;
  cell->lblCount->textColor = text;
  cell->lblDetail->textColor = text;
  return cell;
}

}  // namespace zv
