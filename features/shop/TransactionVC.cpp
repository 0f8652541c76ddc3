/*
 * Shows the screen that follows a completed order: loading its view empties the cart, and its one
 * button leads back to the shop. The loader builds and wires the button first, then viewDidLoad
 * titles it and clears the cart. The tab id must be set before the view loads, as create does,
 * because clearing reads it.
 */
#include "features/shop/TransactionVC.h"

#include "features/shop/CartStore.h"
#include "features/shop/ProductViewController.h"
#include "features/shop/Utils.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

void TransactionVC::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add("TransactionVC", loadInterfaceFile);
  layouts.add("TransactionVC-iPad", loadInterfaceFile);
}

std::shared_ptr<platform::View> TransactionVC::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  view->backgroundColor = platform::Color::white(0.95);
  const double width = view->bounds().width();
  // Centred, at x 40 for a width of 320, and kept there by the two flexible margins.
  auto button = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect,
                                                   platform::Rect((width - 240) / 2, 180, 240, 44));
  button->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin;
  view->addSubview(button);
  // Another kind of owner still gets the view, but its button does nothing.
  if (auto* screen = dynamic_cast<TransactionVC*>(&owner)) {
    screen->btnTranscationCompleted = button;
    // Weak, because the screen holds the button and the button holds this action; a shared pointer
    // would keep both alive for good.
    std::weak_ptr<TransactionVC> weak = std::static_pointer_cast<TransactionVC>(screen->shared_from_this());
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->goHome();
    });
  }
  return view;
}

std::shared_ptr<TransactionVC> TransactionVC::create(std::optional<long long> tab) {
  auto done = std::make_shared<TransactionVC>(platform::Device::isPad() ? "TransactionVC-iPad" : "TransactionVC");
  done->tab_id = tab;
  return done;
}

void TransactionVC::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  databasePath = CartStore::databasePath().string();
  if (btnTranscationCompleted) {
    btnTranscationCompleted->setTitle(localizedString(kTitle));
    Utils::dressButton(*btnTranscationCompleted);
  }
  sqlStatement = "Delete FROM Product";
  // Paid rows must not stay for a second payment: one more try, then say so.
  if (!readdatabase() && !readdatabase()) {
    auto alert = std::make_shared<platform::AlertView>("", localizedString(kCartNotEmptied), nullptr,
                                                       localizedString("OK"));
    alert->show();
  }
}

// The statement is only compared, not run. It must be set before the call, or the cart stays
// untouched and the result is false.
bool TransactionVC::readdatabase() { return sqlStatement == "Delete FROM Product" && CartStore::clear(tab_id); }

void TransactionVC::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void TransactionVC::goHome() {
  auto shell = appDelegate();
  // False means that the container has dealt with the closing, so the navigation stack is left
  // alone.
  if (shell && !shell->popViewContorllerInMasterContainer(true)) return;
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    if (screen->isKindOf("ProductViewController")) {
      // viewWillAppear hid the bar, so it is shown again before the shop returns.
      navigation->setNavigationBarHidden(false, false);
      navigation->popToViewController(screen.get(), true);
      return;
    }
  }
}

}  // namespace zv
