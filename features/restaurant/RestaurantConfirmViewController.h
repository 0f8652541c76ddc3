// The last step of a restaurant booking: a summary of the booking and Book,
// which sends it to the content server and shows the confirmation number,
// or why it failed. After a success the tab's first screen shows again. A
// booking whose answer was lost is "not known", named at the next launch,
// and not sent again until the guest says the restaurant did not book it.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace zv {

class RestaurantConfirmViewController : public platform::ViewController, public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(RestaurantConfirmViewController, ViewController)
  static constexpr const char* kPhoneInterfaceFile = "RestaurantConfirmView";
  static constexpr const char* kPadInterfaceFile = "RestaurantConfirmView-iPad";
  static constexpr int kSuccessTag = 5;
  // The indicator shows before the booking blocks the main thread.
  static constexpr double kBookingDelay = 0.1;

  explicit RestaurantConfirmViewController(std::string layout);
  static void registerInterfaceFiles();

  int tab_id = 0;
  std::shared_ptr<platform::Label> lbl_Name, lbl_Area, lbl_Date, lbl_Table, lbl_ConfirmDetails;
  std::shared_ptr<platform::Label> lblName, lblArea, lblDate, lblTable;
  std::shared_ptr<platform::Button> btnBook;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  std::shared_ptr<platform::ImageView> imgBackground;
  // The whole wait for the booking's reply.
  platform::Duration bookingTimeout{60.0};

  // The booking form's body from the wizard's stored values, each percent-encoded.
  std::string bookingBody() const;

  void viewDidLoad() override;
  void book();
  void doBooking();
  void didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;

  // A booking sent whose answer never came, or could not be read, may have
  // booked the table: it is kept (user defaults, written before the post
  // leaves) and, until the guest answers, no table at that restaurant (the
  // tab) on that day is booked from the app: Book names it instead, with
  // Not booked (it goes, and this table is booked) beside keeping it.
  static constexpr const char* kNotKnownKey = "restaurant_bookings_not_known";
  static constexpr const char* kNotKnownTitle = "Booking not known";
  static constexpr const char* kNotKnownMessage =
      "Whether this table was booked is not known: the restaurant may have booked it. Ask the restaurant; if it "
      "was not booked, tap Not booked to book it again.";
  // Another table of that restaurant and day whose answer was lost.
  static constexpr const char* kOtherNotKnownMessage =
      "Whether your table for %@ on %@ at %@ was booked is not known: the restaurant may have booked it. Ask the "
      "restaurant before booking another table there that day. If it was not booked, tap Not booked and this "
      "table is booked instead.";
  // The guest's word, after asking the restaurant: the table was not booked.
  static constexpr const char* kNotBookedButton = "Not booked";
  static constexpr const char* kKeepButton = "Keep it";
  static constexpr int kNotKnownTag = 6;
  // The launch names every table booking still not known whose day has
  // not passed (one whose day has passed is forgotten: it cannot be booked again).
  static constexpr const char* kLaunchNotKnownMessage =
      "Whether your table for %@ on %@ at %@ was booked is not known: ask the restaurant before booking it again.";
  static void tellNotKnownAtLaunch();
  // A refusal that gave no words of its own.
  static constexpr const char* kRefusedMessage = "The restaurant refused the booking.";

 private:
  enum class Sent { NotSent, NotKnown, Answered };
  // The first record of the reply when answered.
  std::optional<platform::Value> postBooking(Sent& sent);
  // The record carries an error: the booking was refused.
  static bool refuses(const platform::Value& record);
  // This booking's identity, as kept while its answer is not known.
  platform::Value bookingIdentity() const;
  // The booking not known that holds back this one: the first kept of the
  // same restaurant (tab) and day; none when nothing does.
  std::optional<platform::Value> guarding() const;
  static void keep(const platform::Value& identity, bool keep);
  // Names the guarding booking, with Not booked and Keep it; Book stays
  // live, so a tap says this again.
  void showNotKnown(const platform::Value& guard);
  // The booking the shown alert names.
  platform::Value named_;
};

}  // namespace zv
