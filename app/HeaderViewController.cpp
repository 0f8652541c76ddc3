/*
 * Builds the bar at the top of a screen from the stored settings: a tinted toolbar, a title, a
 * back button and, when one is configured, a picture behind them. viewDidLoad creates the toolbar
 * and dressBar fills it without waiting for the picture, which finishedLoadingAnImage later slides
 * underneath. Right-hand buttons and title views may be asked for at any time: until
 * headerLoadedCompletely is set they wait in fields, and dressBar then replays them through the
 * same methods. Those methods place things by counting the toolbar's items, so the order of the
 * items matters.
 */
#include "app/HeaderViewController.h"

#include <algorithm>

#include "app/BundleImage.h"
#include "app/StoredKeys.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/helpers/Commons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace zv {

using platform::BarButtonItem;
using platform::Rect;

namespace {

platform::Value headerSettingsRecord() { return platform::UserDefaults::standard().objectForKey(kSettings); }

std::string setting(const char* key) { return platform::stringValue(headerSettingsRecord(), key); }

std::shared_ptr<BarButtonItem> flexibleSpace() {
  return std::make_shared<BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr);
}

}  // namespace

HeaderViewController::HeaderViewController() = default;

HeaderViewController::~HeaderViewController() {
  // Already null when no picture was configured or when finishedLoadingAnImage has let the loader
  // go.
  listings::dropLoader(globalHeaderImageView);
}

void HeaderViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  double width = view()->bounds().width();
  std::string header = setting("global_header");
  std::string barColour = setting("NavigationBarColor");
  if (!header.empty()) {
    toolBarController = std::make_shared<platform::Toolbar>(Rect(0, 0, width, kHeight));
    toolBarController->tintColor = Commons::colorWithHexString(barColour);
    view()->addSubview(toolBarController);
    globalHeaderImageView = std::make_shared<AsyncImageView>(Rect(0, 0, width, kHeight));
    globalHeaderImageView->tag = kHeaderImageTag;
    globalHeaderImageView->highPirorityQueue = true;
    globalHeaderImageView->delegate = weakAs<AsyncImageViewDelegate>();
    // The bar is dressed at once; its buttons must get the touches.
    globalHeaderImageView->userInteractionEnabled = false;
    view()->addSubview(globalHeaderImageView);
    // The bar is usable before the picture comes, and stays so if it never
    // does: the picture only goes behind what the bar already shows.
    dressBar();
    globalHeaderImageView->loadImageFromURL(header);
  } else if (!barColour.empty()) {
    toolBarController = std::make_shared<platform::Toolbar>(Rect(0, 0, width, kHeight));
    toolBarController->tintColor = Commons::colorWithHexString(barColour);
    view()->addSubview(toolBarController);
    dressBar();
  }
}

void HeaderViewController::dressBar() {
  // Runs once per header; a second pass would add another title label over the first.
  if (headerLoadedCompletely || !toolBarController) return;
  setTitleTextWithTextColor(Commons::colorWithHexString(setting("NavigationTextColor")),
                            Commons::colorWithHexString(setting("NavigationTextShadowColor"), 0.5));
  // The button's action holds the delegate weakly, so the bar does not keep it alive. The delegate
  // is read here, once: one set after this point is not told to move back.
  std::weak_ptr<HeaderViewDelegate> target = delegate;
  backItem_ = std::make_shared<BarButtonItem>(bundleImage("arrow-left.png"), platform::BarButtonItemStyle::Bordered,
                                              [target] {
                                                if (auto d = target.lock()) d->moveBack();
                                              });
  backItem_->accessibilityLabel = "Back";
  toolBarController->setItems({backItem_});
  // Must be set before the replay below, or addNavigationBarButtonItem would only store the item
  // again.
  headerLoadedCompletely = true;
  if (storedItem) {
    auto item = std::move(storedItem);
    addNavigationBarButtonItem(item);
    return;
  }
  // The button goes in before the title view, because addNavigationTitleView puts a view among the
  // items only when it finds exactly three: back, space, button.
  addButtonAfterViewLoaded();
  if (navigationView) {
    auto title = std::move(navigationView);
    addNavigationTitleView(title);
  }
}

void HeaderViewController::finishedLoadingAnImage(AsyncImageView& loader) {
  auto image = loader.myImageView ? loader.myImageView->image : nullptr;
  // A second owner for the length of the call: the reset below could otherwise destroy the loader
  // that is still calling us.
  auto keep = globalHeaderImageView;
  if (globalHeaderImageView.get() == &loader) {
    globalHeaderImageView->delegate.reset();
    globalHeaderImageView->removeFromSuperview();
    globalHeaderImageView.reset();
  }
  // A failed load ends here, with the loader gone and the bar as dressBar left it.
  if (!image || !toolBarController) return;
  if (auto shell = appDelegate()) shell->headerImage = image;
  setToolbarBack(image, *toolBarController);
}

void HeaderViewController::finishedLoadingAnImageWithImageSize(AsyncImageView& loader, platform::Size) {
  if (loader.tag == kHeaderImageTag) finishedLoadingAnImage(loader);
}

