/*
 * Fetches a list of rewards, shows it as a table and pushes a stamp card for the chosen row. A
 * load runs from refreshData through loyaltiesArrived to endLoading, on failure as on success, so
 * the overlay goes away either way. The row methods and the card opening share the loyalties list,
 * which is emptied when a load starts and filled from a good reply, so they test their index
 * against it. Opening without a tap is decided while a cell is filled, then passes through the run
 * loop.
 */
#include "features/loyalty/LoyaltyTabViewController.h"

#include "features/loyalty/LoyaltyDataCell.h"
#include "features/loyalty/LoyaltyViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

using platform::Value;

void LoyaltyTabViewController::registerClass() {
  // The registry runs this on each screen it builds: tab_id goes into the request address, and
  // item_id names the reward to open unasked, with values below 1 meaning none.
  TabScreenRegistry::add<LoyaltyTabViewController>(
      [](LoyaltyTabViewController& screen, const TabScreenRegistry::Tab& tab) {
        screen.tab_id = static_cast<int>(tab.tab_id());
        screen.item_id = static_cast<int>(tab.item_id());
      });
  // cellForRowAtIndexPath loads the cell by this same name, so the layout must be registered
  // before the first row is drawn.
  platform::LayoutRegistry::shared().add(LoyaltyDataCell::kInterfaceFile, LoyaltyDataCell::loadInterfaceFile);
}

// Put together again for each load, because tab_id is set only after the screen has been
// constructed.
std::string LoyaltyTabViewController::loyaltiesURL() const {
  return ContentRequest::address("loyalties") +
         ContentRequest::query(ContentRequest::standardArgs(
             tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg | ContentRequest::kVersionArg));
}

void LoyaltyTabViewController::viewDidLoad() {
  loyalties.clear();
  // The list base finds this load under way and starts none of its own.
  feedURL = loyaltiesURL();
  refreshData();
  PullToRefreshTableViewController::viewDidLoad();
  std::weak_ptr<LoyaltyTabViewController> weak = sharedAs<LoyaltyTabViewController>();
  auto tint = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  // Decoding may end after the screen is gone, hence the weak pointer. A cell takes arrowPicture_
  // when it is filled, so rows drawn before the picture arrived need the reload to get their
  // arrow.
  decodeBundleImage("rectangularNextArrow.png", [weak, tint](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    self->arrowPicture_ = Commons::imageWithOverlayColor(tint, image);
    if (self->masterTableView) self->masterTableView->reloadData();
  });
}

void LoyaltyTabViewController::loadData(bool useCache) {
  // The base's load: it finds the rewards request under way and only
  // starts its spinner, which stops when the request ends.
  PullToRefreshTableViewController::loadData(useCache);
}

void LoyaltyTabViewController::refreshData() {
  loyalties.clear();
  feedURL = loyaltiesURL();
  // An empty buffer that receives no bytes here: that it exists marks the load as running, until
  // endLoading resets it.
  activeDownload = platform::Data();
  std::weak_ptr<LoyaltyTabViewController> weak = sharedAs<LoyaltyTabViewController>();
  loyaltiesLoad.fromNetwork({feedURL, 0, {}, std::nullopt}, [weak](const FeedResult& result) {
    if (auto self = weak.lock()) self->loyaltiesArrived(result);
  });
  // The old overlay goes first; a second load would otherwise replace the only pointer to it and
  // leave it on the screen.
  if (activityController) activityController->dismissActivity();
  if (isViewLoaded())
    activityController = ISActivityOverlayController::presentActivityOverViewController(
        sharedAs<platform::ViewController>(), localizedString("Loading..."));
  // The table must forget its rows as soon as the list is empty, or it would still offer rows that
  // have no reward behind them.
  if (masterTableView) masterTableView->reloadData();
}

void LoyaltyTabViewController::loyaltiesArrived(const FeedResult& result) {
  // An error page is a failure too, not an empty list of rewards, and so is
  // a reply that holds no list of them ({}, an error object, a cut reply).
  const Value* items = result.reply ? platform::find(*result.reply, "rewardItems") : nullptr;
  if (!items || !items->is_array()) {
    // The overlay is taken down before the alert goes up. The list stays as refreshData left it,
    // empty.
    endLoading();
    auto alert = std::make_shared<platform::AlertView>(
        localizedString("Error"), localizedString("There was an error getting data, please try again."), nullptr,
        localizedString("Ok"));
    alert->show();
    return;
  }
  // Replaces whatever is there, so that two replies landing one after the other do not add up.
  // Entries that are not objects are dropped: an object, a null and an object give two rows, so a
  // row number counts kept rewards, not entries of the reply.
  loyalties.clear();
  for (const Value& item : *items)
    if (item.is_object()) loyalties.push_back(item);
  endLoading();
}

