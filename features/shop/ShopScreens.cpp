/*
 * Connects the shop to the app's shared registries: its cells, search bar and screens register
 * their interface files, and the settlement of open payments joins the launch tasks. Nothing is
 * shown or settled by this code itself.
 */
#include "features/shop/ShopScreens.h"

#include "features/community/FanWallViewController.h"
#include "features/shop/CartCell.h"
#include "features/shop/GoogleCheckoutViewController.h"
#include "features/shop/ProductDescriptionVC.h"
#include "features/shop/ProductDetailViewController.h"
#include "features/shop/ProductViewController.h"
#include "features/shop/ReviewOrderViewController.h"
#include "features/shop/SearchBar.h"
#include "features/shop/ShopLaunchSettlement.h"
#include "features/shop/TableCell.h"
#include "features/shop/TransactionVC.h"
#include "framework/shell/LaunchTasks.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

// The loaders and the settlement's start are passed as functions, not called, so registering
// builds no cell and asks no payment service. A new shop cell needs its own line here, pairing its
// kInterfaceFile with its loader.
void ShopScreens::registerScreens() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(TableCell::kInterfaceFile, TableCell::loadInterfaceFile);
  layouts.add(CartCell::kInterfaceFile, CartCell::loadInterfaceFile);
  layouts.add(SearchBar::kInterfaceFile, SearchBar::loadInterfaceFile);
  ProductViewController::registerClass();
  ReviewOrderViewController::registerInterfaceFiles();
  TransactionVC::registerInterfaceFiles();
  GoogleCheckoutViewController::registerInterfaceFiles();
  ProductDetailViewController::registerInterfaceFiles();
  ProductDescriptionVC::registerInterfaceFiles();
  // A product's reviews: the comment wall's own interface files.
  FanWallViewController::registerInterfaceFiles();
  // A payment an earlier run left open is settled as the app starts.
  LaunchTasks::add("shop payments", ShopLaunchSettlement::start);
}

}  // namespace zv
