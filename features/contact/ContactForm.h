// What the contact screens (mailing list, e-mail a photo, score card)
// share: their feed arguments, the feed's background picture, the custom
// button picture and the tinted button picture.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/content/ContentRequest.h"
#include "framework/images/AsyncImageView.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ContactForm {
 public:
  ContactForm() = delete;

  // tab_id, app_code, device and version.
  static ContentRequest::Args feedArgs(int tabId);

  // The button picture: the root controller's when it has one or the item
  // has no CustomButton, else an inline CustomButton (decoded off the main
  // thread), else none. done runs once (at once unless decoding).
  static void customButtonImage(const platform::Value& item, std::function<void(std::shared_ptr<platform::Image>)> done);

  // "reservation-button.png" tinted with ButtonBgColor, "fog-reservation.png" over it.
  static void setReservationBackground(const std::shared_ptr<platform::Button>& button);
};

}  // namespace zv
