#include "features/shop/ShopLaunchSettlement.h"

#include <algorithm>
#include <utility>

#include "features/shop/CartStore.h"
#include "features/shop/CoveredRows.h"
#include "features/shop/OrderMatch.h"
#include "features/shop/ShopState.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/services/payment/PayPal.h"
#include "platform/ui/AlertView.h"

namespace zv {

namespace {

using CoveredRows::kShopPrefix;

std::shared_ptr<ShopLaunchSettlement>& underWay() {
  static std::shared_ptr<ShopLaunchSettlement> settlement;
  return settlement;
}

using CoveredRows::tabOf;

// The tab's label in the stored tab list, as the buyer knows the shop.
std::string tabLabel(long long tab) {
  return platform::UserDefaults::standard().read("tabs", [tab](const platform::Value& tabs) {
    if (tabs.is_array())
      for (const auto& t : tabs)
        if (platform::intValue(t, "tab_id") == tab && platform::isNonEmptyString(t, "TabLabel"))
          return platform::stringValue(t, "TabLabel");
    return std::string();
  });
}

// Whether the stored tab list lacks the tab (no list: not known to be gone).
bool tabGone(long long tab) {
  return platform::UserDefaults::standard().read("tabs", [tab](const platform::Value& tabs) {
    if (!tabs.is_array()) return false;
    for (const auto& t : tabs)
      if (platform::intValue(t, "tab_id") == tab) return false;
    return true;
  });
}

// The launch alert's Forget: the buyer, told to check with the payment
// service, ends the records of gone tabs it told of.
class GoneRecords : public platform::AlertViewDelegate {
 public:
  explicit GoneRecords(std::vector<std::string> ids) : ids_(std::move(ids)) {}
  // Kept while its alert shows (an alert's delegate is weak).
  static std::shared_ptr<platform::AlertViewDelegate>& shown() {
    static std::shared_ptr<platform::AlertViewDelegate> delegate;
    return delegate;
  }
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override {
    if (buttonIndex != alert.cancelButtonIndex) {
      platform::PaymentRecords::Batch batch;
      for (const auto& id : ids_) platform::PaymentRecords::close(id);
    }
    auto keep = std::move(shown());
  }

 private:
  std::vector<std::string> ids_;
};

// The cart's changes for paid records, away from the main thread, one at a time.
platform::OperationQueue& paidUnitsQueue() {
  static auto& queue = platform::OperationQueue::lasting("Paid units", 1);
  return queue;
}

std::string filledIn(std::string text, const std::vector<std::string>& values) {
  for (const auto& value : values)
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

void ShopLaunchSettlement::start() {
  if (underWay()) return;
  // Before any record is read: a damaged store is set aside first, not read.
  std::vector<LaunchTasks::Finding> lost;
  if (platform::PaymentRecords::takeLostRecordsNotice())
    lost.push_back({localizedString(kLostTitle), localizedString(kLostMessage)});
  // The first part of the records: the rest are read a part a turn.
  long long from = 0;
  auto first = platform::PaymentRecords::page(from, kSlice);
  if (first.empty()) {
    LaunchTasks::tellInOneAlert(lost, localizedString(kSeveralTitle), localizedString("OK"), localizedString(kMoreMessage));
    return;
  }
  auto settlement = std::make_shared<ShopLaunchSettlement>();
  settlement->told_ = std::move(lost);
  settlement->records_ = std::move(first);
  settlement->readFrom_ = from;
  underWay() = settlement;
  settlement->sortOut();
}

bool ShopLaunchSettlement::running() { return underWay() != nullptr; }

void ShopLaunchSettlement::later(void (ShopLaunchSettlement::*step)()) {
  std::weak_ptr<ShopLaunchSettlement> weak = shared_from_this();
  platform::RunLoop::main().post([weak, step] {
    if (auto self = weak.lock()) (self.get()->*step)();
  });
}

void ShopLaunchSettlement::sortOut() {
  {
    platform::PaymentRecords::Batch batch;
    for (auto& record : records_) {
      if (record.subject.rfind(kShopPrefix, 0) != 0) continue;
      if (record.state == platform::PaymentState::Paid) {
        tell(record, kPaidTitle, kPaidMessage);
        paid_.push_back(std::move(record));
        continue;
      }
      // A cart checkout order cannot be asked about: told once, not at every launch.
      if (record.way == platform::kGoogleCheckoutWay) {
        stillOpen(record, kOrderNotKnownTitle, kOrderNotKnownMessage);
        continue;
      }
      if (record.way != platform::kLibraryWay && record.way != platform::kExpressCheckoutWay) continue;
      // Never sent for the buyer's approval: nothing was paid.
      if (platform::PaymentSettlement::withoutAsking(record)) {
        platform::PaymentRecords::close(record.id);
        continue;
      }
      pending_.push_back(std::move(record));
    }
  }
  // The next part on a later turn, until a part comes short.
  const bool more = records_.size() == kSlice;
  records_.clear();
  if (more) {
    std::weak_ptr<ShopLaunchSettlement> weak = shared_from_this();
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) {
        self->records_ = platform::PaymentRecords::page(self->readFrom_, kSlice);
        self->sortOut();
      }
    });
    return;
  }
  actOnPaid(std::move(paid_), &ShopLaunchSettlement::next);
}

