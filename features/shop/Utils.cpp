/*
 * Puts up the shop's alerts and colours its buttons; the overload for a platform::Error goes
 * through the general one, and the colours are read from the shared object store on every call.
 */
#include "features/shop/Utils.h"

#include "framework/store/ObjectStore.h"
#include "platform/ui/AlertView.h"

namespace zv {

void Utils::ShowErrorDialogWithErrorMsg(const std::string& message, const std::string& title,
                                        const std::shared_ptr<platform::AlertViewDelegate>& delegate,
                                        const std::string& cancelButtonTitle,
                                        const std::optional<std::string>& otherButtonTitle) {
  std::vector<std::string> others;
  if (otherButtonTitle) others.push_back(*otherButtonTitle);
  auto alert = std::make_shared<platform::AlertView>(title, message, delegate, cancelButtonTitle, others);
  alert->show();
}

void Utils::ShowErrorDialogWithError(const platform::Error& error, const std::string& title) {
  ShowErrorDialogWithErrorMsg(error.message, title, nullptr, "OK", std::nullopt);
}

void Utils::dressButton(platform::Button& button) {
  auto text = ObjectStore::objectStore().objectForKey("ButtonTextColor");
  const auto* textColour = std::any_cast<platform::Color>(&text);
  // The pointer form of any_cast gives null for an empty value and for one of another type alike,
  // so either leaves the button untouched; the ground colour and rounded corners are looked at
  // only once a text colour was found.
  if (!textColour) return;
  button.setTitleColor(*textColour);
  auto ground = ObjectStore::objectStore().objectForKey("ButtonBgColor");
  if (const auto* groundColour = std::any_cast<platform::Color>(&ground)) {
    button.backgroundColor = *groundColour;
    button.layer.cornerRadius = 8;
  }
}

}  // namespace zv
