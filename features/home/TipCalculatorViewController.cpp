/*
 * Splits a restaurant check: from the total, a tip percentage and a number of people it shows the
 * tip and the amount to pay, both in all and for each person. The text becomes a number only in
 * hideTextField, which stores it in totalCheck; Done, Calculate and a tap on the overlay lead
 * there. Moving the slider or choosing a segment goes to doCalculate, which works from that stored
 * total. The form's views come from a registered builder, except the people selector, which
 * initControls makes once the view exists. Feed data may replace the background and the Calculate
 * button's picture.
 */
#include "features/home/TipCalculatorViewController.h"

#include <cmath>
#include <unicode/curramt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "features/home/CalculatorForm.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;

namespace {

// The device's locale for amounts; the stand-in device is set up for the US.
const char* const kLocale = "en_US";

// Makes a new formatter for each call and hands it to the caller. It is null when ICU can't supply
// one, and both callers then have a plain fallback.
std::unique_ptr<icu::NumberFormat> currencyFormatter() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> f(icu::NumberFormat::createCurrencyInstance(icu::Locale(kLocale), status));
  if (U_FAILURE(status)) return nullptr;
  f->setGroupingUsed(true);
  return f;
}

std::string money(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, "$ %.2f", amount);
  return text;
}

// "$ 185.18" for 18517.5 cents: to the nearest cent, halves up.
std::string centsText(double cents) {
  long long whole = std::llround(cents);
  char text[64];
  // Expects an amount that isn't negative, since the remainder would otherwise carry a sign of its
  // own. doCalculate keeps to this by stopping unless the total is above zero. The padding matters
  // for small remainders: 1805 gives "$ 18.05".
  std::snprintf(text, sizeof text, "$ %lld.%02lld", whole / 100, whole % 100);
  return text;
}

// A picture strip that lies behind a row of controls; the image is stretched to the box whatever
// its own proportions.
std::shared_ptr<platform::ImageView> strip(Rect frame) {
  auto v = std::make_shared<platform::ImageView>(frame);
  v->contentMode = platform::ContentMode::ScaleToFill;
  return v;
}

