#include "platform/services/payment/PayPal.h"

#include <functional>
#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"
#include "platform/services/payment/CheckoutAddress.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// A reply larger than this is no answer of the service.
constexpr std::uint64_t kMaxReplyBytes = 256 * 1024;

std::map<PayPalEnvironment, PayPal::Endpoints>& payPalEndpointTable() {
  static std::map<PayPalEnvironment, PayPal::Endpoints> table;
  return table;
}

std::function<std::string(const std::string&)>& payPalTextLookup() {
  static std::function<std::string(const std::string&)> lookup;
  return lookup;
}

// "USD 15.00 to shop@example": the sentence's order is the language's.
std::string amountToRecipient(const std::string& amount, const std::string& recipient) {
  std::string line = PayPal::text("%@ to %@");
  for (const std::string* part : {&amount, &recipient})
    if (auto at = line.find("%@"); at != std::string::npos) line.replace(at, 2, *part);
  return line;
}

std::string centsText(long long cents) {
  std::string fraction = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

}  // namespace

std::optional<long long> payPalCents(const std::string& amount) {
  long long whole = 0;
  std::size_t at = 0;
  for (; at < amount.size() && amount[at] >= '0' && amount[at] <= '9'; ++at) {
    if (whole > 1'000'000'000'000LL) return std::nullopt;
    whole = whole * 10 + (amount[at] - '0');
  }
  if (at == 0) return std::nullopt;
  long long cents = 0;
  if (at < amount.size()) {
    if (amount[at] != '.') return std::nullopt;
    std::string decimals = amount.substr(at + 1);
    if (decimals.empty()) return std::nullopt;
    for (std::size_t i = 0; i < decimals.size(); ++i) {
      char c = decimals[i];
      if (c < '0' || c > '9') return std::nullopt;
      // Places past the cents must be zeros ("25.000000" is 25.00).
      if (i >= 2 && c != '0') return std::nullopt;
      if (i < 2) cents += (c - '0') * (i == 0 ? 10 : 1);
    }
  }
  return whole * 100 + cents;
}

