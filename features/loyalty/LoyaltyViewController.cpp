/*
 * Draws one reward's stamp card, checks the code typed for a square and turns a full card into a
 * free item. The stored record holds the number of stamps, and the squares and progress bar are
 * drawn from it. Each appearance builds the card through createCouponView; the button leads to
 * stampNextCoupon, which asks for a code or, when all stamps are there, whether to redeem. Alerts
 * that need an answer come back to willDismissWithButtonIndex, which tells them apart by tag.
 * Pictures are decoded separately and put on whatever squares exist when they arrive.
 */
#include "features/loyalty/LoyaltyViewController.h"

#include <cmath>
#include <cstdio>

#include "features/loyalty/LoyaltyDataManager.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The card's interface file: outlets at fixed places on a phone or a tablet.
std::shared_ptr<platform::View> buildLoyaltyCard(platform::Responder& owner, bool pad) {
  // One builder serves both devices: the view's size, the origin of the box and the drop to the
  // description are all that differ.
  Rect frame = pad ? Rect(0, 0, 768, 960) : Rect(0, 0, 320, 416);
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::white(0.93);
  // The outlets are members of the owner, so an owner of another class gets just the plain grey
  // view.
  auto* card = dynamic_cast<LoyaltyViewController*>(&owner);
  if (!card) return view;
  // Squares start at (48, 79) on a phone and (271, 115) on a tablet; the
  // rest is placed around two rows of them.
  double left = pad ? 261 : 38, top = pad ? 105 : 69, width = 244;
  // Later subviews are drawn over earlier ones, so the background goes in first, and each box goes
  // in before the label that sits on it.
  card->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  card->imgBackground->contentMode = platform::ContentMode::ScaleToFill;
  view->addSubview(card->imgBackground);

  card->loyaltyTitleBoxImageView = std::make_shared<platform::ImageView>(Rect(left - 18, top - 57, width + 36, 44));
  view->addSubview(card->loyaltyTitleBoxImageView);
  card->lblCouponTitle = std::make_shared<platform::Label>(Rect(left - 10, top - 57, width + 20, 44));
  card->lblCouponTitle->font = platform::Font::boldSystemFont(18);
  card->lblCouponTitle->textAlignment = platform::TextAlignment::Center;
  card->lblCouponTitle->backgroundColor = platform::Color::clear();
  view->addSubview(card->lblCouponTitle);

  // The box starts 10 points left of and above the first square: 38 against 48 and 69 against 79
  // on a phone. Moving it means moving the starting point in createCouponView too.
  card->loyaltyBoxImageView = std::make_shared<platform::ImageView>(Rect(left, top, width, 108));
  card->loyaltyBoxImageView->backgroundColor = platform::Color::whiteColor();
  card->loyaltyBoxImageView->layer.cornerRadius = 8;
  card->loyaltyBoxImageView->layer.borderWidth = 1;
  card->loyaltyBoxImageView->layer.borderColor = platform::Color::lightGray();
  view->addSubview(card->loyaltyBoxImageView);

  // Starts 8 points below the 108-point box. The bar, number and track are placed relative to this
  // view, so createCouponView can shift them all by moving it alone.
  card->precentCompleteView = std::make_shared<platform::View>(Rect(left, top + 116, width, 44));
  card->precentCompleteView->backgroundColor = platform::Color::clear();
  auto track = std::make_shared<platform::ImageView>(Rect(5, 28, LoyaltyViewController::kFullBarWidth, 12));
  track->backgroundColor = platform::Color::white(0.8);
  track->layer.cornerRadius = 6;
  card->precentCompleteView->addSubview(track);
  // Lies exactly over the track and starts with no width; updateProgressBar gives it its length.
  card->progressBarImageView = std::make_shared<platform::ImageView>(Rect(5, 28, 0, 12));
  card->precentCompleteView->addSubview(card->progressBarImageView);
  // The 5 here and the 10 of the label below are the same offsets updateProgressBar adds to the
  // bar's length, so the number rides at the bar's end.
  card->digitalBoxImageView = std::make_shared<platform::ImageView>(Rect(5, 0, 34, 24));
  card->digitalBoxImageView->backgroundColor = platform::Color::white(0.2);
  card->digitalBoxImageView->layer.cornerRadius = 4;
  card->precentCompleteView->addSubview(card->digitalBoxImageView);
  card->lblPercentComplete = std::make_shared<platform::Label>(Rect(10, 0, 24, 24));
  card->lblPercentComplete->font = platform::Font::boldSystemFont(12);
  card->lblPercentComplete->adjustsFontSizeToFitWidth = true;
  card->lblPercentComplete->minimumFontSize = 8;
  card->lblPercentComplete->textColor = platform::Color::whiteColor();
  card->lblPercentComplete->textAlignment = platform::TextAlignment::Center;
  card->lblPercentComplete->backgroundColor = platform::Color::clear();
  card->precentCompleteView->addSubview(card->lblPercentComplete);
  view->addSubview(card->precentCompleteView);

  // The description and the button keep this place when the box grows. On a phone that leaves 53
  // points under the progress view, which ends at 116 + 44 = 160 below the top.
  double below = pad ? top + 420 : top + 213;
  card->descriptionImageView = std::make_shared<platform::ImageView>(Rect(left - 18, below, width + 36, 64));
  card->descriptionImageView->backgroundColor = platform::Color::white(1, 0.7);
  card->descriptionImageView->layer.cornerRadius = 8;
  view->addSubview(card->descriptionImageView);
  card->lblDescription = std::make_shared<platform::Label>(Rect(left - 10, below + 2, width + 20, 60));
  card->lblDescription->font = platform::Font::systemFont(13);
  card->lblDescription->numberOfLines = 0;
  card->lblDescription->textAlignment = platform::TextAlignment::Center;
  card->lblDescription->backgroundColor = platform::Color::clear();
  view->addSubview(card->lblDescription);

  card->btnStampCoupon =
      std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(left + 47, below + 74, 150, 40));
  // The card owns the button and the button owns this closure, so a strong pointer would form a
  // cycle and the card would never be freed.
  std::weak_ptr<LoyaltyViewController> weak = card->sharedAs<LoyaltyViewController>();
  card->btnStampCoupon->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->stampNextCoupon();
  });
  view->addSubview(card->btnStampCoupon);
  return view;
}