// Places the controls in phone coordinates and shifts them by left and top, so the tablet shows
// the same panel elsewhere in a larger frame. An owner of another type gets only the empty white
// view.
std::shared_ptr<platform::View> buildTipForm(platform::Responder& owner, Rect frame, double left, double top) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* s = dynamic_cast<TipCalculatorViewController*>(&owner);
  if (!s) return view;
  auto at = [&](double x, double y, double w, double h) { return Rect(left + x, top + y, w, h); };
  using F = CalculatorForm;
  s->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  s->imgBackground->clipsToBounds = true;
  view->addSubview(s->imgBackground);

  s->imgCheckTotal = strip(at(10, 8, 300, 48));
  s->checkTotalLabel = F::label(at(20, 8, 130, 48), 16);
  s->imgTextInput = strip(at(150, 14, 150, 36));
  s->totalCheckTextField = F::field(at(156, 17, 138, 30));
  // No border and a clear background, so the picture in imgTextInput, which lies beneath, serves
  // as the field's frame.
  s->totalCheckTextField->borderStyle = platform::TextBorderStyle::None;
  s->totalCheckTextField->tag = TipCalculatorViewController::kCheckFieldTag;
  s->totalCheckTextField->backgroundColor = platform::Color::clear();
  s->totalCheckTextField->textAlignment = platform::TextAlignment::Right;

  s->imgTipPercentage = strip(at(10, 62, 300, 72));
  s->tipPrecentageLabel = F::label(at(20, 64, 200, 26), 16);
  s->percentLabel = F::label(at(230, 64, 70, 26), 16);
  s->percentLabel->textAlignment = platform::TextAlignment::Right;
  s->percentSlider = std::make_shared<platform::Slider>(at(20, 96, 280, 30));
  s->percentSlider->minimumValue = 0;
  s->percentSlider->maximumValue = 30;
  // The starting value is repeated in initValues, as the text "% 15", and in reset; the three have
  // to change together.
  s->percentSlider->setValue(15);

  s->imgNumberOfPeople = strip(at(10, 140, 300, 72));
  s->totalNumberOfPeople = F::label(at(20, 142, 280, 26), 16);

  double rowY = 212;
  // Fills one caption and value pair through references to the owner's members, then steps down.
  // The four rows start at 212, 234, 256 and 278 and end at 300, just above the buttons at 302. A
  // fifth row would run into them.
  auto row = [&](std::shared_ptr<platform::Label>& caption, std::shared_ptr<platform::Label>& value) {
    caption = F::label(at(20, rowY, 180, 22));
    value = F::label(at(200, rowY, 100, 22));
    value->textAlignment = platform::TextAlignment::Right;
    // Large sums shrink to fit rather than lose their last digits.
    value->adjustsFontSizeToFitWidth = true;
    value->minimumFontSize = 8;
    rowY += 22;
  };
  row(s->totalTipTextLabel, s->totalTipLabel);
  row(s->totalAmountTextLabel, s->totalAmountLabel);
  row(s->tipEachTextLabel, s->tipEachLabel);
  row(s->totalEachTextLabel, s->totalEachLabel);

  s->resetButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(20, 302, 135, 32));
  s->resetButton->tag = 2;
  s->calcButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(165, 302, 135, 32));
  // applyCustomButton finds the button by this tag, so the tag must stay unique within the view.
  s->calcButton->tag = TipCalculatorViewController::kCustomButtonTag;

  // Later views lie above earlier ones, so each picture strip comes before the labels and controls
  // that sit on it.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->imgCheckTotal, s->checkTotalLabel, s->imgTextInput, s->totalCheckTextField, s->imgTipPercentage,
           s->tipPrecentageLabel, s->percentLabel, s->percentSlider, s->imgNumberOfPeople, s->totalNumberOfPeople,
           s->totalTipTextLabel, s->totalTipLabel, s->totalAmountTextLabel, s->totalAmountLabel, s->tipEachTextLabel,
           s->tipEachLabel, s->totalEachTextLabel, s->totalEachLabel, s->resetButton, s->calcButton})
    view->addSubview(v);

  // The bar above the keyboard: "00", "." and Done.
  std::weak_ptr<TipCalculatorViewController> weak = s->sharedAs<TipCalculatorViewController>();
  // Below the buttons, so Calculate stays in reach while the field is edited.
  s->keyboardExtensionView = std::make_shared<platform::View>(Rect(0, frame.height() - 30, frame.width(), 30));
  // On the phone the bar starts at 367 - 30 = 337, while the buttons end at 302 + 32 = 334, which
  // leaves them uncovered.
  s->keyboardExtensionView->backgroundColor = platform::Color::rgba(0.2, 0.2, 0.2, 0.9);
  s->keyboardExtensionView->hidden = true;
  struct Key {
    const char* title;
    // Pointers to member functions let one loop wire all three keys. Each handler copies its
    // pointer and holds the controller weakly, because the controller owns the bar and a strong
    // capture would form a cycle.
    void (TipCalculatorViewController::*action)();
    double x;
  };
  for (const Key& k : {Key{"00", &TipCalculatorViewController::doubleZero, 10},
                       Key{".", &TipCalculatorViewController::point, 90},
                       Key{"Done", &TipCalculatorViewController::hideTextField, frame.width() - 80}}) {
    auto key = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(k.x, 2, 70, 26));
    key->setTitle(k.title);
    auto action = k.action;
    key->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    });
    s->keyboardExtensionView->addSubview(key);
  }
  view->addSubview(s->keyboardExtensionView);
  return view;
}

}  // namespace

// The tablet's panel offsets are used again in initControls for the people selector, which isn't
// part of the registered form. Both places must use the same constants or the selector leaves its
// row.
void TipCalculatorViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildTipForm(o, Rect(0, 0, 320, 367), 0, 0); });
  registry.add(kPadInterfaceFile,
               [](platform::Responder& o) { return buildTipForm(o, Rect(0, 0, 768, 911), kPadPanelLeft, kPadPanelTop); });
}