void HeaderViewController::setToolbarBack(const std::shared_ptr<platform::Image>& image, platform::Toolbar& toolbar) {
  auto picture = std::make_shared<platform::ImageView>(image);
  double width = view()->bounds().width();
  Rect bar = toolbar.frame();
  // A bar taller than 88 is covered at its own size, so one of 100 gets a picture 100 high; at 88
  // or less the picture is kHeight high and as wide as the view.
  picture->setFrame(bar.height() > 88 ? Rect(0, 0, bar.width(), bar.height()) : Rect(0, 0, width, kHeight));
  picture->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  // Our toolbar has no background view of its own: the bottom of its
  // subviews is already behind every item.
  toolbar.insertSubview(picture, 0);
  std::string colour = setting("NavigationBarColor");
  // A colour of four characters or fewer, the empty one included, counts as none: the tint is
  // cleared and the picture shows as it is. Six digits such as "102030" go on to the coloured
  // layer.
  if (colour.size() <= 4) {
    toolbar.tintColor.reset();
    toolbar.backgroundColor = platform::Color::clear();
    return;
  }
  auto layer = std::make_shared<platform::View>(Rect(0, 0, width, kHeight));
  layer->backgroundColor = Commons::colorWithHexString(colour);
  layer->userInteractionEnabled = false;
  long long opacity = platform::intValue(headerSettingsRecord(), "nav_tint_opacity");
  // The setting is a percentage: 40 gives an alpha of 0.4. Zero or less leaves the layer's alpha
  // as it was created.
  if (opacity > 0) layer->alpha = static_cast<double>(opacity) / 100.0;
  toolbar.insertSubviewAbove(layer, picture.get());
}

void HeaderViewController::setTitleTextWithTextColor(std::optional<platform::Color> textColor,
                                                     std::optional<platform::Color> shadowColor) {
  double width = view()->bounds().width();
  // Leaves 60 free on each side for the buttons: in a view 320 wide the label runs from 60 to 260.
  auto label = std::make_shared<platform::Label>(Rect(60, 0, width - 120, kHeight));
  label->backgroundColor = platform::Color::clear();
  label->userInteractionEnabled = false;
  label->font = platform::Font::boldSystemFont(20);
  label->textAlignment = platform::TextAlignment::Center;
  if (shadowColor) {
    label->shadowOffset = {0, 1};
    label->shadowColor = shadowColor;
  }
  label->text = headerTitleText;
  label->textColor = textColor.value_or(platform::Color::whiteColor());
  // addNavigationTitleView finds the label by this tag when a title view takes its place.
  label->tag = kTitleLabelTag;
  view()->addSubview(label);
}

// --- the screen's own buttons

void HeaderViewController::addNavigationBarButtonWithType(int kind, const std::string& text,
                                                          std::function<void()> action) {
  storedValue = kind;
  buttonText = text;
  buttonAction = std::move(action);
  addRightNavBarButton = true;
  if (headerLoadedCompletely) addButtonAfterViewLoaded();
}

// Text wins over the kind, and the info kind gets a real button wrapped in an item; other kinds
// are taken as system items.
void HeaderViewController::addButtonAfterViewLoaded() {
  if (!addRightNavBarButton || !toolBarController) return;
  std::shared_ptr<BarButtonItem> button;
  if (!buttonText.empty()) {
    button = std::make_shared<BarButtonItem>(buttonText, platform::BarButtonItemStyle::Bordered, buttonAction);
  } else if (storedValue == kInfoButtonKind) {
    auto info = std::make_shared<platform::Button>(platform::ButtonType::InfoLight, Rect(0, 0, 22, 22));
    info->accessibilityLabel = "Info";
    // Copied so that the handler does not depend on this controller being alive.
    auto action = buttonAction;
    info->addTarget(platform::ControlEvent::TouchUpInside, [action] {
      if (action) action();
    });
    button = std::make_shared<BarButtonItem>(info);
  } else {
    auto kind = static_cast<platform::BarButtonSystemItem>(storedValue);
    // A number outside the system items' range becomes Done.
    if (storedValue < 0 || storedValue > static_cast<int>(platform::BarButtonSystemItem::PageCurl))
      kind = platform::BarButtonSystemItem::Done;
    button = std::make_shared<BarButtonItem>(kind, buttonAction);
  }
  auto items = toolBarController->items();
  if (items.size() <= 2) {
    items.push_back(flexibleSpace());
    items.push_back(button);
  } else {
    // With a title view the bar holds back, space, title, space, button.
    std::size_t at = items.size() == 3 ? 2 : std::min<std::size_t>(4, items.size() - 1);
    // Three items give index 2 and five give index 4, both the last place, so asking again
    // replaces the earlier button.
    items[at] = button;
  }
  toolBarController->setItems(items);
}

void HeaderViewController::addNavigationBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
  if (!item) return;
  if (!headerLoadedCompletely || !toolBarController) {
    // Only one item waits: a later one asked for before the bar is dressed replaces it.
    storedItem = item;
    return;
  }
  auto items = toolBarController->items();
  if (items.size() <= 2) {
    items.push_back(flexibleSpace());
    items.push_back(item);
  } else {
    items[2] = item;
  }
  toolBarController->setItems(items);
}

void HeaderViewController::addNavigationTitleView(const std::shared_ptr<platform::View>& titleView) {
  if (!titleView) return;
  if (auto label = view()->viewWithTag(kTitleLabelTag)) label->removeFromSuperview();
  auto items = toolBarController ? toolBarController->items() : std::vector<std::shared_ptr<BarButtonItem>>{};
  if (items.size() == 3) {
    // Back, space, button becomes back, space, title, space, button, with the title between two
    // stretching spaces.
    items.insert(items.begin() + 1, flexibleSpace());
    items.insert(items.begin() + 2, std::make_shared<BarButtonItem>(titleView));
    toolBarController->setItems(items);
  } else if (headerLoadedCompletely) {
    // Without a right-hand button there are not three items, so the title view is laid over the
    // bar instead.
    view()->addSubview(titleView);
  } else {
    navigationView = titleView;
  }
}

}  // namespace zv
