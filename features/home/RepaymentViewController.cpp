/*
 * Builds the loan form in code for phone and tablet, then turns an amount, a term and a yearly
 * rate into a monthly payment. The registered builders fill the controller's own view members,
 * which viewDidLoad captions, colours and wires up before it hands over to the base class. Feed
 * data may later set or lock the rate field and supply the background. While a field is edited, an
 * overlay and a bar above the keyboard are up; hideTextField walks through the fields, and
 * closeKeyboard is the common way out. Calculate closes the keyboard first, then reads the three
 * texts and writes either the payment or a hint into the same label.
 */
#include "features/home/RepaymentViewController.h"

#include <cmath>
#include <cstdio>

#include "features/home/CalculatorForm.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/ScrollView.h"

namespace zv {

using platform::Rect;

namespace {

// Lays the form out in phone coordinates and shifts the controls by left and top, so one set of
// numbers serves both devices. The views are stored in the owner's members, where viewDidLoad and
// the handlers find them.
std::shared_ptr<platform::View> buildRepaymentForm(platform::Responder& owner, Rect frame, double left, double top) {
  // The form scrolls, so a failure notice over it pushes the guide at its
  // foot down where a finger reaches it rather than under the tab bar.
  auto view = std::make_shared<platform::ScrollView>(frame);
  view->contentSize = frame.size;
  view->backgroundColor = platform::Color::whiteColor();
  auto* s = dynamic_cast<RepaymentViewController*>(&owner);
  // An owner of another type gets just the empty white scroll view, as there are no members to
  // fill.
  if (!s) return view;
  auto at = [&](double x, double y, double w, double h) { return Rect(left + x, top + y, w, h); };
  // The background takes the whole frame without the panel's offset and is added first, so
  // everything added later lies above it.
  s->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  s->imgBackground->clipsToBounds = true;
  view->addSubview(s->imgBackground);
  s->lbl_Repayment_LoanAmount = CalculatorForm::label(at(20, 20, 125, 31));
  s->txtAmount = CalculatorForm::field(at(150, 20, 150, 31));
  s->txtAmount->keyboardType = platform::KeyboardType::NumberPad;
  s->txtAmount->tag = RepaymentViewController::kAmountTag;
  s->lbl_Repayment_LoanTerm = CalculatorForm::label(at(20, 60, 125, 31));
  s->txtYears = CalculatorForm::field(at(150, 60, 80, 31));
  s->txtYears->keyboardType = platform::KeyboardType::NumberPad;
  s->txtYears->tag = RepaymentViewController::kYearsTag;
  s->lbl_Repayment_Years = CalculatorForm::label(at(238, 60, 62, 31));
  s->lbl_Repayment_InterestRate = CalculatorForm::label(at(20, 100, 125, 31));
  s->txtInterest = CalculatorForm::field(at(150, 100, 80, 31));
  s->txtInterest->tag = RepaymentViewController::kInterestTag;
  s->lbl_Repayment_Hint = CalculatorForm::label(at(150, 131, 150, 18), 11);
  s->btn_Repayment_Calculate = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, at(20, 160, 280, 40));
  s->lbl_Repayment_PaymentDescription = CalculatorForm::label(at(20, 212, 280, 24));
  s->lblMonthlyRepayment = CalculatorForm::label(at(20, 238, 280, 40), 28);
  s->lblMonthlyRepayment->adjustsFontSizeToFitWidth = true;
  s->lblMonthlyRepayment->minimumFontSize = 12;
  s->lblMonthlyRepayment->textAlignment = platform::TextAlignment::Center;
  s->lblMonthlyRepayment->text = "$ 0.00";
  s->lbl_Repayment_CompleteDescription = CalculatorForm::label(at(20, 285, 280, 70), 11);
  s->lbl_Repayment_CompleteDescription->numberOfLines = 0;
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->lbl_Repayment_LoanAmount, s->txtAmount, s->lbl_Repayment_LoanTerm, s->txtYears, s->lbl_Repayment_Years,
           s->lbl_Repayment_InterestRate, s->txtInterest, s->lbl_Repayment_Hint, s->btn_Repayment_Calculate,
           s->lbl_Repayment_PaymentDescription, s->lblMonthlyRepayment, s->lbl_Repayment_CompleteDescription})
    view->addSubview(v);

  // The bar above the keyboard: on to the next field, or done.
  std::weak_ptr<RepaymentViewController> weak = s->sharedAs<RepaymentViewController>();
  // Starts hidden; textFieldShouldBeginEditing shows it and closeKeyboard hides it again. The
  // flexible top margin keeps it at the foot when the form changes height.
  s->keyboardExtensionView = std::make_shared<platform::View>(Rect(0, frame.height() - 40, frame.width(), 40));
  s->keyboardExtensionView->backgroundColor = platform::Color::rgba(0.2, 0.2, 0.2, 0.9);
  s->keyboardExtensionView->hidden = true;
  s->keyboardExtensionView->autoresizingMask =
      platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  auto next = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(10, 5, 70, 30));
  next->setTitle("Next");
  // The controller holds the bar and the bar its buttons, so a strong capture here would form a
  // cycle and keep the controller alive. The weak pointer also makes a late tap harmless once the
  // controller is gone.
  next->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->hideTextField();
  });
  auto done = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect,
                                                 Rect(frame.width() - 80, 5, 70, 30));
  done->setTitle("Done");
  done->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->textFieldDone();
  });
  s->keyboardExtensionView->addSubview(next);
  s->keyboardExtensionView->addSubview(done);
  view->addSubview(s->keyboardExtensionView);
  return view;
}

}  // namespace

