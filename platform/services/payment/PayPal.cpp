#include "platform/services/payment/PayPal.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace platform {

PayPal& PayPal::getPayPalInst() {
  static PayPal library;
  return library;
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
  auto button = std::make_shared<Button>(ButtonType::RoundedRect, Rect(0, 0, 194, 37));
  button->setTitle("Pay with PayPal");
  button->setTitleColor(Color::rgba(0.0, 0.19, 0.53));
  button->backgroundColor = Color::rgba(1.0, 0.77, 0.22);
  button->layer.cornerRadius = 8;
  button->addTarget(ControlEvent::TouchUpInside, std::move(action));
  return button;
}

bool PayPal::checkoutWithPayment(const PayPalPayment& payment, const std::weak_ptr<PayPalPaymentDelegate>& delegate) {
  if (!isInitialized() || sheet_) return false;
  auto window = Window::keyWindow();
  if (!window) return false;
  lastResult_ = PayPalPaymentStatus::None;
  payment_ = payment;
  delegate_ = delegate;
  if (shippingEnabled && dynamicAmountUpdateEnabled)
    if (auto d = delegate_.lock()) {
      auto adjusted = d->adjustAmountsForAddress(buyerAddress_, {payment.paymentCurrency, payment.subTotal,
                                                                  payment.totalTax, payment.totalShipping});
      payment_->subTotal = adjusted.amount;
      payment_->totalTax = adjusted.tax;
      payment_->totalShipping = adjusted.shipping;
    }

  auto bounds = window->bounds();
  sheet_ = std::make_shared<PayPalSheet>(bounds);
  sheet_->backgroundColor = Color::rgba(0.94, 0.95, 0.97);
  auto line = [&](double y, const std::string& text, double size, bool bold) {
    auto label = std::make_shared<Label>(Rect(20, y, bounds.width() - 40, size + 8));
    label->text = text;
    label->font = bold ? Font::boldSystemFont(size) : Font::systemFont(size);
    label->textAlignment = TextAlignment::Center;
    label->backgroundColor = Color::clear();
    sheet_->addSubview(label);
  };
  line(40, "PayPal", 26, true);
  line(90, payment.description, 15, false);
  line(116, "To: " + payment.recipient, 13, false);
  line(140, payment.paymentCurrency + " " + payment_->subTotal + " + tax " + payment_->totalTax, 15, true);
  if (shippingEnabled) line(166, "Ship to: " + buyerAddress_.name + ", " + buyerAddress_.city, 13, false);
  auto button = [&](double y, const char* title, PayPalPaymentStatus outcome) {
    auto b = std::make_shared<Button>(ButtonType::RoundedRect, Rect(40, y, bounds.width() - 80, 40));
    b->setTitle(title);
    b->addTarget(ControlEvent::TouchUpInside, [outcome] { getPayPalInst().finish(outcome); });
    sheet_->addSubview(b);
  };
  button(210, kPayTitle, PayPalPaymentStatus::Succeeded);
  button(260, kDeclineTitle, PayPalPaymentStatus::Failed);
  button(310, kCancelTitle, PayPalPaymentStatus::Canceled);
  window->addSubview(sheet_);
  return true;
}

void PayPal::finish(PayPalPaymentStatus status) {
  if (!sheet_) return;
  lastResult_ = status;
  auto delegate = delegate_.lock();
  if (delegate) {
    if (status == PayPalPaymentStatus::Succeeded)
      delegate->paymentSuccessWithKey("AP-STANDIN-" + std::to_string(++payKeyCounter_));
    else if (status == PayPalPaymentStatus::Failed)
      delegate->paymentFailed();
    else
      delegate->paymentCanceled();
  }
  sheet_->removeFromSuperview();
  sheet_.reset();
  payment_.reset();
  // The exit comes once the sheet has gone, as its own step.
  std::weak_ptr<PayPalPaymentDelegate> weak = delegate_;
  delegate_.reset();
  RunLoop::main().post([weak] {
    if (auto d = weak.lock()) d->paymentLibraryExit();
  });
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
