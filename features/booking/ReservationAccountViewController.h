// The account settings: the logged-in account's e-mail (read only), names,
// phone and a new password, sent with Update; the Reminders switch; Sign
// Out, which ends the session and closes the screen.
#pragma once
#include <memory>
#include <string>

#include "features/booking/BookingUi.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace zv {

// One object serves as data source and delegate of the table and as delegate of the text fields.
// Table rows 0 to 5 of section 0 stand for the six fields, and the single row of section 1 holds
// the switch.
class ReservationAccountViewController : public ParentDetailViewController,
                                         public ReservationChild,
                                         public platform::TextFieldDelegate,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(ReservationAccountViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "ReservationAccountViewController";
  // Has to stay the row of phoneTextField in fieldOfRow, because the phone check compares it with
  // the field's tag.
  static constexpr int kPhoneRow = 3;
  static constexpr const char* kFirstNameMissing = "Please enter your first name.";

  ReservationAccountViewController();
  static void registerInterfaceFiles();

  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::TableView> accoutTable;
  std::shared_ptr<platform::Button> signoutButton;
  std::shared_ptr<platform::ImageView> backgroundImageView;
  // The account values last known to be stored: read from the session on load, then replaced after
  // each accepted update.
  platform::Value accout_info;
  // The values of the update being sent; they move into accout_info only when the reply is a
  // Result.
  platform::Value updated_account_info;
  // Each is null until its row's cell is first built, so readers have to test the pointer.
  std::shared_ptr<platform::TextField> emailTextField, firstTextField, lastTextField, phoneTextField, passTextField,
      confirmTextField;
  std::shared_ptr<platform::Switch> reminderSwitch;
  // True from sending until the reply callback. A second update in between would overwrite
  // updated_account_info while the first still needs it.
  bool updating = false;

  std::string urlForUpdateAccount() const;
  // "f=..&l=..&c=..&" and "p=..&" when a new password was typed.
  std::string updateBody() const;
  void onUpdateButton();
  void onSignOutButton();
  void changeReminderSetting();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  int numberOfSectionsInTableView(platform::TableView&) override { return 2; }
  // The count 6 goes with the cases of fieldOfRow and with the label and key tables, so a new row
  // needs a change in all of them.
  int numberOfRowsInSection(platform::TableView&, int section) override { return section == 0 ? 6 : 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<platform::TextField>& fieldOfRow(int row);
};

}  // namespace zv
