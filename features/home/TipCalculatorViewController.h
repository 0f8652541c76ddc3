// The tip calculator: from a check total, a tip percentage on a slider and
// one to six people, the tip, the total and each person's share of both.
// The feed gives only a background picture and a custom button picture.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/screens/AMDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace zv {

class TipCalculatorViewController : public AMDetailViewController,
                                    public platform::TextFieldDelegate {
 public:
  ZV_CLASS_NAME(TipCalculatorViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "TipCalculatorViewController";
  static constexpr const char* kPadInterfaceFile = "TipCalculatorViewController-iPad";
  // Where the form's 300-point panel lies on a tablet.
  static constexpr double kPadPanelLeft = 224, kPadPanelTop = 150;
  static constexpr std::size_t kMaxTyped = 12;
  // The field's prompt after a total that could not be read.
  static constexpr const char* kUnreadableTotalHint = "Enter the bill's total";
  static constexpr int kCustomButtonTag = 1;
  static constexpr int kCheckFieldTag = 21;

  TipCalculatorViewController() = default;
  ~TipCalculatorViewController() override;
  static void registerInterfaceFiles();

  // The amount as the check field shows it once left: currency style of
  // the device's locale, grouped by thousands.
  static std::string currencyText(double amount);
  // The check total a field's text stands for: a text in that currency
  // style read back as such, else its leading decimal number (0 for none).
  static double checkTotalFromText(const std::string& text);

  std::shared_ptr<platform::TextField> totalCheckTextField;
  std::shared_ptr<platform::Slider> percentSlider;
  std::shared_ptr<platform::Label> percentLabel;
  std::shared_ptr<platform::Button> resetButton, calcButton;
  std::shared_ptr<platform::Label> totalTipLabel, totalAmountLabel, tipEachLabel, totalEachLabel;
  std::shared_ptr<platform::Label> checkTotalLabel, tipPrecentageLabel, totalNumberOfPeople, totalTipTextLabel,
      totalAmountTextLabel, tipEachTextLabel, totalEachTextLabel;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::View> keyboardExtensionView;
  std::shared_ptr<platform::SegmentedControl> segmentedControl;
  std::shared_ptr<platform::ImageView> imgCheckTotal, imgTipPercentage, imgNumberOfPeople, imgTextInput;
  int tab_id = 0;
  double totalCheck = 0;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void populateFromDetail() override;

  void initControls();
  void initValues();
  void doCalculate();

  void calculate();
  void reset();
  void percentSliderChanged();
  void doubleZero();
  void point();
  void hideTextField();
  void segmentedControlDidChange();

  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;


 private:
  void applyCustomButton(const std::shared_ptr<platform::Image>& image);
  void tintInto(const char* file, std::shared_ptr<platform::ImageView> target);
};

}  // namespace zv
