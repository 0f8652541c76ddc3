/*
 * Sets up the list of numbers and carries a chosen one through confirmation to the dialler. A
 * tapped row, or the only row after a load, reaches selectedIndex, which keeps the number in
 * confirmedPhone_ and shows the alert; clickedButtonAtIndex later turns that number into a link
 * and opens it.
 */
#include "features/contact/CallUsViewController.h"

#include "framework/helpers/DeviceLinks.h"

#include "framework/content/StringsBundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"

namespace zv {

std::string CallUsViewController::callUsFeedURL() const {
  return ContentRequest::feedURL(
      "callus_list", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg));
}

std::string CallUsViewController::telephoneURL(const std::string& phone) {
  return telephoneLink(phone).value_or("");
}

void CallUsViewController::viewDidLoad() {
  // These are set before the base's viewDidLoad so that it runs with this screen's address and
  // cell in place.
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = callUsFeedURL();
  useSections = true;
  masterTableCellClass = StandardTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  ParentTableViewController::viewDidLoad();
  clearFooter(320);
  platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
  // With a non-empty AdWhirlID the table gets a fixed, shorter frame for the tablet or the phone.
  if (masterTableView && platform::isNonEmptyString(settings, "AdWhirlID"))
    masterTableView->setFrame(platform::Device::isPad() ? platform::Rect(0, 0, 768, 845) : platform::Rect(0, 0, 320, 317));
}

void CallUsViewController::selectedIndex(const platform::Value& item) {
  confirmedPhone_ = platform::stringValue(item, "phone");
  alert_ = std::make_shared<platform::AlertView>(confirmedPhone_, localizedString("Do you want to call this number?"),
                                                 weakAs<platform::AlertViewDelegate>().lock(), localizedString("NO"),
                                                 std::vector<std::string>{localizedString("Yes")});
  alert_->show();
}

void CallUsViewController::clickedButtonAtIndex(platform::AlertView&, int buttonIndex) {
  alert_.reset();
  // Index 1 is "Yes", the one button after the cancel button "NO".
  if (buttonIndex != 1) return;
  std::string url = telephoneURL(confirmedPhone_);
  // A number with no dial characters gives an empty link, so even "Yes" opens nothing.
  if (!url.empty()) platform::Application::shared().openURL(url);
}

}  // namespace zv