namespace {

// One request to the payment service and its answer, reported once on the main loop.
struct ServiceExchange : UrlConnectionDelegate {
  std::function<void(int, const Data&, const Error*)> done;
  int status = 0;
  Data body;
  bool ended = false;
  void didReceiveResponse(UrlConnection&, const UrlResponse& response) override { status = response.statusCode; }
  void didReceiveData(UrlConnection&, const Data& data) override { body += data; }
  void didFinishLoading(UrlConnection&) override { end(nullptr); }
  void didFailWithError(UrlConnection&, const Error& error) override { end(&error); }
  void end(const Error* error) {
    if (ended) return;
    ended = true;
    if (done) done(status, body, error);
  }
};

// A request under way: whoever holds it keeps its answer coming (the
// connection holds its delegate weakly).
struct ServiceCall {
  std::shared_ptr<ServiceExchange> exchange;
  std::shared_ptr<UrlConnection> connection;  // none when nothing was sent
};

// Posts one JSON operation ("/Pay", "/PaymentDetails") to the service.
ServiceCall postToService(const PayPal::Endpoints& endpoints, const std::string& appId,
                                             const std::string& operation, const std::string& json,
                                             std::function<void(int, const Data&, const Error*)> done) {
  auto exchange = std::make_shared<ServiceExchange>();
  exchange->done = std::move(done);
  auto url = Url::parse(endpoints.api);
  // The application id and the payment go to a verified https peer or nowhere.
  if (!url || asciiLowercase(url->scheme) != "https") {
    Error error{kUrlErrorDomain, kUrlErrorBadURL, "The payment service's address is not a secure (https) address."};
    RunLoop::main().post([exchange, error] { exchange->end(&error); });
    return {exchange, nullptr};
  }
  UrlRequest request;
  request.url = endpoints.api + operation;
  request.method = "POST";
  request.setHeader("Content-Type", "application/json");
  request.setHeader("X-PAYPAL-APPLICATION-ID", appId);
  request.setHeader("X-PAYPAL-REQUEST-DATA-FORMAT", "JSON");
  request.setHeader("X-PAYPAL-RESPONSE-DATA-FORMAT", "JSON");
  request.body = json;
  request.maxBodyBytes = kMaxReplyBytes;
  request.followRedirects = false;
  request.deadline = Duration(PayPal::kDeadlineSeconds);
  return {exchange, UrlConnection::start(std::move(request), exchange)};
}

// The service's JSON answer when it says Success (or SuccessWithWarning).
std::optional<Value> serviceSucceeded(int status, const Data& body, const Error* error) {
  if (error || status < 200 || status >= 300) return std::nullopt;
  auto reply = parseJson(body);
  if (!reply || !reply->is_object()) return std::nullopt;
  const Value* envelope = find(*reply, "responseEnvelope");
  std::string ack = envelope ? stringValue(*envelope, "ack") : "";
  if (ack != "Success" && ack != "SuccessWithWarning") return std::nullopt;
  return reply;
}

// What a PaymentDetails answer says was taken: its receivers' amounts added
// up, in cents, and its currency; nullopt where either cannot be read.
std::optional<std::pair<long long, std::string>> paidAmountOf(const Data& body) {
  auto reply = parseJson(body);
  if (!reply || !reply->is_object() || stringValue(*reply, "currencyCode").empty()) return std::nullopt;
  const Value* list = find(*reply, "paymentInfoList");
  const Value* infos = list ? find(*list, "paymentInfo") : nullptr;
  if (!infos || !infos->is_array() || infos->empty()) return std::nullopt;
  long long sum = 0;
  for (const auto& info : *infos) {
    const Value* receiver = info.is_object() ? find(info, "receiver") : nullptr;
    auto cents = receiver ? payPalCents(stringValue(*receiver, "amount")) : std::nullopt;
    if (!cents) return std::nullopt;
    sum += *cents;
  }
  return std::make_pair(sum, stringValue(*reply, "currencyCode"));
}

// Whether a PaymentDetails answer is about the payment asked for: its
// currency, and its receivers' amounts adding up to the total.
bool answerNamesPayment(const Data& body, const std::string& currency, long long totalCents) {
  auto paid = paidAmountOf(body);
  return paid && paid->second == currency && paid->first == totalCents;
}

std::string paymentDetailsBody(const std::string& payKey) {
  return Value{{"payKey", payKey}, {"requestEnvelope", {{"errorLanguage", "en_US"}}}}.dump();
}

// The request's "COMPLETED" says the payment was sent, not that the money
// arrived: a pending e-cheque completes the request while its transaction
// stays "PENDING". Paid needs every transaction of the answer completed.
bool transactionsCompleted(const Value& reply) {
  const Value* list = find(reply, "paymentInfoList");
  const Value* infos = list ? find(*list, "paymentInfo") : nullptr;
  if (!infos || !infos->is_array() || infos->empty()) return false;
  for (const auto& info : *infos)
    if (!info.is_object() || stringValue(info, "transactionStatus") != "COMPLETED") return false;
  return true;
}

// What a PaymentDetails answer says of an approved payment: paid only on
// "COMPLETED" for that key; not paid where the service documents it so (never
// approved, or failed); anything else, a lost answer included, not known.
PayPalPaymentStatus paymentDetailsOutcome(const std::string& payKey, int status, const Data& body, const Error* error) {
  auto reply = serviceSucceeded(status, body, error);
  const std::string state = reply ? stringValue(*reply, "status") : "";
  if (reply && stringValue(*reply, "payKey") == payKey && state == "COMPLETED" && transactionsCompleted(*reply))
    return PayPalPaymentStatus::Succeeded;
  if (reply && (state == "CREATED" || state == "ERROR" || state == "REVERSALERROR")) return PayPalPaymentStatus::Failed;
  return PayPalPaymentStatus::NotKnown;
}

}  // namespace

// One checkout: the payment created at the service, the approval page in
// the sheet, the completion asked for. Held by the library while it shows.
class PayPalCheckout : public WebViewDelegate, public std::enable_shared_from_this<PayPalCheckout> {
 public:
  enum class Stage { Creating, Approving, Confirming, NotKnown, Done };

  PayPalCheckout(PayPal::Endpoints endpoints, std::string appId) : endpoints_(std::move(endpoints)), appId_(std::move(appId)) {}

