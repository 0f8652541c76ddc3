/*
 * Supplies the contact screens with their feed arguments and button pictures. Both picture methods
 * may finish after they return: customButtonImage reports through its callback, while
 * setReservationBackground sets the picture on the button itself, unless one is already there.
 */
#include "features/contact/ContactForm.h"

#include "framework/helpers/Commons.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

using platform::Rect;

ContentRequest::Args ContactForm::feedArgs(int tabId) { return ContentRequest::standardArgs(tabId); }

void ContactForm::customButtonImage(const platform::Value& item,
                                    std::function<void(std::shared_ptr<platform::Image>)> done) {
  auto root = rootController();
  const platform::Value* custom = platform::find(item, "CustomButton");
  // The root controller's picture wins even when the item has its own; with neither, done gets
  // null.
  if ((root && root->customButtonImage) || !custom || custom->is_null()) {
    done(root ? root->customButtonImage : nullptr);
    return;
  }
  std::string text = platform::stringValue(*custom);
  if (!ContentRequest::holdsInlineImage(text)) {
    done(nullptr);
    return;
  }
  auto bytes = MyBase64Decoder::dataWithBase64EncodedString(text);
  // Text that does not decode counts as no picture, so done still runs.
  if (!bytes) {
    done(nullptr);
    return;
  }
  decodeImageData(std::move(*bytes), std::move(done));
}

void ContactForm::setReservationBackground(const std::shared_ptr<platform::Button>& button) {
  if (!button) return;
  auto tint = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  // Decoding may outlast the screen; a weak pointer lets the button go meanwhile.
  std::weak_ptr<platform::Button> weak = button;
  decodeBundleImage("reservation-button.png", [weak, tint](std::shared_ptr<platform::Image> base) {
    // Without the base picture the button is left as it is; without the fog it still gets the
    // tinted base.
    if (!base) return;
    decodeBundleImage("fog-reservation.png", [weak, tint, base](std::shared_ptr<platform::Image> fog) {
      auto b = weak.lock();
      // A custom button picture that came first stays.
      if (!b || b->backgroundImageForState(platform::ControlStateNormal)) return;
      auto tinted = Commons::imageWithOverlayColor(tint, base);
      b->setBackgroundImage(fog ? Commons::mergeImage(tinted, fog) : tinted);
    });
  });
}

}  // namespace zv