// The common end of a load. The list must be in its final state before this is called, since the
// table is reloaded from it here.
void LoyaltyTabViewController::endLoading() {
  activeDownload.reset();
  tableIsEmpty = false;
  if (activityController) activityController->dismissActivity();
  activityController.reset();
  if (masterTableView) masterTableView->reloadData();
  doneLoadingTableViewData();
  if (activityIndicator) activityIndicator->stopAnimating();
}

void LoyaltyTabViewController::viewWillAppear(bool animated) {
  PullToRefreshTableViewController::viewWillAppear(animated);
  // Fills the visible rows again, which also repeats the test for opening a card unasked;
  // firstTimeInside and item_id are what stop it there.
  if (masterTableView) masterTableView->reloadData();
}

void LoyaltyTabViewController::viewDidAppear(bool animated) {
  PullToRefreshTableViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  // Without the premium design the flag is dropped at each appearance, so a later fill of a single
  // reward's row may open its card again; with that design it stays set.
  if (!shell || !shell->premiumDesignEnabled) firstTimeInside = false;
}

// --- table

int LoyaltyTabViewController::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int LoyaltyTabViewController::numberOfRowsInSection(platform::TableView&, int section) {
  return section == 0 ? static_cast<int>(loyalties.size()) : 0;
}

std::optional<double> LoyaltyTabViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) {
  return kRowHeight;
}

std::shared_ptr<platform::TableViewCell> LoyaltyTabViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<LoyaltyDataCell>(tableView.dequeueReusableCell(
      LoyaltyDataCell::kReuseIdentifier));
  if (!cell)
    cell = std::dynamic_pointer_cast<LoyaltyDataCell>(
        platform::LayoutRegistry::shared().load(LoyaltyDataCell::kInterfaceFile, *this));
  // Guards every use of the list below. A row beyond its end gets a cell with no content instead
  // of reading past the vector.
  if (!cell || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= loyalties.size()) return cell;
  const Value& item = loyalties[static_cast<std::size_t>(indexPath.row)];
  cell->rewardTitle->text = platform::stringValue(item, "text");
  if (useAlternatingBackgroundColours) {
    cell->accessoryType = platform::TableViewCellAccessoryType::None;
    cell->contentView()->backgroundColor = rowColour(indexPath.row);
  }
  if (useTextColours)
    for (const auto& v : cell->contentView()->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(v)) label->textColor = rowTextColour(indexPath.row);

  // Both marks change before the delay starts, so a reload within that half second cannot queue a
  // second card. With item_id 7, the row whose id is 7 sets it to 0 and no later row matches.
  if (loyalties.size() == 1 && !firstTimeInside) {
    firstTimeInside = true;
    openLater(indexPath);
  } else if (item_id >= 1 && platform::intValue(item, "id") == item_id) {
    item_id = 0;
    openLater(indexPath);
  }
  cell->nextArrowImageView->image = arrowPicture_;
  return cell;
}

// Posting keeps the card from being pushed inside the table's own request for a cell. The index is
// copied, and moveToLoyaltyDetailVC tests it again because the list may have changed meanwhile.
void LoyaltyTabViewController::openLater(platform::IndexPath indexPath) {
  std::weak_ptr<LoyaltyTabViewController> weak = sharedAs<LoyaltyTabViewController>();
  platform::RunLoop::main().postAfter(platform::Duration(kOpenDelaySeconds), [weak, indexPath] {
    if (auto self = weak.lock()) self->moveToListController(indexPath);
  });
}

void LoyaltyTabViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  moveToLoyaltyDetailVC(indexPath.section, indexPath.row, false);
}

void LoyaltyTabViewController::moveToListController(platform::IndexPath indexPath) {
  moveToLoyaltyDetailVC(indexPath.section, indexPath.row, false);
}

void LoyaltyTabViewController::moveToLoyaltyDetailVC(int, int row, bool) {
  if (row < 0 || static_cast<std::size_t>(row) >= loyalties.size()) return;
  // A reference, so the background copied below is written into the list itself and not just into
  // this card's data. If the first reward has no background, the row keeps its own.
  Value& item = loyalties[static_cast<std::size_t>(row)];
  if (platform::stringValue(item, "text") == kNoLoyalty) return;
  auto card = std::make_shared<LoyaltyViewController>();
  // Every card shows the first reward's background picture.
  if (row > 0)
    if (const Value* background = platform::find(loyalties.front(), "background")) item["background"] = *background;
  // The reward has to be set before the screen opens, as the card builds its squares from it when
  // it is about to appear.
  card->setRewardItem(item);
  card->setTitle(localizedString("Coupon"));
  listings::openScreen(*this, card);
  firstTimeInside = true;
}

}  // namespace zv