  void start(const PayPalPayment& payment, long long totalCents, const std::shared_ptr<PayPalSheet>& sheet) {
    sheet_ = sheet;
    currency_ = payment.paymentCurrency;
    totalCents_ = totalCents;
    recordId_ = payment.recordId;
    auto bounds = sheet->bounds();
    auto line = [&](double y, const std::string& text, double size, bool bold) {
      auto label = std::make_shared<Label>(Rect(20, y, bounds.width() - 40, size + 8));
      label->text = text;
      label->font = bold ? Font::boldSystemFont(size) : Font::systemFont(size);
      label->textAlignment = TextAlignment::Center;
      label->backgroundColor = Color::clear();
      sheet->addSubview(label);
      return label;
    };
    line(24, "PayPal", 22, true);
    // The account paid is shown whole: a long one is drawn smaller, not cut.
    auto payee = line(56, amountToRecipient(payment.paymentCurrency + " " + centsText(totalCents), payment.recipient), 13,
                      false);
    payee->adjustsFontSizeToFitWidth = true;
    payee->minimumFontSize = 8;
    status_ = line(78, PayPal::text("Connecting to PayPal..."), 13, false);
    // Two lines between the amount and the page: a notice that the payment
    // is not known must be read whole, and a phone is too narrow for one.
    status_->setFrame(Rect(20, 77, bounds.width() - 40, 27));
    status_->font = Font::systemFont(11);
    status_->numberOfLines = 2;
    status_->lineBreakMode = LineBreakMode::WordWrap;
    page_ = std::make_shared<WebView>(Rect(0, 104, bounds.width(), bounds.height() - 104 - 56));
    page_->setDelegate(weak_from_this());
    sheet->addSubview(page_);
    auto button = [&](double x, double width, const char* title, void (PayPalCheckout::*action)()) {
      auto b = std::make_shared<Button>(ButtonType::RoundedRect, Rect(x, bounds.height() - 48, width, 40));
      b->setTitle(PayPal::text(title));
      std::weak_ptr<PayPalCheckout> weak = weak_from_this();
      b->addTarget(ControlEvent::TouchUpInside, [weak, action] {
        if (auto self = weak.lock()) ((*self).*action)();
      });
      sheet->addSubview(b);
      return b;
    };
    cancel_ = button(40, bounds.width() - 80, PayPal::kCancelTitle, &PayPalCheckout::cancel);
    check_ = button(20, bounds.width() / 2 - 30, PayPal::kCheckTitle, &PayPalCheckout::check);
    close_ = button(bounds.width() / 2 + 10, bounds.width() / 2 - 30, PayPal::kCloseTitle, &PayPalCheckout::closeNotKnown);
    check_->hidden = close_->hidden = true;

    Value receiver = {{"email", payment.recipient}, {"amount", centsText(totalCents)}, {"primary", false}};
    Value body = {{"actionType", "PAY"},
                  {"currencyCode", payment.paymentCurrency},
                  {"receiverList", {{"receiver", Value::array({receiver})}}},
                  {"returnUrl", PayPal::kReturnURL},
                  {"cancelUrl", PayPal::kCancelURL},
                  {"memo", payment.description},
                  {"requestEnvelope", {{"errorLanguage", "en_US"}}}};
    Value items = Value::array();
    for (const auto& item : payment.invoiceItems) items.push_back({{"name", item.name}, {"price", item.totalPrice}});
    body["invoiceData"] = {{"item", items}, {"totalTax", payment.totalTax}, {"totalShipping", payment.totalShipping}};
    post("/Pay", body.dump(), &PayPalCheckout::created);
  }

  // WebViewDelegate: the markers end the approval; after it nothing on the page acts.
  bool webView(WebView&, const UrlRequest& request, WebViewNavigationType) override {
    if (stage_ != Stage::Approving) return false;
    if (CheckoutAddress::leadsTo(request.url, PayPal::kCancelURL)) {
      stage_ = Stage::Done;
      PayPal::getPayPalInst().finish(PayPalPaymentStatus::Canceled);
      return false;
    }
    if (CheckoutAddress::leadsTo(request.url, PayPal::kReturnURL)) {
      confirm();
      return false;
    }
    return true;
  }
  void webViewDidStartLoad(WebView&) override {
    if (stage_ == Stage::Approving) status_->text = PayPal::text("Connecting to PayPal...");
  }
  void webViewDidFinishLoad(WebView&) override {
    if (stage_ == Stage::Approving) status_->text = "";
  }
  void webView(WebView&, const Error&) override {
    if (stage_ == Stage::Approving) status_->text = PayPal::text("Connection failed");
  }