// viewDidUnload drops the loader as well; this covers a controller that goes away without
// unloading its view.
TipCalculatorViewController::~TipCalculatorViewController() {
  listings::dropLoader(feedPictureLoader);
}

// Gives the form shown in the field after it is left, so 1234.5 reads "$1,234.50".
// checkTotalFromText has to be able to read this text back.
std::string TipCalculatorViewController::currencyText(double amount) {
  auto f = currencyFormatter();
  if (!f) return money(amount);
  icu::UnicodeString out;
  f->format(amount, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

// Tries the text as a formatted currency amount first, then as a plain leading number. A result of
// 0 means that nothing could be read, which hideTextField relies on.
double TipCalculatorViewController::checkTotalFromText(const std::string& text) {
  // What the field itself wrote when it was last left reads back whole.
  if (auto f = currencyFormatter()) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    std::unique_ptr<icu::CurrencyAmount> amount(f->parseCurrency(u, position));
    // The parse counts only if it used up the whole text. For "$12.50 lunch" it stops early, and
    // the text goes on to leadingNumber. Both lengths are in UTF-16 units, so they compare
    // directly.
    if (amount && position.getIndex() == u.length()) {
      UErrorCode status = U_ZERO_ERROR;
      double value = amount->getNumber().getDouble(status);
      if (U_SUCCESS(status)) return value;
    }
  }
  return CalculatorForm::leadingNumber(text).value_or(0);
}

// --- set-up

void TipCalculatorViewController::tintInto(const char* file, std::shared_ptr<platform::ImageView> target) {
  if (!target) return;
  auto tint = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  // The weak pointer lets the image view go while its picture is still being decoded; the result
  // is then dropped.
  std::weak_ptr<platform::ImageView> weak = target;
  decodeBundleImage(file, [weak, tint](std::shared_ptr<platform::Image> image) {
    if (auto view = weak.lock(); view && image) view->image = Commons::imageWithOverlayColor(tint, image);
  });
}

void TipCalculatorViewController::viewDidLoad() {
  auto& store = ObjectStore::objectStore();
  platform::Color buttonText = store.get<platform::Color>("ButtonTextColor");
  platform::Color feature = store.get<platform::Color>("FeatureTextColor");
  auto tint = store.get<platform::Color>("ButtonBgColor");

  tintInto("checkTotal.png", imgCheckTotal);
  tintInto("tipPrecentage.png", imgTipPercentage);
  tintInto("numberOfPeople.png", imgNumberOfPeople);
  tintInto("inputTextField.png", imgTextInput);

  std::weak_ptr<TipCalculatorViewController> weak = sharedAs<TipCalculatorViewController>();
  struct Action {
    std::shared_ptr<platform::Button> button;
    const char* title;
    const char* picture;
    void (TipCalculatorViewController::*action)();
  };
  // Both buttons share this wiring. The handlers hold the controller weakly, since it owns the
  // buttons, and the picture callbacks hold just their button.
  for (const auto& a : {Action{resetButton, "Reset", "Reset.png", &TipCalculatorViewController::reset},
                        Action{calcButton, "Calculate", "Calculate.png", &TipCalculatorViewController::calculate}}) {
    if (!a.button) continue;
    a.button->setTitle(localizedString(a.title));
    a.button->setTitleColor(buttonText);
    auto action = a.action;
    a.button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    });
    std::weak_ptr<platform::Button> button = a.button;
    decodeBundleImage(a.picture, [button, tint](std::shared_ptr<platform::Image> image) {
      // A custom button picture that came first stays.
      if (auto b = button.lock(); b && image && !b->backgroundImageForState(platform::ControlStateNormal))
        b->setBackgroundImage(Commons::imageWithOverlayColor(tint, image));
    });
  }
  if (totalCheckTextField) {
    totalCheckTextField->placeholder = "$$$";
    totalCheckTextField->textColor = buttonText;
    totalCheckTextField->setDelegate(sharedAs<platform::TextFieldDelegate>());
  }
  struct Caption {
    std::shared_ptr<platform::Label> label;
    const char* text;
  };
  // Entries with an empty text are there only for their colour; their sums are written by
  // initValues. The plain "%" is replaced there as well, by "% 15".
  for (const auto& c : {Caption{checkTotalLabel, "Check Total"}, Caption{tipPrecentageLabel, "Tip Percentage"},
                        Caption{totalNumberOfPeople, "Number of People"}, Caption{totalTipTextLabel, "Total Tip"},
                        Caption{totalAmountTextLabel, "Total Amount"},
                        Caption{tipEachTextLabel, "Tip Each person pays"},
                        Caption{totalEachTextLabel, "Each person pays"}, Caption{percentLabel, "%"},
                        Caption{totalTipLabel, ""}, Caption{totalAmountLabel, ""}, Caption{tipEachLabel, ""},
                        Caption{totalEachLabel, ""}}) {
    if (!c.label) continue;
    if (*c.text) c.label->text = localizedString(c.text);
    c.label->textColor = feature;
  }

  feedArgs = ContentRequest::standardArgs(tab_id);
  feedURL = ContentRequest::address("tip");
  // Runs after the captions, because initValues overwrites the percentage label, and before the
  // base class's viewDidLoad, so the form has its starting figures and feed settings by then.
  initControls();
  initValues();
  AMDetailViewController::viewDidLoad();
}

