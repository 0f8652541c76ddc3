/*
 * Shows a form for an account's e-mail address and sends that address to the booking server. The
 * registered builders create the views and store them in the controller's public fields, so
 * viewDidLoad can fill and wire them. The return key starts sendRequestForRecovery, which takes
 * the reply, sorts it into an outcome and either closes the screen or shows an alert. In the tab
 * bar layout the ad view is hidden when the screen appears and shown again once it has gone.
 */
#include "features/booking/ReservationAccountRecoveryViewController.h"

#include "features/booking/ReservationRequest.h"
#include "framework/shell/AppShell.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The cast finds the controller whose fields are to be filled; for another owner the view comes
// back with its background colour alone. left shifts the 280-point column: 0 puts it at x 20 in a
// 320-point frame and 224 puts it at x 244 in a 768-point one, centred both times.
std::shared_ptr<platform::View> buildRecoveryForm(platform::Responder& owner, Rect frame, double left) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.93, 0.93, 0.93);
  if (auto* s = dynamic_cast<ReservationAccountRecoveryViewController*>(&owner)) {
    s->backgroundImageView = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
    s->descriptionLabel = BookingUi::label(Rect(left + 20, 20, 280, 60), 14);
    s->descriptionLabel->numberOfLines = 3;
    s->descriptionLabel->text = "Type the e-mail address of your account and we will send you a new password.";
    s->emailTextField = std::make_shared<platform::TextField>(Rect(left + 20, 90, 280, 31));
    s->emailTextField->borderStyle = platform::TextBorderStyle::RoundedRect;
    s->emailTextField->backgroundColor = platform::Color::whiteColor();
    s->emailTextField->placeholder = "Email Address";
    s->emailTextField->keyboardType = platform::KeyboardType::EmailAddress;
    s->emailTextField->autocapitalizationType = platform::TextAutocapitalizationType::None;
    s->emailTextField->autocorrection = false;
    s->emailTextField->returnKeyType = platform::ReturnKeyType::Send;
    // The image goes in first so that the label and the field lie above it.
    view->addSubview(s->backgroundImageView);
    view->addSubview(s->descriptionLabel);
    view->addSubview(s->emailTextField);
  }
  return view;
}

}  // namespace

ReservationAccountRecoveryViewController::ReservationAccountRecoveryViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

void ReservationAccountRecoveryViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildRecoveryForm(o, Rect(0, 0, 320, 367), 0); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildRecoveryForm(o, Rect(0, 0, 768, 911), 224); });
}

std::string ReservationAccountRecoveryViewController::urlForAccountRecovery() const {
  return ReservationRequest::url("appuser_action", std::nullopt, {{"action", "4"}}, std::nullopt);
}

void ReservationAccountRecoveryViewController::viewDidLoad() {
  ParentDetailViewController::viewDidLoad();
  // An indicator that already exists is kept. The new one is 40 wide, so midX minus 20 centres it,
  // and y 140 places it below the field, which ends at 90 + 31 = 121.
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    activityIndicator->setFrame(Rect(view()->bounds().midX() - 20, 140, 40, 40));
    activityIndicator->hidesWhenStopped = true;
    activityIndicator->hidden = true;
    view()->addSubview(activityIndicator);
  }
  backgroundImageView->image = backgroundImage;
  // Needed for the return key: the field reports it to its delegate, and textFieldShouldReturn
  // then starts the request.
  emailTextField->setDelegate(sharedAs<platform::TextFieldDelegate>());
}

void ReservationAccountRecoveryViewController::viewWillAppear(bool animated) {
  ParentDetailViewController::viewWillAppear(animated);
  // Typing can start without a tap; viewWillDisappear gives the focus up again.
  emailTextField->becomeFirstResponder();
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void ReservationAccountRecoveryViewController::viewWillDisappear(bool animated) {
  ParentDetailViewController::viewWillDisappear(animated);
  if (emailTextField->isFirstResponder()) emailTextField->resignFirstResponder();
}

void ReservationAccountRecoveryViewController::viewDidDisappear(bool animated) {
  ParentDetailViewController::viewDidDisappear(animated);
  // Tests the same layout condition as viewWillAppear, so that hiding and showing stay paired.
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

bool ReservationAccountRecoveryViewController::textFieldShouldReturn(platform::TextField& field) {
  // An empty field sends nothing and raises no alert.
  if (&field == emailTextField.get() && !field.text.empty()) sendRequestForRecovery();
  return true;
}

void ReservationAccountRecoveryViewController::sendRequestForRecovery() {
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  // The reply is the return value here, not a callback argument as on the account screen, so the
  // switch below already has the result.
  auto reply = ReservationRequest::send(ReservationRequest::request(
      urlForAccountRecovery(), ReservationRequest::formBody({{"email", emailTextField->text}})));
  activityIndicator->stopAnimating();
  switch (ReservationRequest::classifyNumeric(reply)) {
    case ReservationRequest::Outcome::NoReply:
      std::make_shared<platform::AlertView>("Fail", "Connection Error", nullptr, "ok")->show();
      return;
    case ReservationRequest::Outcome::Unreadable:
      ReservationRequest::showUnreadableAlert();
      return;
    // In the numeric reading an error of 0, or no error key at all, gives Result, the one outcome
    // that closes the screen.
    case ReservationRequest::Outcome::Result:
      if (emailTextField->isFirstResponder()) emailTextField->resignFirstResponder();
      BookingUi::close(*this);
      return;
    // Takes what the cases above leave over, such as Refused for a non-zero error; the screen
    // stays open with the typed address.
    default:
      std::make_shared<platform::AlertView>("Fail", "Recovery is failed.", nullptr, "ok")->show();
      return;
  }
}

}  // namespace zv