// The number of stamps is read from the record's tabID field. A reward with no record yet counts
// as having none.
long long recordCount(const std::shared_ptr<platform::ManagedObject>& record) {
  return record ? record->integerValue("tabID") : 0;
}

// Null when there is no shell or no database; callers pass the result on to the data manager
// untested.
std::shared_ptr<platform::RecordStore> recordsContext() {
  auto shell = appDelegate();
  ZembraaAppDatabase* database = shell ? shell->database() : nullptr;
  return database ? database->managedObjectContext() : nullptr;
}

}  // namespace

// The constructor picks one of these two names by device, so both must be registered before the
// first card is made.
void LoyaltyViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildLoyaltyCard(o, false); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildLoyaltyCard(o, true); });
}

LoyaltyViewController::LoyaltyViewController()
    : AMDetailViewController(platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile) {}

LoyaltyViewController::~LoyaltyViewController() {
  // A background fetch may still be under way when the card closes, so its loader is let go here.
  listings::dropLoader(backgroundImageView);
}

// --- the reward and its record

int LoyaltyViewController::stampSquareCount() const {
  // A missing list and an empty one differ: -1 means there is no card to show, while 0 means a
  // card with nothing but the free square, which can be redeemed at once.
  const Value* squares = platform::find(rewardItem, "couponsData");
  if (!squares || !squares->is_array()) return -1;
  return static_cast<int>(squares->size());
}

// A reward whose id gives no key has nothing to file its count under, so its button stays
// disabled.
bool LoyaltyViewController::canBeStamped() const {
  const Value* id = platform::find(rewardItem, "RewardID");
  return id && LoyaltyDataManager::rewardKey(*id).has_value();
}