void TipCalculatorViewController::initControls() {
  std::weak_ptr<TipCalculatorViewController> weak = sharedAs<TipCalculatorViewController>();
  if (percentSlider)
    percentSlider->addTarget(platform::ControlEvent::ValueChanged, [weak] {
      if (auto self = weak.lock()) self->percentSliderChanged();
    });
  // The view can be loaded more than once, so an earlier selector is taken out before a new one is
  // made.
  if (segmentedControl) segmentedControl->removeFromSuperview();
  // Segments count from 0, so doCalculate adds one to get the number of people. At 170 to 206 the
  // selector fits inside the people strip, which runs from 140 to 212.
  segmentedControl = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"1", "2", "3", "4", "5", "6"});
  // On a tablet the selector lies in the form's panel as on a phone; the
  // phone-era frame overflowed the panel over its caption.
  segmentedControl->setFrame(platform::Device::isPad() ? Rect(kPadPanelLeft + 20, kPadPanelTop + 170, 280, 36)
                                                       : Rect(20, 170, 280, 36));
  segmentedControl->setSelectedSegmentIndex(0);
  segmentedControl->tintColor = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  segmentedControl->addTarget(platform::ControlEvent::ValueChanged, [weak] {
    if (auto self = weak.lock()) self->segmentedControlDidChange();
  });
  view()->addSubview(segmentedControl);
  // The selector was added after the bar and would lie above it, so the bar is moved to the front
  // again.
  if (keyboardExtensionView) view()->bringSubviewToFront(keyboardExtensionView.get());
}

// Resets only what is shown. The slider, the selector and totalCheck keep their values, so reset
// has to put back the first two itself.
void TipCalculatorViewController::initValues() {
  if (totalCheckTextField) totalCheckTextField->text = "";
  for (const auto& label : {totalTipLabel, totalAmountLabel, tipEachLabel, totalEachLabel})
    if (label) label->text = "$0.00";
  if (percentLabel) percentLabel->text = "% 15";
}

void TipCalculatorViewController::viewDidUnload() {
  listings::dropLoader(feedPictureLoader);
  imgBackground.reset();
  checkTotalLabel = tipPrecentageLabel = totalNumberOfPeople = totalTipTextLabel = totalAmountTextLabel =
      tipEachTextLabel = totalEachTextLabel = nullptr;
  imgCheckTotal = imgTipPercentage = imgNumberOfPeople = imgTextInput = nullptr;
  AMDetailViewController::viewDidUnload();
}