  void cancel() {
    // Once approved, the payment is the service's to answer: Cancel is gone then.
    if (stage_ != Stage::Creating && stage_ != Stage::Approving) return;
    stage_ = Stage::Done;
    if (call_.connection) call_.connection->cancel();
    PayPal::getPayPalInst().finish(PayPalPaymentStatus::Canceled);
  }

 private:
  void post(const std::string& operation, const std::string& json,
            void (PayPalCheckout::*done)(int, const Data&, const Error*)) {
    std::weak_ptr<PayPalCheckout> weak = weak_from_this();
    call_ = postToService(endpoints_, appId_, operation, json,
                          [weak, done](int status, const Data& body, const Error* error) {
                            if (auto self = weak.lock()) ((*self).*done)(status, body, error);
                          });
  }

  void created(int status, const Data& body, const Error* error) {
    call_.connection.reset();
    if (stage_ != Stage::Creating) return;
    std::string key = error || status < 200 || status >= 300 ? "" : PayPal::createdPayKey(body);
    // Nothing was approved yet, so nothing was paid: a refusal or a lost answer is a failure.
    if (key.empty()) {
      stage_ = Stage::Done;
      PayPal::getPayPalInst().finish(PayPalPaymentStatus::Failed);
      return;
    }
    payKey_ = key;
    PayPal::getPayPalInst().payKey_ = key;
    // The key is what a later launch asks the service about.
    if (!recordId_.empty()) PaymentRecords::setRef(recordId_, "pay_key", key);
    stage_ = Stage::Approving;
    page_->loadRequest(endpoints_.pages + "/cgi-bin/webscr?cmd=_ap-payment&paykey=" + percentEncodeQueryComponent(key));
  }

  void confirm() {
    stage_ = Stage::Confirming;
    cancel_->hidden = true;
    check_->hidden = close_->hidden = true;
    status_->text = PayPal::text("Confirming your payment...");
    post("/PaymentDetails", paymentDetailsBody(payKey_), &PayPalCheckout::confirmed);
  }

  void confirmed(int status, const Data& body, const Error* error) {
    call_.connection.reset();
    if (stage_ != Stage::Confirming) return;
    auto outcome = paymentDetailsOutcome(payKey_, status, body, error);
    // Completed for another amount or currency is not this payment, yet money
    // was taken: kept on record as not known (never paid again, never failed),
    // and said so; the shop sorts it out.
    if (outcome == PayPalPaymentStatus::Succeeded && !answerNamesPayment(body, currency_, totalCents_)) {
      stage_ = Stage::NotKnown;
      if (!recordId_.empty()) PaymentRecords::setState(recordId_, PaymentState::NotKnown);
      status_->text = PayPal::kOtherAmountText;
      close_->hidden = false;
      return;
    }
    if (outcome != PayPalPaymentStatus::NotKnown) {
      stage_ = Stage::Done;
      PayPal::getPayPalInst().finish(outcome);
      return;
    }
    // A lost answer, or one still pending or processing: not known, and on
    // disk now, not when the buyer closes the sheet.
    stage_ = Stage::NotKnown;
    if (!recordId_.empty()) PaymentRecords::setState(recordId_, PaymentState::NotKnown);
    status_->text = PayPal::text(PayPal::kNotKnownText);
    check_->hidden = close_->hidden = false;
  }

  void check() {
    if (stage_ == Stage::NotKnown) confirm();
  }

  void closeNotKnown() {
    if (stage_ != Stage::NotKnown) return;
    stage_ = Stage::Done;
    PayPal::getPayPalInst().finish(PayPalPaymentStatus::NotKnown);
  }

  PayPal::Endpoints endpoints_;
  std::string appId_;
  Stage stage_ = Stage::Creating;
  std::string payKey_;
  std::string currency_;
  long long totalCents_ = 0;
  std::string recordId_;
  std::shared_ptr<PayPalSheet> sheet_;
  std::shared_ptr<WebView> page_;
  std::shared_ptr<Label> status_;
  std::shared_ptr<Button> cancel_, check_, close_;
  ServiceCall call_;
};