// Looked up anew on each call, so a count written a moment ago is seen by the next reader.
std::shared_ptr<platform::ManagedObject> LoyaltyViewController::rewardRecord() const {
  const Value* id = platform::find(rewardItem, "RewardID");
  if (!id) return nullptr;
  return LoyaltyDataManager::sharedInstance().rewardRecord(*id, recordsContext());
}

// Brings the stored number into the range 0 to the number of coded squares. A stored 12 on a card
// of 10 reads as 10, a full card, and a negative one reads as 0.
int LoyaltyViewController::stampCount(const std::shared_ptr<platform::ManagedObject>& record) const {
  long long s = recordCount(record);
  int n = std::max(0, stampSquareCount());
  if (s < 0) return 0;
  return s > n ? n : static_cast<int>(s);
}

// Stores the total, not an increment: stamping square 4 writes 4, and 0 starts the card over. The
// result matters to the code check, which draws the stamp only when it is true.
bool LoyaltyViewController::writeCount(int count) {
  Value stamp{{"tagID", std::to_string(count)}};
  if (const Value* id = platform::find(rewardItem, "RewardID")) stamp["rewardID"] = *id;
  return LoyaltyDataManager::sharedInstance().updateNotesData(LoyaltyDataManager::kEntity, std::nullopt,
                                                              recordsContext(), stamp);
}

// Tests the type as well as the tag, since another view may carry the same number. The null after
// the last square is what ends the loops in applyPictures and removeSquares, so tags must run from
// 1 without a gap.
std::shared_ptr<LoyaltyCouponView> LoyaltyViewController::squareWithTag(int tag) {
  if (!isViewLoaded() || tag < 1) return nullptr;
  for (const auto& v : view()->subviews())
    if (auto square = std::dynamic_pointer_cast<LoyaltyCouponView>(v); square && square->tag == tag) return square;
  return nullptr;
}

// --- screen

void LoyaltyViewController::viewDidLoad() {
  // Nothing to load: the reward came with the list.
  ViewController::viewDidLoad();
  hidesBottomBarWhenPushed = true;
  // Kept before createCouponView first changes these frames, as it works out each new layout from
  // the original ones.
  if (loyaltyBoxImageView) boxFrame_ = loyaltyBoxImageView->frame();
  if (precentCompleteView) progressFrame_ = precentCompleteView->frame();
  loadPictures();
}

void LoyaltyViewController::viewWillAppear(bool animated) {
  AMDetailViewController::viewWillAppear(animated);
  createCouponView();
  populateFromDetail();
  // The advert is hidden while the card shows and brought back by viewWillDisappear, so the two
  // conditions must stay alike.
  if (tabBarLayout())
    if (auto root = rootController()) root->hideAdView();
}

void LoyaltyViewController::viewWillDisappear(bool animated) {
  AMDetailViewController::viewWillDisappear(animated);
  if (tabBarLayout())
    if (auto root = rootController()) root->showAdView();
}

bool LoyaltyViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  // The card is laid out at fixed points for an upright screen.
  return orientation == platform::InterfaceOrientation::Portrait;
}

// --- pictures: decoded once per screen, off the main thread

