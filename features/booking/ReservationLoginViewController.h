// The app user's log-in and registration screen of the reservations: the
// log-in form (e-mail, password, log in, register, forgotten password) and
// the registration table. A successful log-in or registration stores the
// session and closes the screen; the booking wizard that sent the user
// here then resumes.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/screens/ParentDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace zv {

// A screen that resumes after a log-in or a payment (the booking wizard).
class ReservationResumable {
 public:
  virtual ~ReservationResumable() = default;
  virtual void setBeforeState(const std::string& state) = 0;
};

class ReservationLoginViewController : public ParentDetailViewController,
                                       public platform::TextFieldDelegate,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(ReservationLoginViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "ReservationLoginViewController";
  static constexpr int kPhoneRow = 3;
  static constexpr int kLogInTag = 31;

  ReservationLoginViewController();
  static void registerInterfaceFiles();
  // Opens password recovery; set by whoever builds the recovery screen.
  static std::function<std::shared_ptr<platform::ViewController>()>& recoveryScreenFactory();

  std::weak_ptr<ReservationResumable> prevViewController;
  std::shared_ptr<platform::Image> backgroundImage;

  std::shared_ptr<platform::View> loginView, registerView;
  std::shared_ptr<platform::TextField> username, password;
  std::shared_ptr<platform::Button> btnLogin, btnRegister, btnAccountRecovery;
  std::shared_ptr<platform::TableView> registerTable;
  std::shared_ptr<platform::ImageView> backgroundImageView;
  std::shared_ptr<platform::TextField> emailTextField, firstTextField, lastTextField, phoneTextField, passTextField,
      confirmTextField;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void onClickLogIn();
  void onClickRegister();
  void onRegisterUser();
  void onBackToLogIn();
  void onClickRecovery();
  bool showingRegistration() const { return registerView && !registerView->hidden; }

  static std::string urlForLogIn();
  static std::string urlForRegister();

  // TextFieldDelegate
  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  // the registration table
  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView&, int) override { return 6; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  // A tap anywhere on a row edits its field.
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

 private:
  void loginUser();
  void registerUser();
  void loggedIn(const platform::Value& record);
  void setLogInBarButtons();
  void startIndicator();
  void stopIndicator();
  std::shared_ptr<platform::TextField> registrationField(int row);
};

}  // namespace zv
