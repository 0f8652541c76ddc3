// The booking wizard: four steps as the rows of one table (location,
// service, day and time, confirm). Each of the first three opens a chooser
// that writes its choice back here; Confirm logs the user in, has a fee
// paid, then books with one POST and adds a calendar reminder when the
// user asked for them. A log-in or a payment makes the wizard resume by
// itself when it shows again.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/booking/BookingFees.h"
#include "features/booking/ReservationLoginViewController.h"
#include "framework/screens/ParentTableViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zv {

class ServiceApptDescriptionCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(ServiceApptDescriptionCell, TableViewCell)
  static constexpr const char* kReuseIdentifier = "ServiceDescriptionCell";
  static constexpr int kBackgroundTag = 121212;
  ServiceApptDescriptionCell();
  std::shared_ptr<platform::Label> lblTitleText, lblDescriptionText, lblConfirmText;
  std::shared_ptr<platform::ImageView> arrowImageView, dotLineImageView;
};

class ReservationBookViewController : public ParentTableViewController, public ReservationResumable {
 public:
  ZV_CLASS_NAME(ReservationBookViewController, ParentTableViewController)
  static constexpr const char* kInterfaceFile = "ReservationBookViewController";
  static constexpr const char* kNotBooked = "The appointment was not booked.";
  static constexpr const char* kFeeKept =
      "The fee you paid is kept for it: confirm again to book it without paying twice.";
  // Refused, and the salon's times of that day no longer offer the time:
  // another booking took it.
  static constexpr const char* kTimeTakenTitle = "Time taken";
  static constexpr const char* kTimeTaken =
      "Someone else booked this time just before you, so it was not booked for you: choose another time.";
  static constexpr const char* kTimeTakenFeeKept =
      "The fee you paid is kept: the next time of this service you choose is booked with it, and nothing more is "
      "charged.";
  // A booking post whose answer did not come in time may have booked.
  static constexpr const char* kBookingNotKnownTitle = "Booking not known";
  static constexpr const char* kBookingNotKnownMessage =
      "The salon did not answer in time: your appointment may be booked. Do not book another time: confirm again "
      "and your appointments are looked up first. A fee you paid is kept.";
  // One whose answer came but could not be read may have booked as well.
  static constexpr const char* kBookingUnreadableMessage =
      "The salon's answer could not be read: your appointment may be booked. Do not book another time: confirm "
      "again and your appointments are looked up first. A fee you paid is kept.";
  static constexpr const char* kAlreadyBookedTitle = "Already booked";
  // The chosen time is among the buyer's upcoming appointments already.
  static constexpr const char* kTimeHeldMessage =
      "You already hold this time: see your appointments. Nothing was booked or paid.";
  static constexpr const char* kAlreadyBookedMessage =
      "Your earlier booking went through: see your appointments. Nothing more was booked or paid.";

  ReservationBookViewController();
  static void registerInterfaceFiles();

  int bookStep = 0;
  std::vector<std::string> bookStepData;
  std::vector<platform::Value> location_list;
  platform::Value location;
  platform::Value service;
  std::optional<platform::Date> appt_date;
  platform::Value appt_time;
  platform::Value openTimes;
  bool payment_success = false;
  std::string beforeState;
  std::string paymentTranID;
  std::string paymentMethod;
  int tab_id = 0;

  std::shared_ptr<platform::TableView> bookTableView;

  // What the choosers and the payment screens call.
  void setLocation(const platform::Value& chosen);
  void setService(const platform::Value& chosen);
  void setApptDate(platform::Date day);
  void setApptTime(const platform::Value& slot);
  void setBookStep(int step) { bookStep = step; }
  void setBeforeState(const std::string& state) override { beforeState = state; }
  void setPayment(const std::string& tranID, const std::string& method, bool success);

  // The slot the choices make, as the fee ledger keys it.
  BookingSlot currentSlot() const;
  // Booking posts of this tab whose answer was lost, for other slots than
  // the one chosen, are looked up before the chosen one is paid for or
  // booked: false when the buyer has been told instead (booked after all,
  // or still not known).
  bool settleLostBookings();
  // The fee the service asks, as charged ("15.00"; "0.00" for none); none
  // when it cannot be read.
  std::optional<std::string> feeAmount() const;
  // Whether a booking reply refuses: error read as a number, non-zero; a
  // missing or empty error books, and so does any number 0; a text that is
  // no number ("Slot taken", "0x1") refuses.
  static bool bookingRefused(const platform::Value& first);
  // The upcoming appointments of the tab, and whether their list (nullopt:
  // none came) holds slot's booking.
  static platform::UrlRequest appointmentsRequest(long long tabId);
  static std::optional<bool> bookedIn(const std::optional<platform::Value>& reply, const BookingSlot& slot);

  std::string urlForConfirmAppt() const;
  std::string bookingBody() const;
  // The start of date's day in the business zone; now for none.
  platform::Date dateWithOutTime(std::optional<platform::Date> date) const;
  // The address text of a location (street lines, then "city, state  zip").
  static std::string addressText(const platform::Value& location);
  // "5-Mar-2013 - 9:00 AM to 9:30 AM", or "" before a slot is chosen.
  std::string timeDescription();
  double locationRowHeight();
  // Whether Confirm books at once (logged in, no fee to pay or one already paid).
  enum class ConfirmStep { FeeNotKnown, LogIn, Pay, Book };
  static constexpr const char* kFeeNotKnownTitle = "Cannot be booked";
  static constexpr const char* kFeeNotKnownMessage =
      "This service's booking fee could not be read, so it cannot be booked here. Please call the business.";
  ConfirmStep confirmDecision() const;
  void confirm();
  void processConfirmAppt();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void childViewWillAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }
  void loadData(bool) override {}

  int numberOfSectionsInTableView(platform::TableView&) override { return bookStep + 1; }
  int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) override;
  std::string titleForHeaderInSection(platform::TableView&, int) override { return ""; }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return 0; }
  void willDisplayCell(platform::TableView&, platform::TableViewCell&, platform::IndexPath) override {}
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&,
                                                              platform::IndexPath indexPath) override {
    return indexPath;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

  // Measures text in the system font of size 14 at the row's width; tests may replace it.
  std::function<double(const std::string&)> measurer;

 private:
  void openPayment();
  void startIndicator();
  void addReminder();
  // The payment of the ledger's entry for the current choices, if any.
  void recallPayment();
  // After a booking post whose answer was lost: whether the upcoming
  // appointments hold this slot's booking (nullopt when they could not be read).
  std::optional<bool> alreadyBooked(const BookingSlot& slot);
  // Whether the salon's times of the chosen day, asked as the time screen
  // asks, still offer slot; nullopt when none came.
  std::optional<bool> timeStillOffered(const BookingSlot& slot);

  void booked(const BookingSlot& slot);
  // The rows' text background once decoded: a row made anew at a reload
  // shows it at once instead of a bare row until it is decoded again.
  std::shared_ptr<platform::Image> textBackground_;
};

}  // namespace zv