void LoyaltyViewController::loadPictures() {
  if (picturesRequested_) return;
  picturesRequested_ = true;
  auto tint = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  std::weak_ptr<LoyaltyViewController> weak = sharedAs<LoyaltyViewController>();
  // capped: stretched between its rounded ends, as a bar of any length keeps them.
  auto into = [weak](std::shared_ptr<platform::Image> LoyaltyViewController::*slot, std::optional<platform::Color> tinted,
                     bool capped = false) {
    // The slot says which member to fill, so one maker serves three pictures. They may arrive in
    // any order, before or after the squares are built, so each arrival paints the card again.
    return [weak, slot, tinted, capped](std::shared_ptr<platform::Image> image) {
      auto self = weak.lock();
      if (!self || !image) return;
      auto picture = tinted ? Commons::imageWithOverlayColor(*tinted, image) : image;
      if (capped && picture) {
        // Half the width, rounded down, is held fixed at the left end: a picture 21 wide gets a
        // cap of 10.
        int cap = static_cast<int>(picture->size().width / 2);
        picture = picture->stretchable(cap, 0);
      }
      (*self).*slot = picture;
      self->applyPictures();
    };
  };
  decodeBundleImage("loyaltyCouponBox.png", into(&LoyaltyViewController::squarePicture_, std::nullopt));
  decodeBundleImage("redeemedLoyaltyCouponBox.png", into(&LoyaltyViewController::stampedPicture_, tint));
  decodeBundleImage("progress_blue.png", into(&LoyaltyViewController::barPicture_, tint, true));
  // This picture and the button's belong to a single view each, so the callbacks hold that view
  // weakly and need no member to keep them.
  std::weak_ptr<platform::ImageView> titleBox = loyaltyTitleBoxImageView;
  decodeBundleImage("loyaltyTitleBox.png", [titleBox, tint](std::shared_ptr<platform::Image> image) {
    if (auto target = titleBox.lock(); target && image) target->image = Commons::imageWithOverlayColor(tint, image);
  });
  std::weak_ptr<platform::Button> button = btnStampCoupon;
  decodeBundleImage("Calculate.png", [button, tint](std::shared_ptr<platform::Image> image) {
    if (auto target = button.lock(); target && image)
      target->setBackgroundImage(Commons::imageWithOverlayColor(tint, image)->stretchable(12, 0));
  });
}

void LoyaltyViewController::applyPictures() {
  // Each square remembers whether it is stamped, so a late picture can be applied without reading
  // the record again.
  for (int tag = 1; auto square = squareWithTag(tag); ++tag) addCouponImage(*square, square->stamped);
  if (progressBarImageView) progressBarImageView->image = barPicture_;
}

// --- building the card

void LoyaltyViewController::createCouponView() {
  // May run any number of times, on each appearance and after a redemption: it sets every text,
  // frame and square afresh and carries nothing over from the last build.
  if (!isViewLoaded()) return;
  auto& store = ObjectStore::objectStore();
  platform::Color buttonText = store.get<platform::Color>("ButtonTextColor");
  if (lblCouponTitle) {
    lblCouponTitle->text = platform::stringValue(rewardItem, "text");
    lblCouponTitle->textColor = buttonText;
  }
  if (btnStampCoupon) {
    btnStampCoupon->setTitleColor(buttonText);
    btnStampCoupon->setTitle(localizedString("Stamp Card"));
  }
  if (lblDescription) {
    lblDescription->text = localizedString(
        "Please hand your mobile device to the business representative who will stamp your loyalty card.");
    lblDescription->textColor = store.get<platform::Color>("FeatureTextColor");
  }
  const int n = stampSquareCount();
  // With no list of squares there is nothing to stamp, so the title and description stay while
  // progress is hidden and the button disabled.
  if (n < 0) {
    removeSquares();
    if (precentCompleteView) precentCompleteView->hidden = true;
    if (btnStampCoupon) btnStampCoupon->enabled = false;
    return;
  }
  if (precentCompleteView) precentCompleteView->hidden = false;
  if (btnStampCoupon) btnStampCoupon->enabled = canBeStamped();
  if (lblPercentComplete) lblPercentComplete->text = "";
  auto record = rewardRecord();
  // Old squares must go before new ones are added; otherwise two would share each tag, and
  // squareWithTag would return the old one.
  removeSquares();

  const bool pad = platform::Device::isPad();
  const platform::Point first = pad ? platform::Point{271, 115} : platform::Point{48, 79};
  // One more than the coded squares: the last stands for the free item. The row count is rounded
  // up, so at 5 a row, 11 squares would need (11 + 4) / 5 = 3 rows.
  const int squares = n + 1;
  const int rows = (squares + kSquaresPerRow - 1) / kSquaresPerRow;
  for (int index = 0; index < squares; ++index) {
    int row = index / kSquaresPerRow, column = index % kSquaresPerRow;
    addLoyaltyCView(Rect(first.x + column * kSquareStepX, first.y + row * kSquareStepY, kSquareSize, kSquareSize),
                    index, record);
  }
  // A phone's card box grows with rows beyond two, and the progress moves down.
  double extra = !pad && rows >= 3 ? rows * kSquareStepY - 2 * kSquareStepY : 0;
  // Three rows add one step of height and four add two. Starting from the saved frame keeps
  // repeated builds from adding up and lets the box shrink back when there are fewer rows.
  if (loyaltyBoxImageView)
    loyaltyBoxImageView->setFrame(Rect(boxFrame_.x(), boxFrame_.y(), boxFrame_.width(), boxFrame_.height() + extra));
  if (precentCompleteView)
    precentCompleteView->setFrame(
        Rect(progressFrame_.x(), progressFrame_.y() + extra, progressFrame_.width(), progressFrame_.height()));
  updateProgressBar(record);
}

