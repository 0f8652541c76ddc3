// The screen after a cart payment went through: it empties the cart (once
// more if the first try fails, then says so, so the rows are never kept
// silently for a second payment) and its button goes back to the shop tab.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace zv {

class TransactionVC : public platform::ViewController {
 public:
  ZV_CLASS_NAME(TransactionVC, ViewController)
  static constexpr const char* kTitle = "Transcation Completed";
  static constexpr const char* kCartNotEmptied =
      "Your payment went through, but the cart could not be emptied. Please remove its items before you pay again.";
  using platform::ViewController::ViewController;
  static void registerInterfaceFiles();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  // A new screen from the interface file for the device; it empties the
  // cart of the shop tab that paid (of every tab without one).
  static std::shared_ptr<TransactionVC> create(std::optional<long long> tab = std::nullopt);

  std::shared_ptr<platform::Button> btnTranscationCompleted;
  std::string databaseName = "shopping.sqlite";
  std::string databasePath;
  std::string sqlStatement;
  std::optional<long long> tab_id;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void goHome();
  // Runs sqlStatement on the cart; false when it failed.
  bool readdatabase();
};

}  // namespace zv
