// An imitation of Authorize.Net's XML API for the card payments of
// bookings: a createTransactionRequest with the merchant's login and key
// authorises and captures, answering in the service's reply shape. Cards:
// "4222222222222" is declined (response code 2), a number of fewer than 13
// digits, an expiry that is not four digits or an amount that is not above 0
// is an error (3), anything else is approved (1) with a new transaction id.
// A wrong login or key gets the service's authentication error and no
// transaction response.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "server/ContentServer.h"

namespace zvserver {

class AuthorizeNetImitation {
 public:
  static constexpr const char* kDeclinedCard = "4222222222222";
  AuthorizeNetImitation(std::string login, std::string transactionKey)
      : login_(std::move(login)), key_(std::move(transactionKey)) {}
  // Answers every POST under prefix.
  void install(ContentServer& server, const std::string& prefix);
  Reply answer(const RecordedRequest& request);

 private:
  std::string login_, key_;
  std::atomic<long long> nextTransaction_{60000000001};
};

}  // namespace zvserver
