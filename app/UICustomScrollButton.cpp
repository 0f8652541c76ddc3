/*
 * Builds one menu tile as a stack of layers and fills it from a tab descriptor and the settings
 * record. viewDidLoad() makes the layers with empty frames; placeElementsInOrder() then gives them
 * their places, pictures and colours, and can be called again to restyle the tile. The pictures
 * load on their own, and the background reports back so that it can be rescaled. A tap passes
 * tab_id to the delegate, which is held weakly, so a tile whose delegate is gone does nothing.
 */
#include "app/UICustomScrollButton.h"

#include "app/StoredKeys.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"

namespace zv {

using platform::Rect;
using platform::stringValue;

UICustomScrollButton::UICustomScrollButton() = default;

UICustomScrollButton::~UICustomScrollButton() {
  delegate.reset();
  listings::dropLoader(imgTabIcon);
  listings::dropLoader(imgTabBackground);
  viewFrame = Rect();
}

void UICustomScrollButton::viewDidLoad() {
  auto tile = view();
  tile->setFrame(Rect());
  tile->clipsToBounds = true;

  // The order in which the layers are added is their order from back to front: background, tint,
  // icon, label. The tint therefore colours the background but not the icon.
  imgTabBackground = std::make_shared<AsyncImageView>(Rect(), false);
  // The icon gets no delegate: it is fitted by its content mode, while the background needs
  // finishedLoadingAnImage() to rescale it.
  imgTabBackground->delegate = weakAs<AsyncImageViewDelegate>();
  imgTabBackground->myImageView->contentMode = platform::ContentMode::ScaleToFill;
  imgTabBackground->backgroundColor = platform::Color::clear();
  tile->addSubview(imgTabBackground);

  tintView = std::make_shared<platform::View>(Rect());
  tintView->backgroundColor = platform::Color::clear();
  tile->addSubview(tintView);

  imgTabIcon = std::make_shared<AsyncImageView>(Rect(), false);
  imgTabIcon->myImageView->contentMode = platform::ContentMode::ScaleAspectFit;
  imgTabIcon->highPirorityQueue = true;
  tile->addSubview(imgTabIcon);

  lblTabTitle = std::make_shared<platform::Label>(Rect());
  lblTabTitle->backgroundColor = platform::Color::clear();
  lblTabTitle->minimumFontSize = 14;
  lblTabTitle->shadowOffset = {0, 1};
  lblTabTitle->textAlignment = platform::TextAlignment::Center;
  tile->addSubview(lblTabTitle);

  imgTabOverLay = std::make_shared<platform::ImageView>(Rect());
  imgTabOverLay->contentMode = platform::ContentMode::ScaleAspectFit;
  imgTabOverLay->clipsToBounds = true;
  if (btnTabButton) btnTabButton->addSubview(imgTabOverLay);

  // The tile owns the recognizer, so a strong pointer in its handler would close a cycle and the
  // tile would never be freed.
  std::weak_ptr<UICustomScrollButton> weak = sharedAs<UICustomScrollButton>();
  tap_ = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->informDelegate();
  });
  tile->addGestureRecognizer(tap_);
  tile->backgroundColor = platform::Color::clear();
  ViewController::viewDidLoad();
}

// After this the tile no longer answers taps, even if its view is loaded again, until the delegate
// is set anew; viewDidLoad() does not set it.
void UICustomScrollButton::viewDidUnload() {
  ViewController::viewDidUnload();
  delegate.reset();
  if (imgTabIcon) imgTabIcon->delegate.reset();
  if (imgTabBackground) imgTabBackground->delegate.reset();
}

std::string UICustomScrollButton::iconAddress(const std::string& prefix, const std::string& fileName) {
  // As UTF-8: an icon whose name is not plain ASCII still gets an address.
  return platform::encodeIllegalCharacters(prefix + fileName);
}

// "30" gives 0.3, as only values above that are lightened; "31" gives 0.21 and "100" gives 0.9.
double UICustomScrollButton::tintAlpha(const std::string& opacityPercent) {
  if (platform::intFromText(opacityPercent) < 1) return 0;
  double a = platform::doubleFromText(opacityPercent) / 100.0;
  return a > 0.3 ? a - 0.1 : a;
}

