// The call-us tab: the business's phone numbers, in sections; a tap asks
// whether to call the number and "Yes" dials it. A list of a single number
// asks at once.
#pragma once
#include <memory>
#include <string>

#include "features/contact/ContactList.h"
#include "framework/screens/ParentTableViewController.h"
#include "platform/ui/AlertView.h"

namespace zv {

class CallUsViewController : public ContactList<ParentTableViewController>, public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(CallUsViewController, ParentTableViewController)
  // The list's own sheet answers stay with the base; this screen adds the call alert's.
  using ContactList<ParentTableViewController>::clickedButtonAtIndex;

  // callus_list.php with the app code and tab_id.
  std::string callUsFeedURL() const;
  // "tel://" and the number's dial characters (digits, + * # , ;), or ""
  // when none remain.
  static std::string telephoneURL(const std::string& phone);

  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }
  void actOnRow(const platform::Value& item) override { selectedIndex(item); }
  // Asks whether to call the row's number.
  void selectedIndex(const platform::Value& item);
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;

 private:
  std::string confirmedPhone_;
  std::shared_ptr<platform::AlertView> alert_;
};

}  // namespace zv