PayPal& PayPal::getPayPalInst() {
  static PayPal library;
  return library;
}

void PayPal::setTextLookup(std::function<std::string(const std::string&)> lookup) {
  payPalTextLookup() = std::move(lookup);
}

std::string PayPal::text(const std::string& english) {
  const auto& lookup = payPalTextLookup();
  return lookup ? lookup(english) : english;
}

void PayPal::setEndpoints(PayPalEnvironment environment, Endpoints endpoints) {
  payPalEndpointTable()[environment] = std::move(endpoints);
}

PayPal::Endpoints PayPal::endpoints(PayPalEnvironment environment) {
  auto& table = payPalEndpointTable();
  if (auto it = table.find(environment); it != table.end()) return it->second;
  if (environment == PayPalEnvironment::Sandbox)
    return {"https://svcs.sandbox.paypal.com/AdaptivePayments", "https://www.sandbox.paypal.com"};
  if (environment == PayPalEnvironment::None) return {};
  return {"https://svcs.paypal.com/AdaptivePayments", "https://www.paypal.com"};
}

bool PayPal::hasService(PayPalEnvironment environment) {
  auto e = endpoints(environment);
  return !e.api.empty() && !e.pages.empty();
}

void PayPal::initializeWithAppID(const std::string& appId, PayPalEnvironment environment) {
  auto& library = getPayPalInst();
  library.appId_ = appId;
  library.environment_ = environment;
}

void PayPal::reset() {
  auto& library = getPayPalInst();
  if (library.sheet_) library.sheet_->removeFromSuperview();
  library = PayPal();
}

void PayPal::setBuyerAddress(const PayPalAddress& address) { getPayPalInst().buyerAddress_ = address; }

void PayPal::setDeviceTokensAvailable(bool available) { getPayPalInst().tokensAvailable_ = available; }

std::shared_ptr<Button> PayPal::getPayButton(std::function<void()> action, int) {
  if (!hasService()) return nullptr;
  auto button = std::make_shared<Button>(ButtonType::RoundedRect, Rect(0, 0, 194, 37));
  button->setTitle(text(PayPalOrderAlert::kPayButton));
  button->setTitleColor(Color::rgba(0.0, 0.19, 0.53));
  button->backgroundColor = Color::rgba(1.0, 0.77, 0.22);
  button->layer.cornerRadius = 8;
  button->addTarget(ControlEvent::TouchUpInside, std::move(action));
  return button;
}

bool PayPal::checkoutWithPayment(const PayPalPayment& payment, const std::weak_ptr<PayPalPaymentDelegate>& delegate) {
  if (!isInitialized() || !hasService() || sheet_) return false;
  auto window = Window::keyWindow();
  if (!window) return false;
  PayPalPayment adjusted = payment;
  if (shippingEnabled && dynamicAmountUpdateEnabled)
    if (auto d = delegate.lock()) {
      auto amounts = d->adjustAmountsForAddress(buyerAddress_, {payment.paymentCurrency, payment.subTotal,
                                                                payment.totalTax, payment.totalShipping});
      adjusted.subTotal = amounts.amount;
      adjusted.totalTax = amounts.tax;
      adjusted.totalShipping = amounts.shipping;
    }
  auto sub = payPalCents(adjusted.subTotal);
  auto tax = payPalCents(adjusted.totalTax.empty() ? "0" : adjusted.totalTax);
  auto shipping = payPalCents(adjusted.totalShipping.empty() ? "0" : adjusted.totalShipping);
  if (!sub || !tax || !shipping || *sub + *tax + *shipping <= 0) return false;

  lastResult_ = PayPalPaymentStatus::None;
  payment_ = adjusted;
  delegate_ = delegate;
  payKey_.clear();
  sheet_ = std::make_shared<PayPalSheet>(window->bounds());
  sheet_->backgroundColor = Color::rgba(0.94, 0.95, 0.97);
  window->addSubview(sheet_);
  checkout_ = std::make_shared<PayPalCheckout>(endpoints(environment_), appId_);
  checkout_->start(adjusted, *sub + *tax + *shipping, sheet_);
  return true;
}