// Hides the ad view under the same condition that viewDidDisappear uses to show it again. The two
// tests must match, or the ad view could stay hidden on other screens. Without a shell or a root
// controller nothing happens.
void TipCalculatorViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  if (shell && shell->olderVersionOfApp())
    if (auto root = rootController()) root->hideAdView();
}

void TipCalculatorViewController::viewDidDisappear(bool animated) {
  AMDetailViewController::viewDidDisappear(animated);
  auto shell = appDelegate();
  if (shell && shell->olderVersionOfApp())
    if (auto root = rootController()) root->showAdView();
}

// --- the feed

void TipCalculatorViewController::populateFromDetail() {
  startFeedPicture(detailData, imgBackground, true);

  auto root = rootController();
  const platform::Value* custom = platform::find(detailData, "CustomButton");
  bool absent = !custom || custom->is_null();
  // A picture held by the root controller wins over the one in the feed. With neither,
  // applyCustomButton gets null and leaves the button alone. Feed data is decoded only when it is
  // a string that holds an inline image.
  if ((root && root->customButtonImage) || absent) {
    applyCustomButton(root ? root->customButtonImage : nullptr);
  } else if (custom->is_string() && ContentRequest::holdsInlineImage(custom->get<std::string>())) {
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(custom->get<std::string>())) {
      std::weak_ptr<TipCalculatorViewController> weak = sharedAs<TipCalculatorViewController>();
      // Decoding finishes later, so the callback checks that the controller still exists and its
      // view is loaded before touching the button.
      decodeImageData(std::move(*bytes), [weak](std::shared_ptr<platform::Image> image) {
        if (auto self = weak.lock(); self && self->isViewLoaded()) self->applyCustomButton(image);
      });
    }
  }
}

void TipCalculatorViewController::applyCustomButton(const std::shared_ptr<platform::Image>& image) {
  // Without a picture the button keeps its own tinted one.
  if (!image) return;
  if (auto button = std::dynamic_pointer_cast<platform::Button>(view()->viewWithTag(kCustomButtonTag)))
    button->setBackgroundImage(image->stretchable(12, 0));
}

// --- working it out

void TipCalculatorViewController::doCalculate() {
  // Works from the total last stored by hideTextField; the text is only tested for being empty.
  // That test keeps the old total out of the sums after reset, which clears the field but not
  // totalCheck. The negated comparison stops NaN too.
  if (!totalCheckTextField || totalCheckTextField->text.empty() || !(totalCheck > 0)) return;
  int people = (segmentedControl ? segmentedControl->selectedSegmentIndex() : 0) + 1;
  // Without a selected segment the index may be -1, which would make this 0 and the shares a
  // division by zero.
  if (people < 1) people = 1;
  // The fraction is dropped, so 17.8 counts as 17. percentSliderChanged cuts it the same way,
  // which keeps the label and the sums in step.
  int percent = percentSlider ? static_cast<int>(percentSlider->value()) : 15;
  // In cents, so the user's figures stay exact and halves round up as money does.
  double check = static_cast<double>(std::llround(totalCheck * 100));
  // For 47.35 at 18 percent and three people: check is 4735, tip is 852.3, and the labels show
  // 8.52, 55.87, 2.84 and 18.62. Each figure is rounded on its own from the unrounded value, so
  // the shares multiplied by the people can differ from the total by a cent or so.
  double tip = check * percent / 100.0;
  double n = people;
  if (totalTipLabel) totalTipLabel->text = centsText(tip);
  if (totalAmountLabel) totalAmountLabel->text = centsText(check + tip);
  if (tipEachLabel) tipEachLabel->text = centsText(tip / n);
  if (totalEachLabel) totalEachLabel->text = centsText((check + tip) / n);
}

void TipCalculatorViewController::calculate() {
  // The field is read as leaving it reads it, so a total typed and never
  // left counts as much as one left.
  hideTextField();
}

