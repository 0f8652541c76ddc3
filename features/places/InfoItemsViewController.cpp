/*
 * Lists items from a feed chosen by tab and section, and opens an item's page on a tap or for a
 * pending item_id. viewDidLoad sets the feed and cell class, populateCell fills the rows, and
 * showRefreshButton puts a background behind the table and looks for the pending item. The first
 * row with a picture sets hasImages, which changes the height given for the rows, so the table is
 * reloaded. Pictures arrive as base64 text and are decoded asynchronously into thumbnails_;
 * another reload then brings them into their cells.
 */
#include "features/places/InfoItemsViewController.h"

#include "features/places/InfoDetailViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/helpers/ZembraKitView.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"

namespace zv {
namespace {

// The items list's own background when it has no other; read once.
std::shared_ptr<platform::Image> builtInBackground() {
  // A missing file gives null, and that result is kept as well, so the bundle is not asked again.
  static std::shared_ptr<platform::Image> picture = [] {
    auto path = platform::Bundle::mainBundle()->pathForResource("background-Reservation", "png");
    return path ? platform::Image::fromFile(*path) : nullptr;
  }();
  return picture;
}

}  // namespace

std::string InfoItemsViewController::itemsFeedURL() const {
  ContentRequest::Args args = ContentRequest::standardArgs(
      tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg | ContentRequest::kDeviceArg);
  // Section 0 is the whole tab: no id at all.
  if (sectionID != 0) args["id"] = std::to_string(sectionID);
  // Section 2 of tab 60 asks with id=2 and tab_id=60.
  return ContentRequest::feedURL("info_items", args);
}

// Both populateCell and heightForRowAtIndexPath decide by this, so a label's line count and its
// row's height agree.
bool InfoItemsViewController::titleNeedsTwoLines(const std::string& title) {
  double width = platform::Device::isPad() ? 700 : 250;
  return platform::measureText(title, platform::Font::systemFont(17), width).height > 25;
}

void InfoItemsViewController::viewDidLoad() {
  useFeedBackground = true;
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  // The address is built from tab_id and sectionID here, so both must be set before the view
  // loads.
  feedURL = itemsFeedURL();
  useSections = true;
  masterTableCellClass = StandardTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  PullToRefreshTableViewController::viewDidLoad();
}

void InfoItemsViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                           const platform::Value& item, platform::IndexPath) {
  // A row being filled during a pull is taken as the end of the refresh.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<StandardTableCell>(cell);
  if (!row) return;
  std::string title = platform::stringValue(item, "title");
  row->lblName->text = title;
  bool twoLines = titleNeedsTwoLines(title);
  row->lblName->numberOfLines = twoLines ? 2 : 1;
  std::string picture = platform::stringValue(item, "image");
  if (!picture.empty() && !hasImages) {
    // Set before the reload is posted, so the rows filled by that reload do not post another.
    hasImages = true;
    // Every row takes the taller height, once this row has been filled.
    std::weak_ptr<InfoItemsViewController> weak = sharedAs<InfoItemsViewController>();
    // Posted rather than called, because the table is in the middle of asking for this cell.
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock(); self && self->masterTableView) self->masterTableView->reloadData();
    });
  }
  // Set from the cell's layout each time: cells are reused.
  platform::Rect f = row->lblName->frame();
  // A title of two lines starts higher, at 8 instead of 15, to make room for the second.
  double y = twoLines ? 8 : 15;
  if (!picture.empty()) {
    // Starting at 85 leaves the left side to the thumbnail; rows without a picture start at 10.
    row->lblName->setFrame(platform::Rect(85, y, 200, f.height()));
    auto found = thumbnails_.find(picture);
    row->thumbnail_image->image = found != thumbnails_.end() ? found->second : nullptr;
    if (found == thumbnails_.end()) {
      // The null entry marks this picture as begun, so refilling the row does not decode it again.
      // It also stays when decoding fails, which leaves the thumbnail blank without another try.
      // Rows with the same picture text share one entry.
      thumbnails_[picture] = nullptr;
      if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(picture)) {
        std::weak_ptr<InfoItemsViewController> weak = sharedAs<InfoItemsViewController>();
        // The screen may be gone when decoding ends, hence the weak pointer. The cell is not
        // captured, since by then it may show another item; the reload makes populateCell find the
        // picture by its text.
        decodeImageData(std::move(*bytes), [weak, picture](std::shared_ptr<platform::Image> decoded) {
          auto self = weak.lock();
          if (!self || !decoded) return;
          self->thumbnails_[picture] = decoded;
          if (self->masterTableView) self->masterTableView->reloadData();
        });
      }
    }
  } else {
    // A reused cell may still carry the picture of its earlier row.
    row->thumbnail_image->image.reset();
    row->lblName->setFrame(platform::Rect(10, y, 280, f.height()));
  }
  auto featureText = ObjectStore::objectStore().get<platform::Color>("FeatureTextColor");
  // A colour with zero alpha counts as none, and the label keeps the one it has.
  if (featureText.a > 0) row->lblName->textColor = featureText;
  ZembraKitView::setRadius(*row->thumbnail_image, 5);
  row->nextArrowImageView->image = listings::buttonTinted("rectangularNextArrow.png");
  row->accessoryType = platform::TableViewCellAccessoryType::None;
}

