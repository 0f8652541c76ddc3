/*
 * Builds one tappable tile and reports two events to its delegate: a tap and the arrival of its
 * icon. loadView makes the bare view with its tap recognizer; placeElementsInOrder then frames it,
 * adds icon and caption and starts the download. The delegate and animationDirection therefore
 * have to be set before that call, since an icon's report passes both on. The delegate is held
 * weakly, and once it is gone both events are dropped.
 */
#include "features/home/UICustomTabViewController.h"

#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "platform/services/system/Device.h"
#include "platform/ui/GestureRecognizer.h"

namespace zv {

using platform::Rect;

UICustomTabViewController::UICustomTabViewController() : platform::ViewController("") {}

UICustomTabViewController::~UICustomTabViewController() { dropIcon(); }

void UICustomTabViewController::dropIcon() {
  // A late download must report nowhere.
  listings::dropLoader(btnTabImage);
}

void UICustomTabViewController::loadView() {
  auto tile = std::make_shared<platform::View>(Rect(0, 0, 120, 93));
  tile->backgroundColor = platform::Color::clear();
  // The view keeps the recognizer and the controller keeps the view, so a strong pointer in the
  // closure would form a cycle that keeps the tile alive.
  std::weak_ptr<UICustomTabViewController> weak = sharedAs<UICustomTabViewController>();
  tile->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->informDelegate();
  }));
  setView(tile);
}

void UICustomTabViewController::placeElementsInOrder(double x, double y, double width, double height,
                                                     const std::string& caption, const std::string& iconURL,
                                                     const std::string& fontColor,
                                                     const std::string& fontBackgroundColor,
                                                     const std::string& fontName, const std::string& tabId) {
  auto tile = view();
  viewFrame = Rect(x, y, width, height);
  tile->setFrame(viewFrame);
  tab_id = tabId;

  double side = platform::Device::isPad() ? 128 : 64;
  // Has to come before btnTabImage is overwritten, because dropIcon reaches the earlier loader
  // only through that member.
  dropIcon();
  // On a phone a tile 120 points wide puts the icon at x = 60 - 32 = 28, spanning 28 to 92.
  btnTabImage = std::make_shared<AsyncImageView>(Rect(width / 2 - side / 2, 3, side, side), false);
  btnTabImage->highPirorityQueue = true;
  btnTabImage->delegate = weakAs<AsyncImageViewDelegate>();
  // Taps on the icon belong to the tile.
  btnTabImage->userInteractionEnabled = false;
  tile->addSubview(btnTabImage);

  if (lblTabTitle) lblTabTitle->removeFromSuperview();
  // The caption reaches 10 points past each side of the tile. In a tile 93 points high it starts
  // at 93 - 25 = 68, just under a phone icon that ends at 67.
  lblTabTitle = std::make_shared<platform::Label>(Rect(-10, height - kCaptionHeight, width + 20, kCaptionHeight));
  lblTabTitle->text = caption;
  lblTabTitle->textAlignment = platform::TextAlignment::Center;
  lblTabTitle->backgroundColor = platform::Color::clear();
  lblTabTitle->font = platform::Font::named(fontName, kCaptionFontSize);
  lblTabTitle->textColor = Commons::colorWithHexString(fontColor);
  lblTabTitle->shadowColor = Commons::colorWithHexString(fontBackgroundColor);
  lblTabTitle->shadowOffset = {0, 1};
  lblTabTitle->userInteractionEnabled = false;
  tile->addSubview(lblTabTitle);

  // Started last, so that a report made during this call finds the delegate set and the caption in
  // place.
  btnTabImage->loadImageFromURL(iconURL);
}

void UICustomTabViewController::informDelegate() {
  if (auto home = delegate.lock()) home->moveToController(*this);
}

void UICustomTabViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  // Compares addresses, so a loader that has since been replaced cannot start the animation.
  if (&loaded != btnTabImage.get()) return;
  if (auto home = delegate.lock()) home->doAnimationAfterImageLoaded(*this, animationDirection);
}

void UICustomTabViewController::viewDidUnload() {
  dropIcon();
  lblTabTitle.reset();
}

bool UICustomTabViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

}  // namespace zv