void UICustomScrollButton::placeElementsInOrder(Rect frame, const platform::Value& tab) {
  platform::Value settings = platform::UserDefaults::standard().objectForKey(kSettings);
  // Refers to the tab or to the local settings record without a copy, so settings must live until
  // the call below returns. Only the look changes source: the label, the tab_id and the TabImage
  // name come from the tab either way.
  const platform::Value& look = stringValue(tab, "custom_design") == "YES" ? tab : settings;
  placeElementsInOrder(frame, stringValue(tab, "TabLabel"), stringValue(look, "tab_src"), stringValue(look, "tab_text"),
                       "", "Helvetica", stringValue(tab, "tab_id"),
                       iconAddress(stringValue(look, "tab_icon"), stringValue(tab, "TabImage")),
                       stringValue(look, "tab_tint"), stringValue(look, "tab_tint_opacity"),
                       stringValue(look, "tab_showtext"));
}

void UICustomScrollButton::placeElementsInOrder(Rect frame, const std::string& labelTitle,
                                                const std::string& buttonImageURL, const std::string& fontColor,
                                                const std::string&, const std::string& fontName,
                                                const std::string& customTabId, const std::string& iconName,
                                                const std::string& buttonImageTintColor,
                                                const std::string& tintColorAlpha, const std::string& tabShowText) {
  // Asking for the view first loads it, which runs viewDidLoad() and creates the layers used
  // below; a freshly made tile has none yet.
  auto tile = view();
  tile->setFrame(frame);
  tab_id = customTabId;
  const bool pad = platform::Device::isPad();
  double w = frame.width(), h = frame.height();

  // On a phone a 100 by 100 tile has its icon at (33, 23), 35 points square, and the label below
  // starts at 23 + 35 - 3 = 55.
  Rect icon = pad ? Rect(w / 2 - 40, h / 2 - 45, 80, 65) : Rect(w / 2 - 17, h / 2 - 27, 35, 35);
  imgTabIcon->setFrame(icon);
  imgTabIcon->mySpinny->setCenter({icon.width() / 2, icon.height() / 2});
  imgTabIcon->loadImageFromURL(iconName);

  if (tabShowText == "1") {
    lblTabTitle->setFrame(Rect(2, icon.y() + icon.height() - 3, w - 4, 25));
    lblTabTitle->text = labelTitle;
    lblTabTitle->font = platform::Font::named(fontName, pad ? 18 : 12);
    lblTabTitle->textColor = Commons::colorWithHexString(fontColor);
  } else {
    // Frame and text are both cleared, so a tile that is placed again does not keep an earlier
    // label.
    lblTabTitle->setFrame(Rect());
    lblTabTitle->text.clear();
  }

  if (!buttonImageURL.empty()) {
    imgTabBackground->hidden = false;
    imgTabBackground->setFrame(Rect(0, 0, w, h));
    imgTabBackground->loadImageFromURL(buttonImageURL);
    imgTabBackground->mySpinny->stopAnimating();
  } else {
    // Hidden and not just left alone, or a picture from an earlier call would stay visible.
    imgTabBackground->hidden = true;
  }

  tintView->setFrame(Rect(0, 0, w, h));
  tintView->backgroundColor = Commons::colorWithHexString(buttonImageTintColor);
  tintView->alpha = tintAlpha(tintColorAlpha);
  tintView->userInteractionEnabled = false;
}

void UICustomScrollButton::informDelegate() {
  if (auto d = delegate.lock()) d->moveToController(tab_id);
}

void UICustomScrollButton::finishedLoadingAnImage(AsyncImageView& loaded) {
  // A failed load arrives with no picture and leaves the tile as it is. For a 100 by 80 tile the
  // picture is redrawn at 105 by 85.
  if (&loaded != imgTabBackground.get() || !loaded.myImageView) return;
  auto picture = loaded.myImageView->image;
  if (!picture) return;
  Rect f = loaded.frame();
  loaded.myImageView->image = Commons::scaleImage(picture, {f.width() + 5, f.height() + 5});
}

}  // namespace zv
