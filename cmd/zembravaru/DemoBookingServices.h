// The salon's booking services as the demo's stand-in server plays them
// (--demo): an appointment the demo user books joins the lists the
// reservation tab and the history ask for next, and one cancelled leaves
// them, so the runner sees the list reload with or without it. A new e-mail
// address registers an account for the run (a taken one is refused), which
// logs in, books and cancels as the demo user does, with lists of its own.
// A booked time leaves the times offered, and a second booking of it is
// refused. What else the salon answers comes from its fixtures.
// The payment gateways' sandboxes are imitated too, and the booking
// payments pointed at them; the card gateway records every charge.
#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "server/AuthorizeNetImitation.h"
#include "server/ContentServer.h"

namespace zvdemo {

class DemoBookingServices {
 public:
  // The salon's refusal of a time booked already.
  static constexpr const char* kSlotTaken = "Slot already taken";
  DemoBookingServices(zvserver::ContentServer& server, std::filesystem::path fixturesDir);

  // The bookings posted so far (appointments and tables), and the card charges approved
  // ("card-gateway <transaction> <amount>", oldest first).
  std::size_t bookingCount();
  std::vector<std::string> charges() const;
  // While held, the card gateway answers an approved charge only once released.
  void holdCharges(bool hold) { cards_.holdCharges(hold); }
  // The card charges so far were made that much earlier.
  void passTime(std::chrono::seconds by) { cards_.agePastCharges(by); }
  // The next time posted for booking is booked first for another buyer, one
  // who was quicker: that post is refused as taken, and the time is no
  // longer offered.
  void takeNextTimeForAnother();
  // Keeps the bookings, tables, cancellations and card charges in folder (read now,
  // written as they change), so a run on the same folder meets the same salon.
  void keepStateIn(const std::filesystem::path& folder);

 private:
  std::optional<zvserver::Reply> orders(const zvserver::RecordedRequest& request);
  std::optional<zvserver::Reply> accounts(const zvserver::RecordedRequest& request);
  std::optional<zvserver::Reply> gateways(const zvserver::RecordedRequest& request);
  // A restaurant table booked: kept, and answered as the fixture answers.
  std::optional<zvserver::Reply> table(const zvserver::RecordedRequest& request);
  std::vector<platform::Value> tables_;
  // The fixture's times of the day asked, without those booked already.
  std::optional<zvserver::Reply> times(const zvserver::RecordedRequest& request);
  // Whether someone holds that time of the service (its id; day "yyyy-MM-dd", minutes as posted).
  bool takenLocked(const std::string& service, const std::string& day, const std::string& from,
                   const std::string& to) const;
  // The e-mail of the account registered in the run whose session token this is.
  std::optional<std::string> newcomerOf(const std::optional<std::string>& token);

  std::filesystem::path fixturesDir_;
  std::mutex mutex_;
  std::optional<zvserver::Reply> book(const zvserver::RecordedRequest& request, std::vector<platform::Value>& booked);

  std::set<std::string> cancelled_;
  // Booked during the run, in the lists' order form; ids count on from the fixture's.
  std::vector<platform::Value> booked_;
  int nextId_ = 7101;
  // Accounts registered in the run, by e-mail; their bookings by session token.
  struct Newcomer {
    std::string password, token;
    platform::Value userInfo;
  };
  std::map<std::string, Newcomer> newcomers_;
  std::map<std::string, std::vector<platform::Value>> newcomersBooked_;
  // Times other buyers booked (service, day, from and to, as posted).
  std::vector<platform::Value> othersBooked_;
  bool takeNext_ = false;
  std::filesystem::path stateFile_;
  void saveLocked() const;
  // The salon's merchant account, as its gateway records name it.
  zvserver::AuthorizeNetImitation cards_{"standin-anet-login", "standin-anet-transaction-key"};
};

}  // namespace zvdemo