void LoyaltyViewController::removeSquares() {
  if (!isViewLoaded()) return;
  // Taking a square away does not renumber the others, so counting upwards reaches them all.
  for (int tag = 1; auto square = squareWithTag(tag); ++tag) square->removeFromSuperview();
}

void LoyaltyViewController::addLoyaltyCView(Rect frame, int index,
                                            const std::shared_ptr<platform::ManagedObject>& record) {
  auto square = std::make_shared<LoyaltyCouponView>(frame);
  // Tags count from 1 so that a square's tag equals the number of stamps on the card once it is
  // stamped.
  square->tag = index + 1;
  square->couponImageView = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  square->couponImageView->tag = index + 1;
  square->addSubview(square->couponImageView);
  const Value* squares = platform::find(rewardItem, "couponsData");
  // The last square has no entry in the list: with 10 codes its index is 10. Its secretCode stays
  // unset, so no typed code can match it.
  if (squares && squares->is_array() && index < static_cast<int>(squares->size()))
    square->secretCode = platform::stringValue((*squares)[static_cast<std::size_t>(index)], "couponCode");
  // With a count of 3, squares 1, 2 and 3 are drawn stamped. The free square never is, as
  // stampCount stops one short of its tag.
  addCouponImage(*square, record && square->tag <= stampCount(record));
  view()->addSubview(square);
}

void LoyaltyViewController::addCouponImage(LoyaltyCouponView& square, bool redeemed) {
  // Noted even if the picture has not been decoded yet; applyPictures goes by this flag when it
  // comes.
  square.stamped = redeemed;
  if (square.couponImageView) square.couponImageView->image = redeemed ? stampedPicture_ : squarePicture_;
}

void LoyaltyViewController::updateProgressBar(const std::shared_ptr<platform::ManagedObject>& record) {
  const int s = stampCount(record);
  // Without stamps the bar, its box and the number are hidden, and only the empty track remains.
  if (s < 1) {
    for (auto v : {std::static_pointer_cast<platform::View>(progressBarImageView),
                   std::static_pointer_cast<platform::View>(digitalBoxImageView),
                   std::static_pointer_cast<platform::View>(lblPercentComplete)})
      if (v) v->hidden = true;
    return;
  }
  if (!progressBarImageView || !digitalBoxImageView || !lblPercentComplete) return;
  progressBarImageView->hidden = digitalBoxImageView->hidden = lblPercentComplete->hidden = false;
  lblPercentComplete->text = "0";
  progressBarImageView->image = barPicture_;
  const int n = std::max(0, stampSquareCount());
  // The free square counts as a step, so a full set of stamps is not yet 100: with 9 coded
  // squares, 3 stamps give 30 and all 9 give 90.
  const float p = static_cast<float>(100.0 / (n + 1) * s);
  std::weak_ptr<LoyaltyViewController> weak = sharedAs<LoyaltyViewController>();
  platform::View::animate(kProgressSeconds, [weak, p] {
    auto self = weak.lock();
    if (!self) return;
    // Two points of bar for each percent. One stamp on a card with 6 codes is 14.28 percent, so
    // the bar is 28 long, the box moves to 33 and the label to 38.
    const double twice = std::floor(2.0 * p);
    Rect bar = self->progressBarImageView->frame();
    self->progressBarImageView->setFrame(Rect(bar.x(), bar.y(), p > 99 ? kFullBarWidth : twice, bar.height()));
    // Rounded down before printing, because the format alone would round to the nearest number and
    // show 28.57 as 29.
    char percent[32];
    // The number alone reads as a count; the sign says it is how far the card has come.
    std::snprintf(percent, sizeof percent, "%.f%%", std::floor(static_cast<double>(p)));
    self->lblPercentComplete->text = percent;
    Rect box = self->digitalBoxImageView->frame();
    self->digitalBoxImageView->setFrame(Rect(twice + 5, box.y(), box.width(), box.height()));
    Rect label = self->lblPercentComplete->frame();
    self->lblPercentComplete->setFrame(Rect(twice + 10, label.y(), label.width(), label.height()));
  });
}