std::string PayPal::createdPayKey(const Data& body) {
  auto reply = serviceSucceeded(200, body, nullptr);
  if (!reply || stringValue(*reply, "paymentExecStatus") != "CREATED") return "";
  return stringValue(*reply, "payKey");
}

PayPalPaymentStatus PayPal::outcomeOfPaymentDetails(const std::string& payKey, const Data& body) {
  return platform::paymentDetailsOutcome(payKey, 200, body, nullptr);
}

void PayPal::finish(PayPalPaymentStatus status) {
  if (!sheet_) return;
  lastResult_ = status;
  if (payment_ && !payment_->recordId.empty()) {
    // Paid stays recorded until the payer has acted on it; nothing taken, nothing to settle.
    if (status == PayPalPaymentStatus::Succeeded)
      PaymentRecords::setState(payment_->recordId, PaymentState::Paid);
    else if (status == PayPalPaymentStatus::Failed || status == PayPalPaymentStatus::Canceled)
      PaymentRecords::close(payment_->recordId);
  }
  auto delegate = delegate_.lock();
  if (delegate) {
    if (status == PayPalPaymentStatus::Succeeded)
      delegate->paymentSuccessWithKey(payKey_);
    else if (status == PayPalPaymentStatus::Failed)
      delegate->paymentFailed();
    else if (status == PayPalPaymentStatus::Canceled)
      delegate->paymentCanceled();
    else if (status == PayPalPaymentStatus::NotKnown)
      delegate->paymentNotKnownWithKey(payKey_);
  }
  sheet_->removeFromSuperview();
  sheet_.reset();
  payment_.reset();
  // The checkout may be the caller: it goes once this step is over.
  RunLoop::main().post([done = std::move(checkout_)] {});
  // The exit comes once the sheet has gone, as its own step.
  std::weak_ptr<PayPalPaymentDelegate> weak = delegate_;
  delegate_.reset();
  RunLoop::main().post([weak] {
    if (auto d = weak.lock()) d->paymentLibraryExit();
  });
}

bool PayPal::lookUpPayment(const std::string& payKey, const std::string& amount, const std::string& currency,
                           std::function<void(const LookUp&)> done) {
  if (!isInitialized() || !hasService() || payKey.empty()) return false;
  const std::optional<long long> cents = payPalCents(amount);
  if (!cents) return false;
  // The connection lives until its answer; the answer goes to done once.
  auto held = std::make_shared<ServiceCall>();
  *held = postToService(endpoints(environment_), appId_, "/PaymentDetails", paymentDetailsBody(payKey),
                        [payKey, cents, currency, done = std::move(done), held](int status, const Data& body,
                                                                                const Error* error) {
                          // The call goes once this step is over (it is the caller).
                          RunLoop::main().post([call = std::move(*held)] {});
                          LookUp found;
                          found.status = paymentDetailsOutcome(payKey, status, body, error);
                          // Completed for another amount or currency than the one on
                          // record is not that payment, yet money was taken.
                          if (found.status == PayPalPaymentStatus::Succeeded &&
                              !answerNamesPayment(body, currency, *cents)) {
                            found.status = PayPalPaymentStatus::NotKnown;
                            if (auto paid = paidAmountOf(body)) {
                              std::string fraction = std::to_string(paid->first % 100);
                              found.otherAmount = true;
                              found.amount = std::to_string(paid->first / 100) + "." +
                                             (fraction.size() < 2 ? "0" : "") + fraction;
                              found.currency = paid->second;
                            }
                          }
                          done(found);
                        });
  return true;
}

void PayPal::fetchDeviceReferenceTokenWithAppID(const std::string& appId, PayPalEnvironment,
                                                const std::weak_ptr<PayPalDeviceTokenDelegate>& delegate) {
  const bool available = tokensAvailable_ && !appId.empty();
  const std::string token = "DRT-" + appId;
  RunLoop::main().post([delegate, available, token] {
    auto d = delegate.lock();
    if (!d) return;
    if (available)
      d->receivedDeviceReferenceToken(token);
    else
      d->couldNotFetchDeviceReferenceToken();
  });
}

}  // namespace platform
