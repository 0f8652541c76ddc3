/*
 * Lists the places of masterData's "poi" array in a table, with a toolbar button for each colour
 * group that has places. populateData sorts the places into three group lists and fills arrayList,
 * the rows now shown; swapPins adds a group to arrayList or takes it out. Rows, taps and the info
 * button all index arrayList, so the table is reloaded after each change to it. Tapping a row
 * opens the place on its own map, while the info button opens its description as a web page.
 * masterData has to be set before the view loads, or populateData called again afterwards.
 */
#include "features/places/AroundUsListViewController.h"

#include <algorithm>

#include "features/places/AroundUsDetailView.h"
#include "features/places/AroundUsViewController.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::Value;

AroundUsCellView::AroundUsCellView() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> AroundUsCellView::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<AroundUsCellView>();
  cell->setFrame(Rect(0, 0, 320, 60));
  const auto& content = cell->contentView();
  auto name = std::make_shared<platform::Label>(Rect(10, 8, 250, 24));
  name->font = platform::Font::boldSystemFont(16);
  name->backgroundColor = platform::Color::clear();
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(name);
  auto group = std::make_shared<platform::Label>(Rect(10, 32, 250, 20));
  group->font = platform::Font::systemFont(13);
  group->backgroundColor = platform::Color::clear();
  group->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(group);
  auto icon = std::make_shared<platform::ImageView>(Rect(276, 15, 30, 30));
  icon->contentMode = platform::ContentMode::ScaleAspectFit;
  icon->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(icon);
  // The button has no picture of its own and lies over the icon, added after it. It spans x 266 to
  // 316 against the icon's 276 to 306, which gives the tap area 10 points more on every side.
  auto info = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(266, 5, 50, 50));
  info->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(info);
  cell->lblPlaceName = name;
  // This label shows the place's category, not a distance; cellForRowAtIndexPath fills it.
  cell->lblDistance = group;
  cell->btnInfoImageView = icon;
  cell->btnInfo = info;
  return cell;
}

AroundUsListViewController::AroundUsListViewController() : ViewController(kInterfaceFile) {}

std::shared_ptr<platform::View> AroundUsListViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(Rect(0, 0, 320, 416));
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  // The table ends where the toolbar begins. Both resize with the view, and the toolbar's flexible
  // top margin keeps it at the bottom.
  auto table = std::make_shared<platform::TableView>(Rect(0, 0, 320, 416 - platform::Toolbar::kHeight),
                                                     platform::TableViewStyle::Plain);
  table->autoresizingMask = view->autoresizingMask;
  view->addSubview(table);
  auto bar = std::make_shared<platform::Toolbar>(Rect(0, 416 - platform::Toolbar::kHeight, 320, platform::Toolbar::kHeight));
  bar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  view->addSubview(bar);
  // Table, toolbar and the table's callbacks are tied to the owner only when it is this screen;
  // any other owner gets the bare view.
  if (auto* screen = dynamic_cast<AroundUsListViewController*>(&owner)) {
    screen->masterTableView = table;
    screen->toolbar = bar;
    table->setDataSource(screen->sharedAs<platform::TableViewDataSource>());
    table->setDelegate(screen->sharedAs<platform::TableViewDelegate>());
  }
  return view;
}

void AroundUsListViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  Value settings = platform::UserDefaults::standard().objectForKey("settings");
  oddRowTextColour = Commons::colorWithHexString(stringValue(settings, "OddRowTextColor"));
  evenRowTextColour = Commons::colorWithHexString(stringValue(settings, "EvenRowTextColor"));
  evenRowColour = Commons::colorWithHexString(stringValue(settings, "EvenRowColor"));
  oddRowColour = Commons::colorWithHexString(stringValue(settings, "OddRowColor"));
  useTextColours = platform::boolValue(settings, "UseTextColors");
  // The setting strings are compared, not the parsed colours. Two equal strings turn the row
  // painting off, and with it the row text colours.
  useAlternatingRowColours = stringValue(settings, "OddRowColor") != stringValue(settings, "EvenRowColor");
  populateData();
}

void AroundUsListViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // A missing shell counts as an older app version. The same test in viewWillDisappear brings the
  // ad back.
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->hideAdView();
}

void AroundUsListViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->showAdView();
}

// Returns the list itself, so callers can add to it. A number that is neither green nor purple
// gives the red list.
std::vector<Value>& AroundUsListViewController::groupPlaces(int group) {
  return group == aroundus::kGreen ? m_arrGreen : group == aroundus::kPurple ? m_arrPurple : m_arrRed;
}

bool& AroundUsListViewController::groupShown(int group) {
  return group == aroundus::kGreen ? m_showGreen : group == aroundus::kPurple ? m_showPurple : m_showRed;
}

