/*
 * Hands start-up registration on to four screen classes, each of which registers its own names and
 * builders, so this list only decides which classes take part.
 */
#include "features/loyalty/LoyaltyScreens.h"

#include "features/loyalty/LoyaltyTabViewController.h"
#include "features/loyalty/LoyaltyViewController.h"
#include "features/loyalty/QRViewController.h"
#include "framework/screens/DetailTableViewContoller.h"

namespace zv {

void LoyaltyScreens::registerScreens() {
  LoyaltyTabViewController::registerClass();
  LoyaltyViewController::registerInterfaceFiles();
  QRViewController::registerClass();
  DetailTableViewContoller::registerInterfaceFiles();
}

}  // namespace zv
