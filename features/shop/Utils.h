// The shop's error alerts and its buttons' colours.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/ui/Button.h"
#include "platform/ui/AlertViewDelegate.h"

namespace zv {

class Utils {
 public:
  Utils() = delete;
  static void ShowErrorDialogWithErrorMsg(const std::string& message, const std::string& title,
                                          const std::shared_ptr<platform::AlertViewDelegate>& delegate,
                                          const std::string& cancelButtonTitle,
                                          const std::optional<std::string>& otherButtonTitle);
  // The error's message under the title, with one "OK" button.
  static void ShowErrorDialogWithError(const platform::Error& error, const std::string& title);
  // The business's button text colour, on its button ground colour when it has one, so the
  // title never shows in its own colour on a white button.
  static void dressButton(platform::Button& button);
};

}  // namespace zv