// Ties each layout name to a builder. The tablet's left offset centres the 320 point wide panel:
// 224 + 320 + 224 = 768.
void RepaymentViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildRepaymentForm(o, Rect(0, 0, 320, 367), 0, 0); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildRepaymentForm(o, Rect(0, 0, 768, 911), 224, 150); });
}

// viewDidUnload drops the loader too; doing it here covers a controller destroyed without its view
// being unloaded.
RepaymentViewController::~RepaymentViewController() {
  listings::dropLoader(feedPictureLoader);
}

// Annuity formula with r as the monthly rate and n as the number of payments. For 100,000 over 25
// years at 6: r = 6 / 1200 = 0.005, n = 300, p = 1.005^300, about 4.465, and the payment is about
// 644.30.
std::optional<double> RepaymentViewController::monthlyRepayment(double amount, int years, double rate) {
  // Written as a negated comparison so that NaN, which fails every comparison, is turned away as
  // well.
  if (!(amount >= 1) || amount > 99999999) return std::nullopt;
  // The lower bound also keeps p above 1. A rate of 0 would give p = 1 and a division by zero in
  // the last line.
  if (!(rate >= 0.001) || !(rate <= 1000.0)) return std::nullopt;
  if (years < 1 || years > 50) return std::nullopt;
  double r = rate / 1200.0;
  int n = 12 * years;
  double p = std::pow(1.0 + r, n);
  return amount * (r + r / (p - 1));
}

void RepaymentViewController::viewDidLoad() {
  auto& store = ObjectStore::objectStore();
  platform::Color feature = store.get<platform::Color>("FeatureTextColor");
  struct Caption {
    std::shared_ptr<platform::Label> label;
    const char* text;
    bool coloured;
  };
  // Labels are skipped when null, so a layout that lacks some of them still loads. Those marked
  // false keep the colour the form gave them.
  for (const auto& c : {Caption{lbl_Repayment_LoanAmount, "Loan amount:", true},
                        Caption{lbl_Repayment_LoanTerm, "Loan term:", true},
                        Caption{lbl_Repayment_InterestRate, "Interest rate:", true},
                        Caption{lbl_Repayment_Hint, "(enter 10% as 10)", false},
                        Caption{lbl_Repayment_Years, "years", false},
                        Caption{lbl_Repayment_PaymentDescription, "Your monthly repayment will be:", true},
                        Caption{lbl_Repayment_CompleteDescription,
                                "These figures are only a guide. We recommend that you obtain exact figures from a "
                                "specific lender before committing to any loan.",
                                false}}) {
    if (!c.label) continue;
    c.label->text = localizedString(c.text);
    if (c.coloured) c.label->textColor = feature;
  }
  if (lblMonthlyRepayment) lblMonthlyRepayment->textColor = feature;
  for (const auto& field : {txtAmount, txtYears, txtInterest})
    if (field) field->setDelegate(sharedAs<platform::TextFieldDelegate>());
  if (btn_Repayment_Calculate) {
    btn_Repayment_Calculate->setTitle(localizedString("Calculate"));
    btn_Repayment_Calculate->setTitleColor(store.get<platform::Color>("ButtonTextColor"));
    std::weak_ptr<RepaymentViewController> weak = sharedAs<RepaymentViewController>();
    btn_Repayment_Calculate->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->calculate();
    });
    // The button's picture: tinted, with the fog merged over it, once both files are read.
    auto tint = store.get<platform::Color>("ButtonBgColor");
    // The second picture is asked for only when the first has arrived, since merging needs both.
    // Without the base the button stays as it is; without the fog it gets the tinted base alone.
    // The controller and button are checked again at the end because the screen may have unloaded
    // in the meantime.
    decodeBundleImage("reservation-button.png", [weak, tint](std::shared_ptr<platform::Image> base) {
      if (!base) return;
      decodeBundleImage("fog-reservation.png", [weak, tint, base](std::shared_ptr<platform::Image> fog) {
        auto self = weak.lock();
        if (!self || !self->btn_Repayment_Calculate) return;
        auto tinted = Commons::imageWithOverlayColor(tint, base);
        self->btn_Repayment_Calculate->setBackgroundImage(fog ? Commons::mergeImage(tinted, fog) : tinted);
      });
    });
  }

  // The feed's address, arguments and flags are set before the base class's viewDidLoad runs, so
  // that it finds them in place.
  feedArgs = ContentRequest::standardArgs(tab_id);
  feedURL = ContentRequest::address("loan");
  // Without its feed the screen is half built: a failed load says so, with a retry.
  showsLoadFailure = true;
  logMessages = false;
  AMDetailViewController::viewDidLoad();
}