// The slider and selector are set here because initValues leaves them alone. The field ends up
// empty, so doCalculate does nothing until there is text in it again.
void TipCalculatorViewController::reset() {
  if (segmentedControl) segmentedControl->setSelectedSegmentIndex(0);
  if (totalCheckTextField) totalCheckTextField->text = "";
  if (percentSlider) percentSlider->setValue(15);
  initValues();
}

void TipCalculatorViewController::percentSliderChanged() {
  if (percentLabel && percentSlider) {
    char text[32];
    std::snprintf(text, sizeof text, "%% %d", static_cast<int>(percentSlider->value()));
    percentLabel->text = text;
  }
  doCalculate();
}

void TipCalculatorViewController::segmentedControlDidChange() {
  // A total still being typed counts: leaving the field reads it and computes.
  if (totalCheckTextField && totalCheckTextField->isFirstResponder()) {
    // hideTextField already ends in doCalculate, hence the return that avoids a second pass.
    hideTextField();
    return;
  }
  doCalculate();
}

// The length is tested before the zeros are added, so the text may end up to two characters longer
// than kMaxTyped.
void TipCalculatorViewController::doubleZero() {
  if (totalCheckTextField && totalCheckTextField->text.size() <= kMaxTyped) totalCheckTextField->text += "00";
}

void TipCalculatorViewController::point() {
  if (!totalCheckTextField) return;
  std::string& t = totalCheckTextField->text;
  // Adds a point only after some text and only once: "12" becomes "12.", while "12.5" and an empty
  // field stay as they are.
  if (!t.empty() && t.size() <= kMaxTyped + 1 && t.find('.') == std::string::npos) t += ".";
}

// The one place where the text becomes totalCheck. It closes the keyboard and bar, reads the text,
// then either asks again or computes and rewrites the field as currency.
void TipCalculatorViewController::hideTextField() {
  if (!totalCheckTextField) return;
  // removeOverlay stands first because || skips its right side once the left is true; the other
  // way round, the overlay would stay up whenever the field had the keyboard.
  if (CalculatorForm::removeOverlay(*view()) || totalCheckTextField->isFirstResponder())
    totalCheckTextField->resignFirstResponder();
  if (keyboardExtensionView) keyboardExtensionView->hidden = true;
  // A copy, as the field's own text is overwritten further down.
  const std::string typed = totalCheckTextField->text;
  totalCheck = checkTotalFromText(typed);
  if (!typed.empty() && !(totalCheck > 0)) {
    // A total that can't be read asks again rather than showing a sum of nothing.
    totalCheckTextField->text = "";
    totalCheckTextField->placeholder = localizedString(kUnreadableTotalHint);
    initValues();
    return;
  }
  doCalculate();
  // The rewritten text is read back by checkTotalFromText next time, so pressing Calculate again
  // on "$1,234.50" still finds 1234.5 and not just its first digits.
  totalCheckTextField->text = currencyText(totalCheck);
}

bool TipCalculatorViewController::textFieldShouldBeginEditing(platform::TextField&) {
  std::weak_ptr<TipCalculatorViewController> weak = sharedAs<TipCalculatorViewController>();
  // Over the background only: a first tap on Calculate or a segment does its own work.
  CalculatorForm::addOverlay(
      *view(),
      [weak] {
        if (auto self = weak.lock()) self->hideTextField();
      },
      imgBackground.get());
  if (keyboardExtensionView) {
    keyboardExtensionView->hidden = false;
    // Moved to the front after the overlay is added, so the bar's keys stay within reach until
    // hideTextField hides it again.
    view()->bringSubviewToFront(keyboardExtensionView.get());
  }
  return true;
}

bool TipCalculatorViewController::shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                                                 const std::string& replacement) {
  // Works out the length the text would have after the edit: replacing 2 of 5 characters with 3
  // keeps 3 and gives 6. Sizes are unsigned, so the min stops a range longer than the text from
  // wrapping round to a huge number.
  std::size_t kept = field.text.size() - std::min(range.length, field.text.size());
  return kept + replacement.size() <= kMaxTyped;
}

}  // namespace zv
