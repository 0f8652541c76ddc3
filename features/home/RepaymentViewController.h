// The loan calculator: the monthly repayment of an annuity loan from the
// amount, the term in years and the yearly rate, all worked out on the
// device. The feed gives a background picture and may fix the rate.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/screens/AMDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace zv {

class RepaymentViewController : public AMDetailViewController,
                                public platform::TextFieldDelegate {
 public:
  ZV_CLASS_NAME(RepaymentViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "RepaymentViewController";
  static constexpr const char* kPadInterfaceFile = "RepaymentViewController-iPad";
  // The fields' tags, for scripts.
  static constexpr int kAmountTag = 11, kYearsTag = 12, kInterestTag = 13;

  RepaymentViewController() = default;
  ~RepaymentViewController() override;
  static void registerInterfaceFiles();

  // The payment for amount, years and a yearly percentage, when all three
  // are within bounds (1 to 99,999,999; 1 to 50; 0.001 to 1000).
  static std::optional<double> monthlyRepayment(double amount, int years, double rate);
  // Shown in place of the payment when the figures can't be read or are out of bounds.
  static constexpr const char* kCheckFiguresHint = "Check the amount, term and rate";

  std::shared_ptr<platform::TextField> txtAmount, txtYears, txtInterest;
  std::shared_ptr<platform::Label> lblMonthlyRepayment;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Label> lbl_Repayment_LoanAmount, lbl_Repayment_LoanTerm, lbl_Repayment_InterestRate,
      lbl_Repayment_Hint, lbl_Repayment_Years, lbl_Repayment_PaymentDescription, lbl_Repayment_CompleteDescription;
  std::shared_ptr<platform::Button> btn_Repayment_Calculate;
  std::shared_ptr<platform::View> keyboardExtensionView;
  int tab_id = 0;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void populateFromDetail() override;

  void calculate();
  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  void textFieldDone();
  void hideTextField();


 private:
  void closeKeyboard();
  platform::TextField* selectedTextField_ = nullptr;
};

}  // namespace zv