void RepaymentViewController::viewDidUnload() {
  listings::dropLoader(feedPictureLoader);
  lbl_Repayment_LoanAmount = lbl_Repayment_LoanTerm = lbl_Repayment_InterestRate = lbl_Repayment_Hint =
      lbl_Repayment_Years = lbl_Repayment_PaymentDescription = lbl_Repayment_CompleteDescription = nullptr;
  btn_Repayment_Calculate.reset();
  keyboardExtensionView.reset();
  // This pointer doesn't own its field, so it is cleared rather than left to outlive it.
  selectedTextField_ = nullptr;
  AMDetailViewController::viewDidUnload();
}

void RepaymentViewController::populateFromDetail() {
  const platform::Value* interest = platform::find(detailData, "interest");
  // Three cases: a missing entry empties the field, an explicit null leaves its text alone, and a
  // value replaces it.
  if (!interest || !interest->is_null())
    if (txtInterest) txtInterest->text = interest ? platform::stringValue(*interest) : "";
  const platform::Value* readonly = platform::find(detailData, "readonly");
  // A missing or null entry leaves the field as it was. When it is locked, hideTextField ends at
  // the term instead of moving on to the rate.
  if (readonly && !readonly->is_null() && txtInterest) txtInterest->enabled = !platform::boolValue(*readonly);

  startFeedPicture(detailData, imgBackground, false);
}

// Asks all three fields instead of trusting selectedTextField_, so whichever has the keyboard
// gives it up. Done, Calculate and the end of the field sequence all come through here.
void RepaymentViewController::closeKeyboard() {
  for (const auto& field : {txtAmount, txtYears, txtInterest})
    if (field && field->isFirstResponder()) field->resignFirstResponder();
  if (keyboardExtensionView) keyboardExtensionView->hidden = true;
  CalculatorForm::removeOverlay(*view());
}

void RepaymentViewController::calculate() {
  closeKeyboard();
  if (!txtAmount || !txtYears || !txtInterest || !lblMonthlyRepayment) return;
  auto amount = CalculatorForm::leadingNumber(txtAmount->text);
  auto years = CalculatorForm::leadingNumber(txtYears->text);
  auto rate = CalculatorForm::leadingNumber(txtInterest->text);
  // Stays empty when a text can't be read or a figure is out of bounds, so both cases end in the
  // same hint. The term is checked before the cast, because converting a double too large for an
  // int is undefined. The check sees the fraction: "50.5" is refused although it would truncate to
  // 50.
  std::optional<double> payment;
  // Whole years, as the term field means them ("2.9" is 2).
  if (amount && years && rate && *years >= 1 && *years <= 50)
    payment = monthlyRepayment(*amount, static_cast<int>(*years), *rate);
  if (!payment) {
    // Figures that can't be read say so, rather than leave a sum that looks like an answer.
    lblMonthlyRepayment->text = localizedString(kCheckFiguresHint);
    return;
  }
  // Ample room: with the bounds in monthlyRepayment the payment stays below 100 million.
  char text[64];
  std::snprintf(text, sizeof text, "$ %.2f", *payment);
  lblMonthlyRepayment->text = text;
}

bool RepaymentViewController::textFieldShouldBeginEditing(platform::TextField& field) {
  std::weak_ptr<RepaymentViewController> weak = sharedAs<RepaymentViewController>();
  // A tablet's strip covers the whole form: there it lies over the background
  // only, so a first tap on Calculate or another field does its own work.
  CalculatorForm::addOverlay(
      *view(),
      [weak] {
        // A tap on the overlay acts like Next: it moves on to the following field and closes the
        // keyboard only after the last one.
        if (auto self = weak.lock()) self->hideTextField();
      },
      platform::Device::isPad() ? imgBackground.get() : nullptr);
  selectedTextField_ = &field;
  if (keyboardExtensionView) {
    // Brought forward after the overlay has been added, so that the overlay doesn't cover Next and
    // Done.
    keyboardExtensionView->hidden = false;
    view()->bringSubviewToFront(keyboardExtensionView.get());
  }
  return true;
}

void RepaymentViewController::textFieldDidEndEditing(platform::TextField& field) {
  // The check spares a field that has already given up the keyboard a second resign.
  if (field.isFirstResponder()) field.resignFirstResponder();
}

void RepaymentViewController::textFieldDone() { closeKeyboard(); }

// Goes from amount to term to rate. The old overlay is removed first, as
// textFieldShouldBeginEditing puts up its own for the field that takes over. With the rate
// selected, or nothing selected, next stays null and the keyboard closes.
void RepaymentViewController::hideTextField() {
  CalculatorForm::removeOverlay(*view());
  platform::TextField* next = nullptr;
  if (selectedTextField_ == txtAmount.get()) next = txtYears.get();
  if (selectedTextField_ == txtYears.get()) next = txtInterest.get();
  // A fixed rate cannot take the keyboard: the form is done then.
  if (!next || !next->becomeFirstResponder()) closeKeyboard();
}

}  // namespace zv
