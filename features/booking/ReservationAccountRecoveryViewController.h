// Password recovery: the account's e-mail address, sent with the return
// key; the server mails the instructions and the screen closes.
#pragma once
#include <memory>
#include <string>

#include "features/booking/BookingUi.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace zv {

// The view fields are empty until the builder registered under the layout's name has run, so they
// can be used from viewDidLoad on but not in the constructor.
class ReservationAccountRecoveryViewController : public ParentDetailViewController,
                                                 public ReservationChild,
                                                 public platform::TextFieldDelegate {
 public:
  ZV_CLASS_NAME(ReservationAccountRecoveryViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "ReservationAccountRecoveryViewController";

  ReservationAccountRecoveryViewController();
  // Adds the builders that the constructor's layoutName refers to, so it has to run before a
  // controller's view is built.
  static void registerInterfaceFiles();

  std::shared_ptr<platform::TextField> emailTextField;
  std::shared_ptr<platform::Label> descriptionLabel;
  std::shared_ptr<platform::ImageView> backgroundImageView;

  std::string urlForAccountRecovery() const;
  // Expects a loaded view and does not test for an empty address itself; textFieldShouldReturn
  // does that before calling.
  void sendRequestForRecovery();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
};

}  // namespace zv