std::optional<double> InfoItemsViewController::heightForRowAtIndexPath(platform::TableView& tableView,
                                                                       platform::IndexPath indexPath) {
  if (tableIsEmpty) return PullToRefreshTableViewController::heightForRowAtIndexPath(tableView, indexPath);
  // Asked before the row is looked at, so a row without a picture also gets 74 once one has been
  // seen. Until then a long title gives 65 and a short one 55.
  if (hasImages) return kImageRowHeight;
  const platform::Value* row = listings::rowAt(*this, indexPath);
  if (!row) return kOneLineRowHeight;
  return titleNeedsTwoLines(platform::stringValue(*row, "title")) ? kTwoLineRowHeight : kOneLineRowHeight;
}

void InfoItemsViewController::showRefreshButton() {
  PullToRefreshTableViewController::showRefreshButton();
  if (!masterTableView) return;
  // No picture of the feed's own: the handed one filling the table, else the built-in one.
  if (!backgroundImageView) {
    // The table's own colour would hide the view placed behind its rows.
    masterTableView->backgroundColor = platform::Color::clear();
    auto picture = backgroundImage ? std::make_shared<platform::ImageView>(backgroundImage)
                                   : std::make_shared<platform::ImageView>(builtInBackground());
    picture->setFrame(masterTableView->bounds());
    picture->contentMode = platform::ContentMode::ScaleAspectFill;
    masterTableView->setBackgroundView(picture);
    masterTableView->reloadData();
  }

  // An empty list leaves item_id pending for a later feed.
  if (tableIsEmpty) return;
  for (std::size_t s = 0; s < masterData.size(); ++s)
    for (std::size_t r = 0; r < masterData[s].size(); ++r) {
      if (item_id > 0 && platform::intValue(masterData[s][r], "id") == item_id) {
        // Cleared before the opening is scheduled, so neither a second row with the same id nor a
        // later refresh opens a page again. With 202 in the second row of the first section, the
        // path is {0, 1}.
        item_id = 0;
        listings::openLater(*this, platform::IndexPath{static_cast<int>(s), static_cast<int>(r)},
                            &InfoItemsViewController::openItem);
      }
    }
}

void InfoItemsViewController::openItem(platform::IndexPath indexPath) {
  // An opening scheduled by openLater runs after a delay, so the row is looked up afresh; a path
  // without a row opens nothing.
  const platform::Value* row = listings::rowAt(*this, indexPath);
  if (!row) return;
  auto detail = std::make_shared<InfoDetailViewController>();
  detail->setTitle(platform::stringValue(*row, "title"));
  setTitleTextColor(*detail);
  detail->itemID = static_cast<int>(platform::intValue(*row, "id"));
  detail->tab_id = tab_id;
  listings::openScreen(*this, detail);
}

}  // namespace zv