void ShopLaunchSettlement::actOnPaid(std::vector<platform::PaymentRecord> paid, void (ShopLaunchSettlement::*then)()) {
  paid_.clear();
  if (paid.empty()) {
    (this->*then)();
    return;
  }
  // One transaction of the cart for them all, away from the main thread;
  // the records are closed once it is on disk.
  std::weak_ptr<ShopLaunchSettlement> weak = shared_from_this();
  auto records = std::make_shared<std::vector<platform::PaymentRecord>>(std::move(paid));
  paidUnitsQueue().addOperationWithBlock([weak, records, then] {
    std::vector<CartStore::PaidUnits> units;
    units.reserve(records->size());
    for (const auto& record : *records) units.push_back(CoveredRows::paidUnitsOf(record));
    const bool removed = CartStore::removePaidUnits(units);
    platform::RunLoop::main().post([weak, records, removed, then] {
      if (auto self = weak.lock()) self->closePaid(std::move(*records), removed, 0, then);
    });
  });
}

void ShopLaunchSettlement::closePaid(std::vector<platform::PaymentRecord> paid, bool removed, std::size_t from,
                                     void (ShopLaunchSettlement::*then)()) {
  const std::size_t end = std::min(paid.size(), from + kSlice);
  CoveredRows::closePaid({paid.begin() + static_cast<long>(from), paid.begin() + static_cast<long>(end)}, removed);
  std::weak_ptr<ShopLaunchSettlement> weak = shared_from_this();
  if (end < paid.size()) {
    auto rest = std::make_shared<std::vector<platform::PaymentRecord>>(std::move(paid));
    platform::RunLoop::main().post([weak, rest, removed, end, then] {
      if (auto self = weak.lock()) self->closePaid(std::move(*rest), removed, end, then);
    });
    return;
  }
  if (!removed) {
    (this->*then)();
    return;
  }
  // Closed on disk: their marks are of no more use.
  auto closed = std::make_shared<std::vector<std::string>>();
  for (const auto& record : paid) closed->push_back(record.id);
  paidUnitsQueue().addOperationWithBlock([weak, closed, then] {
    CartStore::forgetUnitsRemoved(*closed);
    platform::RunLoop::main().post([weak, then] {
      if (auto self = weak.lock()) (self.get()->*then)();
    });
  });
}

void ShopLaunchSettlement::next() {
  while (nextPending_ < pending_.size()) {
    platform::PaymentRecord record = std::move(pending_[nextPending_++]);
    // Settled meanwhile, by a review opened at once.
    if (!platform::PaymentRecords::find(record.id)) continue;
    current_ = std::move(record);
    currentTab_ = tabOf(current_->subject);
    if (gateways_.count(currentTab_)) {
      ask();
    } else {
      // The shop's gateways, keys included, live in memory only: asked for as the shop asks.
      if (!service_) service_ = std::make_shared<ProductStoreService>();
      service_->getStoreInfo(shared_from_this(), currentTab_);
    }
    return;
  }
  finish();
}

void ShopLaunchSettlement::getStoreInfoDidFinish(GetStoreInfo&, const std::optional<std::vector<Store>>&,
                                                 const std::optional<PaymentGateways>& gateways,
                                                 const std::optional<platform::Error>& error, const std::string&,
                                                 const std::string&) {
  if (!current_) return;
  gateways_[currentTab_] = error ? std::nullopt : gateways;
  ask();
}

void ShopLaunchSettlement::ask() {
  const auto& gateways = gateways_[currentTab_];
  const PaymentGW* paypal = nullptr;
  if (gateways)
    if (auto it = gateways->find("PayPal"); it != gateways->end()) paypal = &it->second;
  std::weak_ptr<ShopLaunchSettlement> weak = shared_from_this();
  platform::PaymentSettlement::settle(*current_, CoveredRows::accessOf(paypal), [weak](const platform::Settlement& s) {
    if (auto self = weak.lock()) self->settled(s);
  });
}

