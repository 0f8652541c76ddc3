// The mailing-list tab: an info text, the business's interest categories
// each with a switch, name and e-mail fields, and Join, which posts the
// form to the content server and says in an alert how it went.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/screens/AMDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"

namespace zv {

class MailingListViewController : public AMDetailViewController,
                                  public platform::TextFieldDelegate {
 public:
  ZV_CLASS_NAME(MailingListViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "MailingListViewController";
  static constexpr const char* kPadInterfaceFile = "MailingListViewController-iPad";
  static constexpr int kJoinTag = 100;
  static constexpr int kBackgroundTag = 1999;
  // How long Join waits for the server before saying it failed.
  static constexpr double kSignUpTimeoutSeconds = 20;

  MailingListViewController() = default;
  ~MailingListViewController() override;
  static void registerInterfaceFiles();

  // The sign-up form's body: every value percent-encoded.
  static std::string signUpBody(const std::string& name, const std::string& email, const std::string& categories,
                                int tabId);

  // One "@" between a name and a domain with a dot, nothing a mail
  // address cannot hold: a typing slip is caught before it is sent.
  static bool looksLikeEmailAddress(const std::string& text);
  // The service's {"result": "added"} (alone or first in a list): the only
  // reply that means the address is on the list.
  static bool replySaysAdded(const std::optional<platform::Value>& reply);

  std::shared_ptr<platform::TextView> lblInfo;
  std::shared_ptr<platform::TextField> txtName, txtEmail;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Label> lblMailingListTitle, lblMailingListNews, lblMailingListSpecialOffers;
  std::shared_ptr<platform::Button> btnMailingListJoin;
  std::shared_ptr<platform::ImageView> signupImageView, whiteBoxImageView, whiteFogBoxImageView;
  std::shared_ptr<platform::ScrollView> scrollAreaOfCategory;
  // Holds the form over the background picture; scrolls when the form is
  // taller than the screen.
  std::shared_ptr<platform::ScrollView> formPage;
  std::shared_ptr<platform::Label> lbl_MainingList_Title, lbl_MainingList_Name, lbl_MainingList_Email;
  int tab_id = 0;
  int m_numCats = 0;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void populateFromDetail() override;
  void join();
  // "3,7," for the categories switched on, in the feed's order.
  std::string categoriesText() const;
  bool textFieldShouldReturn(platform::TextField& field) override;
};

}  // namespace zv
