// An imitation of Authorize.Net's XML API for the card payments of
// bookings: a createTransactionRequest with the merchant's login and key
// authorises and captures, answering in the service's reply shape. Cards:
// "4222222222222" is declined (response code 2); as the service does, a
// number that is not 13 to 16 digits with a right check digit (error 6), an
// expiry that is not MMYY or MMYYYY (7), a card whose month has passed (8)
// or an amount that is not above 0 (5) is an error (3); anything else is
// approved (1) with a new transaction id. "4012888818888" is taken but held
// for review (response code 4) until the review ends (endReviews).
// A wrong login or key gets the service's authentication error and no
// transaction response. Every approved or held charge is recorded, and
// getTransactionDetailsRequest tells its status, the list of unsettled
// transactions each charge's with its invoice number. A charge with
// the invoice number, card and amount of one approved within the request's
// duplicate window is refused as a duplicate (response code 3, error 11)
// and names the original transaction, as the service does. As at the
// service, a captured charge settles at its batch's daily cut-off
// (kCutOffHourUtc; a charge younger than an hour waits for the next day's):
// it leaves the unsettled list, and getSettledBatchListRequest lists its
// batch (by settlement time, within the range asked, at most 31 days) and
// getTransactionListRequest the batch's transactions. Charges can be held
// (answered late) while a test acts.
#pragma once
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "server/ContentServer.h"
#include "server/PaymentHold.h"

namespace zvserver {

class AuthorizeNetImitation {
 public:
  static constexpr const char* kDeclinedCard = "4222222222222";
  static constexpr const char* kHeldCard = "4012888818888";
  AuthorizeNetImitation(std::string login, std::string transactionKey)
      : login_(std::move(login)), key_(std::move(transactionKey)) {}
  // Answers every POST under prefix.
  void install(ContentServer& server, const std::string& prefix);
  Reply answer(const RecordedRequest& request);
  Reply details(const std::string& xml);
  // getUnsettledTransactionListRequest: every charge not settled yet, newest first.
  Reply unsettled();
  // getSettledBatchListRequest and getTransactionListRequest.
  Reply settledBatches(const std::string& xml);
  Reply batchTransactions(const std::string& xml);
  // The hour (UTC) of the daily cut-off at which the day's batch settles.
  static constexpr int kCutOffHourUtc = 15;

  using Clock = std::chrono::system_clock;
  struct Charge {
    std::string transId, invoiceNumber, cardNumber, amount;
    Clock::time_point at;  // on the gateway's clock
    std::string status = "capturedPendingSettlement";  // "FDSPendingReview" while held
    std::string cardDigest;
    // When the money was captured (the charge, or its review's approval);
    // its batch settles at the first cut-off an hour or more after.
    Clock::time_point capturedAt;
  };
  // Every held charge's review ends: approved (captured) or declined.
  void endReviews(bool approve);
  // Keeps the charges in file (read now when it exists, written before each
  // answer that adds one), so another run on the same file meets the same
  // gateway. Card numbers are kept only as digests.
  void keepStateIn(const std::filesystem::path& file);
  // The approved charges, in order.
  std::vector<Charge> charges() const;
  // The gateway's clock moves on that much: the charges so far are that
  // much older (a retry a buyer makes hours later meets them, past the
  // duplicate window or the batch's cut-off) without a test waiting.
  void agePastCharges(std::chrono::seconds by);
  // When a charge captured at capturedAt settles.
  static Clock::time_point settlementOf(Clock::time_point capturedAt);
  // While held, an approved charge waits before its answer until released.
  void holdCharges(bool hold) { hold_.set(hold); }

 private:
  void saveLocked() const;
  Clock::time_point nowLocked() const { return Clock::now() + offset_; }
  // Marks the captured charges whose batch's cut-off has passed as settled.
  void settleDueLocked();
  Clock::duration offset_{};
  std::filesystem::path stateFile_;
  std::string login_, key_;
  mutable std::mutex mutex_;
  std::vector<Charge> charges_;
  long long nextTransaction_ = 60000000001;
  PaymentHold hold_;
};

}  // namespace zvserver