void ShopLaunchSettlement::settled(const platform::Settlement& outcome) {
  outcomes_.emplace_back(std::move(*current_), outcome);
  current_.reset();
  // The next record on a later turn: an answer that came at once (no
  // gateway to ask with) does not hold the main thread for all of them.
  std::weak_ptr<ShopLaunchSettlement> weak = shared_from_this();
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->next();
  });
}

void ShopLaunchSettlement::stillOpen(const platform::PaymentRecord& record, const char* title, const char* message) {
  if (!tabGone(tabOf(record.subject))) {
    // A cart checkout order is told once; a payment not known at each launch, until known.
    if (record.way == platform::kGoogleCheckoutWay) {
      if (!record.ref("told").empty()) return;
      platform::PaymentRecords::setRef(record.id, "told", "1");
    }
    tell(record, title, message);
    return;
  }
  // No cart of a gone tab can be reviewed: told once, and Forget ends it;
  // left alone it stays, asked again silently at each launch.
  if (!record.ref("told_gone").empty()) return;
  platform::PaymentRecords::setRef(record.id, "told_gone", "1");
  goneTold_.push_back({localizedString(kNotKnownTitle),
                   filledIn(localizedString(kGoneMessage), {OrderMatch::shown(record.amount, record.currency)})});
  gone_.push_back(record.id);
}

void ShopLaunchSettlement::tell(const platform::PaymentRecord& record, const char* title, const char* message) {
  std::string shop = tabLabel(tabOf(record.subject));
  if (shop.empty()) shop = localizedString("the shop");
  told_.push_back({localizedString(title),
                   filledIn(localizedString(message), {OrderMatch::shown(record.amount, record.currency), shop})});
}

void ShopLaunchSettlement::tellOtherAmount(const platform::PaymentRecord& record, const platform::Settlement& outcome) {
  if (tabGone(tabOf(record.subject))) return stillOpen(record, kNotKnownTitle, kNotKnownMessage);
  std::string shop = tabLabel(tabOf(record.subject));
  if (shop.empty()) shop = localizedString("the shop");
  told_.push_back({localizedString(kOtherAmountTitle),
                   filledIn(localizedString(kOtherAmountMessage),
                            {OrderMatch::shown(outcome.amount, outcome.currency),
                             OrderMatch::shown(record.amount, record.currency), shop})});
}

void ShopLaunchSettlement::finish() {
  {
    platform::PaymentRecords::Batch batch;
    for (const std::size_t end = std::min(outcomes_.size(), nextOutcome_ + kSlice); nextOutcome_ < end; ++nextOutcome_) {
      auto& [record, outcome] = outcomes_[nextOutcome_];
      // A review opened meanwhile may have settled it itself: its word stands.
      if (!platform::PaymentRecords::find(record.id)) continue;
      switch (outcome.outcome) {
        case platform::Settled::Paid:
          // Known paid on disk before its units leave: an app ended now acts on it at the next launch.
          platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
          tell(record, kPaidTitle, kPaidMessage);
          paid_.push_back(std::move(record));
          break;
        case platform::Settled::Refused:
          platform::PaymentRecords::close(record.id);
          if (!outcome.nothingSent) tell(record, kRefusedTitle, kRefusedMessage);
          break;
        case platform::Settled::PaidOtherAmount:
          platform::PaymentSettlement::keep(record.id, outcome);
          tellOtherAmount(record, outcome);
          break;
        default:
          platform::PaymentSettlement::keep(record.id, outcome);
          stillOpen(record, kNotKnownTitle, kNotKnownMessage);
          break;
      }
    }
  }
  if (nextOutcome_ < outcomes_.size()) {
    later(&ShopLaunchSettlement::finish);
    return;
  }
  outcomes_.clear();
  actOnPaid(std::move(paid_), &ShopLaunchSettlement::tellAll);
}

void ShopLaunchSettlement::tellAll() {
  auto keep = underWay();
  underWay().reset();
  // Those the alert's Forget ends are named first.
  auto findings = std::move(goneTold_);
  findings.insert(findings.end(), told_.begin(), told_.end());
  std::shared_ptr<platform::AlertViewDelegate> forget;
  std::vector<std::string> buttons;
  if (!gone_.empty()) {
    forget = std::make_shared<GoneRecords>(gone_);
    buttons.push_back(localizedString(kForgetButton));
    GoneRecords::shown() = forget;
  }
  LaunchTasks::tellInOneAlert(findings, localizedString(kSeveralTitle), localizedString("OK"),
                              localizedString(kMoreMessage), buttons, forget);
}

}  // namespace zv
