// One menu item: its name and price from the list row, its HTML
// description from menu_item_detail.php in a web view.
#pragma once
#include <memory>

#include "framework/screens/AMDetailViewController.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/Label.h"

namespace zv {

class MenuItemDetailViewController : public AMDetailViewController {
 public:
  ZV_CLASS_NAME(MenuItemDetailViewController, AMDetailViewController)
  static constexpr const char* kInterfaceFile = "MenuItemDetailViewController";

  MenuItemDetailViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblPrice;
  std::shared_ptr<platform::WebView> webView;
  // Part of the interface file; the screen leaves it as it is.
  std::shared_ptr<platform::Label> lblDescription;

  void viewDidLoad() override;
  void populateFromMaster() override;
  void populateFromDetail() override;
};

}  // namespace zv