void AroundUsListViewController::populateData() {
  m_arrRed.clear();
  m_arrGreen.clear();
  m_arrPurple.clear();
  arrayList.clear();
  // Every group starts shown, matching arrayList, which is about to receive all places. swapPins
  // relies on these flags agreeing with the rows.
  m_showRed = m_showGreen = m_showPurple = true;
  const Value* poi = platform::find(masterData, "poi");
  if (poi && poi->is_array() && !poi->empty()) {
    for (const Value& place : *poi) {
      // Each place is stored twice: in its group, which is kept for showing it again, and in
      // arrayList, in the order of the reply.
      groupPlaces(aroundus::groupOf(masterData, place)).push_back(place);
      arrayList.push_back(place);
    }
    if (toolbar) {
      groupButtons_.clear();
      // Flexible spaces at both ends keep the group buttons centred.
      std::vector<std::shared_ptr<platform::BarButtonItem>> items{
          std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr)};
      // The screen owns the buttons, and the buttons own these callbacks. A strong reference here
      // would form a cycle and keep the screen alive.
      std::weak_ptr<AroundUsListViewController> weak = sharedAs<AroundUsListViewController>();
      for (auto group : {aroundus::kRed, aroundus::kGreen, aroundus::kPurple}) {
        if (groupPlaces(group).empty()) continue;
        auto button = aroundus::groupButton(masterData, group, [weak, group] {
          if (auto self = weak.lock()) self->swapPins(group);
        });
        groupButtons_.push_back(button);
        items.push_back(std::make_shared<platform::BarButtonItem>(button));
      }
      items.push_back(std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr));
      toolbar->setItems(items);
    }
  }
  if (masterTableView) masterTableView->reloadData();
}

// Flips one group between shown and hidden. A group shown again goes to the end instead of its
// former rows: with R1, G1, R2, hiding red leaves G1, and showing it again gives G1, R1, R2.
void AroundUsListViewController::swapPins(int group) {
  bool& shown = groupShown(group);
  shown = !shown;
  // The toolbar button is found by its tag and dimmed to half while its group is hidden.
  for (const auto& button : groupButtons_)
    if (button->tag == group) button->alpha = shown ? 1.0 : 0.5;
  // Hiding leaves this list untouched, so the group can be put back from it without reading
  // masterData again.
  const auto& places = groupPlaces(group);
  if (shown) {
    arrayList.insert(arrayList.end(), places.begin(), places.end());
  } else {
    // The group's places are the ones whose group it is: same place texts
    // in two groups cannot happen, as the group follows from the place.
    std::erase_if(arrayList, [&](const Value& place) { return aroundus::groupOf(masterData, place) == group; });
  }
  if (masterTableView) masterTableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> AroundUsListViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<AroundUsCellView>(tableView.dequeueReusableCell("Cell"));
  // No reusable cell of this type is at hand, so one is built and given its tap handler; reused
  // cells already have theirs.
  if (!cell) {
    cell = std::dynamic_pointer_cast<AroundUsCellView>(AroundUsCellView::loadInterfaceFile(*this));
    // One recogniser for the cell's life: it reads the row from the button's tag.
    std::weak_ptr<AroundUsListViewController> weak = sharedAs<AroundUsListViewController>();
    // The button owns the recogniser, so the handler holds the button weakly to avoid a cycle.
    std::weak_ptr<platform::Button> button = cell->btnInfo;
    cell->btnInfo->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weak, button](platform::GestureRecognizer&) {
          auto self = weak.lock();
          auto info = button.lock();
          if (self && info) self->displayPOIInfo(info->tag);
        }));
  }
  int r = indexPath.row;
  // A row outside arrayList still gets a cell, with whatever it held before, as the table needs
  // one.
  if (r < 0 || r >= static_cast<int>(arrayList.size())) return cell;
  const Value& place = arrayList[static_cast<std::size_t>(r)];
  if (useAlternatingRowColours) {
    auto background = std::make_shared<platform::View>(cell->bounds());
    // Rows count from 0 here but from 1 in the setting names: row 0 takes the odd colours, row 1
    // the even ones.
    background->backgroundColor = r % 2 ? evenRowColour : oddRowColour;
    cell->setBackgroundView(background);
    if (useTextColours) {
      cell->lblPlaceName->textColor = r % 2 ? evenRowTextColour : oddRowTextColour;
      cell->lblDistance->textColor = r % 2 ? evenRowTextColour : oddRowTextColour;
    }
  }
  cell->lblPlaceName->text = stringValue(place, "name");
  // The group's key with "_title" added names the field of masterData that holds the category's
  // title.
  std::string title =
      stringValue(masterData, std::string(aroundus::groupKey(aroundus::groupOf(masterData, place))) + "_title");
  cell->lblDistance->text = localizedString("Category") + ": " + title;
  if (useTextColours) cell->btnInfoImageView->image = listings::buttonTinted("icon_information.png");
  // Set on every call, since a reused cell moves to another row and the tap handler finds its
  // place through this tag.
  cell->btnInfo->tag = r;
  return cell;
}

// The row comes from a button's tag and is checked against the present arrayList, which may have
// become shorter since the tag was set.
void AroundUsListViewController::displayPOIInfo(int row) {
  if (row < 0 || row >= static_cast<int>(arrayList.size())) return;
  // A copy, so the description read after the page opens does not depend on arrayList staying
  // unchanged.
  const Value place = arrayList[static_cast<std::size_t>(row)];
  auto page = std::make_shared<WebViewController>();
  listings::openScreen(*this, page);
  // Called for its effect, not its result: the page's view is asked for before webview is read,
  // and the text is loaded only if webview is there.
  page->view();
  if (page->webview)
    page->webview->loadHTMLString("<meta name='viewport' content='width=320' /> " + stringValue(place, "description") +
                                  " ");
}

void AroundUsListViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                         platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(arrayList.size())) return;
  const Value& place = arrayList[static_cast<std::size_t>(indexPath.row)];
  auto detail = std::make_shared<AroundUsDetailView>();
  // Place and colour are handed over before the screen opens, because the detail screen draws its
  // pin from them as it appears.
  detail->setDict(place);
  // The group number doubles as the pin's colour code, so it is passed on with only a change of
  // type.
  detail->pinColour = static_cast<unsigned>(aroundus::groupOf(masterData, place));
  listings::openScreen(*this, detail);
}

}  // namespace zv