// Comes after the new count is stored, since the bar is worked out from the record. Only the one
// square is repainted; the rest of the card stands.
void LoyaltyViewController::approvedImage(int tag) {
  if (auto square = squareWithTag(tag)) addCouponImage(*square, true);
  updateProgressBar(rewardRecord());
}

// --- stamping and redeeming

void LoyaltyViewController::stampNextCoupon() {
  if (!canBeStamped() || stampSquareCount() < 0) return;
  const int n = stampSquareCount();
  const int s = stampCount(rewardRecord());
  // Squares are stamped strictly in order, so the next one is always one past the count. With 10
  // codes, a count of 3 leads to the code prompt for square 4, and a count of 10 to square 11, the
  // free one.
  auto square = squareWithTag(s < 1 ? 1 : s + 1);
  if (!square) return;
  if (s == n)
    getFree(*square);
  else
    getCouponAlert(*square);
}

void LoyaltyViewController::getCouponAlert(LoyaltyCouponView& square) {
  auto alert = std::make_shared<platform::AlertView>(
      localizedString("SECRET CODE"),
      localizedString("Please hand your device to the business representative who will stamp your card.\n\n"),
      weakAs<platform::AlertViewDelegate>().lock(), localizedString("Cancel"),
      std::vector<std::string>{localizedString("Stamp")});
  // The tag is the answer's only link back to its square, so the redeem and congratulations tags
  // must stay outside the range of square tags.
  alert->tag = square.tag;
  // Made once and kept by the screen, because the typed text is read after the alert is answered.
  // Capitals and correction are off as the code is compared exactly.
  if (!secretCodeField) {
    secretCodeField = std::make_shared<platform::TextField>(Rect(115, 110, 64, 25));
    secretCodeField->borderStyle = platform::TextBorderStyle::RoundedRect;
    secretCodeField->textAlignment = platform::TextAlignment::Center;
    secretCodeField->backgroundColor = platform::Color::whiteColor();
    secretCodeField->autocapitalizationType = platform::TextAutocapitalizationType::None;
    secretCodeField->autocorrection = false;
  }
  // Removes what was typed for an earlier square, since the same field is used each time.
  secretCodeField->text.clear();
  alert->contentBox()->addSubview(secretCodeField);
  alert->show();
  // The field can take the keyboard only once the alert holding it is on the screen.
  secretCodeField->becomeFirstResponder();
}

void LoyaltyViewController::getFree(LoyaltyCouponView&) {
  const int n = std::max(0, stampSquareCount());
  // Reads the record again instead of relying on the caller's count, so the question is asked only
  // for a card that is full now.
  if (stampCount(rewardRecord()) == n) {
    auto alert = std::make_shared<platform::AlertView>(
        "", localizedString("Are you sure you want to redeem this coupon?"),
        weakAs<platform::AlertViewDelegate>().lock(), localizedString("Yes"),
        std::vector<std::string>{localizedString("Cancel")});
    // In this alert the first button, index 0, is the one that goes ahead; in the code prompt it
    // is index 1.
    alert->tag = kRedeemAlertTag;
    alert->show();
    return;
  }
  auto alert = std::make_shared<platform::AlertView>(
      localizedString("Keep coming back! You need to stamp your other squares before redeeming this offer."), "",
      nullptr, localizedString("OK"));
  alert->show();
}

void LoyaltyViewController::willDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
  // The two fixed tags are tested first, and any other tag is taken for a square's number.
  if (alert.tag == kRedeemAlertTag) {
    if (buttonIndex != 0) return;
    // The free item is given now: the card starts over at once, so closing
    // the app before the next alert is answered cannot give it twice.
    writeCount(0);
    auto congratulations = std::make_shared<platform::AlertView>(
        localizedString("Congratulations! You can now get one") + " " + platform::stringValue(rewardItem, "text"), "",
        weakAs<platform::AlertViewDelegate>().lock(), localizedString("OK"));
    congratulations->tag = kCongratulationsAlertTag;
    congratulations->show();
    return;
  }
  if (alert.tag == kCongratulationsAlertTag) {
    // The record already went to zero when the redemption was confirmed, so the rebuilt card comes
    // up with no stamps.
    removeSquares();
    createCouponView();
    return;
  }
  // The code prompt, tagged with the square it stamps.
  if (secretCodeField) secretCodeField->resignFirstResponder();
  // Cancel ends here without a message; the keyboard has been put away for either button.
  if (buttonIndex != 1) return;
  auto square = squareWithTag(alert.tag);
  const std::string typed = secretCodeField ? secretCodeField->text : "";
  // The order counts: the stamp is stored only after the code has matched, and drawn only after it
  // was stored. An empty entry is refused even if the square's own code is empty. The alert's tag
  // serves as the new count.
  if (square && square->secretCode && !typed.empty() && typed == *square->secretCode && writeCount(alert.tag)) {
    approvedImage(alert.tag);
    return;
  }
  auto wrong = std::make_shared<platform::AlertView>(localizedString("Secret code is wrong"), "", nullptr,
                                                     localizedString("OK"));
  wrong->show();
}

// --- background picture

void LoyaltyViewController::populateFromDetail() {
  const Value* background = platform::find(rewardItem, "background");
  if (!background || !background->is_string() || !isViewLoaded()) return;
  const std::string& picture = background->get_ref<const std::string&>();
  Rect b = view()->bounds();
  Rect whole(0, 0, b.width(), b.height());
  // The background is either the picture itself as text or an address to fetch. Text that cannot
  // be decoded leaves the present background in place.
  if (ContentRequest::holdsInlineImage(picture)) {
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(picture)) {
      std::weak_ptr<platform::ImageView> target = imgBackground;
      decodeImageData(std::move(*bytes), [target](std::shared_ptr<platform::Image> decoded) {
        if (auto v = target.lock(); v && decoded) v->image = decoded;
      });
    }
    return;
  }
  if (picture.empty()) return;
  // This runs at every appearance, so a loader from an earlier one may still exist and is let go
  // before its replacement is made.
  listings::dropLoader(backgroundImageView);
  backgroundImageView = std::make_shared<AsyncImageView>(whole, false);
  backgroundImageView->backgroundColor = platform::Color::clear();
  // Tag and delegate are set before the fetch starts, so that finishedLoadingAnImage can recognise
  // the loader however soon it reports. The loader is not added to the view; it only brings the
  // picture.
  backgroundImageView->tag = kBackgroundTag;
  backgroundImageView->delegate = weakAs<AsyncImageViewDelegate>();
  backgroundImageView->loadImageFromURL(picture);
}

void LoyaltyViewController::finishedLoadingAnImage(AsyncImageView& loader) {
  if (loader.tag != kBackgroundTag) return;
  if (imgBackground && isViewLoaded()) {
    // Without a picture the earlier background stays. The frame is set again because the view may
    // have been resized since the layout was built.
    if (loader.myImageView && loader.myImageView->image) imgBackground->image = loader.myImageView->image;
    Rect b = view()->bounds();
    imgBackground->setFrame(Rect(0, 0, b.width(), b.height()));
    imgBackground->contentMode = platform::ContentMode::ScaleToFill;
  }
  // The loader has done its one job, so it is cut off from the screen and reports nothing further.
  loader.delegate.reset();
}

}  // namespace zv
