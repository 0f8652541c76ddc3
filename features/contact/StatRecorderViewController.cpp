/*
 * Shows a score card with one counter for each field in the tab's feed, keeps the counts in the
 * user defaults and offers to mail them. After the feed loads, populateFromDetail asks for the
 * button picture and buildRows then creates the rows; a failed load calls buildRows too. A row's
 * number, counted from 1, ties it all together: it is part of the storage key, it is the tag of
 * the count's label, and it is added to a base for the tags of the minus and plus buttons.
 */
#include "features/contact/StatRecorderViewController.h"

#include "features/contact/ContactForm.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/images/PhotoPicker.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/shell/ContainerModalRouting.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

using platform::Rect;
using platform::UserDefaults;
using platform::Value;

namespace {

// Makes the background picture, the scroll view over it and an empty content view, and stores them
// in the controller. The content view's height of 120 is a starting value that buildRows replaces.
std::shared_ptr<platform::View> buildCard(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* s = dynamic_cast<StatRecorderViewController*>(&owner);
  if (!s) return view;
  Rect whole(0, 0, frame.width(), frame.height());
  s->imgBackground = std::make_shared<platform::ImageView>(whole);
  s->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  s->imgBackground->clipsToBounds = true;
  view->addSubview(s->imgBackground);
  s->scrollView = std::make_shared<platform::ScrollView>(whole);
  s->scrollView->backgroundColor = platform::Color::clear();
  view->addSubview(s->scrollView);
  s->contentView = std::make_shared<platform::View>(Rect(5, 0, frame.width() - 10, 120));
  s->scrollView->addSubview(s->contentView);
  return view;
}

}  // namespace

void StatRecorderViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildCard(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildCard(o, Rect(0, 0, 768, 911)); });
}

StatRecorderViewController::~StatRecorderViewController() {
  listings::dropLoader(feedPictureLoader);
}

// Gives "scoreCard7,2" for the second row of tab 7. The comma keeps tab 1 row 12 apart from tab 11
// row 2. Counts belong to a position and not to a field's name, and a change to this format would
// lose the counts already stored.
std::string StatRecorderViewController::counterKey(int tabId, int number) {
  return "scoreCard" + std::to_string(tabId) + "," + std::to_string(number);
}

void StatRecorderViewController::viewDidLoad() {
  feedArgs = ContactForm::feedArgs(tab_id);
  feedURL = ContentRequest::address("stat_fields");
  // Without its feed the screen is half built: a failed load says so, with a retry.
  showsLoadFailure = true;
  logMessages = false;
  AMDetailViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  // With this setting filled in, the scroll view is made shorter and leaves the bottom of the
  // screen free: 50 of 367 points on a phone, 66 of 911 on a tablet.
  if (!platform::stringValue(UserDefaults::standard().objectForKey("settings"), "AdWhirlID").empty() && scrollView)
    scrollView->setFrame(platform::Device::isPad() ? Rect(0, 0, 768, 845) : Rect(0, 0, 320, 317));
}

void StatRecorderViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  // The button that gets this handler can outlive the screen or be owned by it, so the handler
  // holds the controller weakly.
  std::weak_ptr<StatRecorderViewController> weak = sharedAs<StatRecorderViewController>();
  auto reset = [weak] {
    if (auto self = weak.lock()) self->refreshScoreCard();
  };
  if (tabBarLayout()) {
    navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(
        localizedString("Reset"), platform::BarButtonItemStyle::Bordered, reset);
  } else {
    appDelegate()->addNavigationBarButtonLeftWithType(-1, localizedString("Reset"), reset);
  }
}

bool StatRecorderViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) {
  return o == platform::InterfaceOrientation::Portrait;
}

// Gives 0 when the feed has no list of fields, so the reset loop then does nothing.
std::size_t StatRecorderViewController::fieldCount() const {
  const Value* fields = platform::find(detailData, "fields");
  return fields && fields->is_array() ? fields->size() : 0;
}

void StatRecorderViewController::populateFromDetail() {
  startFeedPicture(detailData, imgBackground, true);
  std::weak_ptr<StatRecorderViewController> weak = sharedAs<StatRecorderViewController>();
  // Rows are built once the picture request calls back, and the screen may be gone by then. A null
  // picture is fine: buildRows leaves the buttons plain.
  ContactForm::customButtonImage(detailData, [weak](std::shared_ptr<platform::Image> image) {
    if (auto self = weak.lock(); self && self->isViewLoaded()) self->buildRows(image);
  });
}

// Clears the content view and builds it again from the feed. It can run more than once without
// losing counts, because each one is read back from the user defaults.
void StatRecorderViewController::buildRows(const std::shared_ptr<platform::Image>& buttonImage) {
  if (!contentView) return;
  for (const auto& old : std::vector<std::shared_ptr<platform::View>>(contentView->subviews())) old->removeFromSuperview();
  auto stretched = buttonImage ? buttonImage->stretchable(12, 0) : nullptr;
  bool pad = platform::Device::isPad();
  std::optional<platform::Font> big;
  if (pad) big = platform::Font::named("Helvetica", 36);
  std::weak_ptr<StatRecorderViewController> weak = sharedAs<StatRecorderViewController>();
  auto button = [&](Rect frame, const std::string& title, int tag) {
    auto b = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, frame);
    b->tag = tag;
    b->setTitle(title);
    b->setTitleColor(platform::Color::black());
    if (stretched) b->setBackgroundImage(stretched);
    if (big) b->titleLabel()->font = *big;
    return b;
  };

  const Value* fields = platform::find(detailData, "fields");
  int n = 0;
  if (fields && fields->is_array()) {
    for (const Value& field : *fields) {
      int i = ++n;
      // Rows are 40 points apart on a phone, starting at 4 and 44, and 90 apart on a tablet,
      // starting at 8 and 98.
      double y = pad ? 8 + 90.0 * (i - 1) : 4 + 40.0 * (i - 1);
      double unit = pad ? 80 : 40;
      auto name = std::make_shared<platform::Label>(pad ? Rect(8, y, 300, 80) : Rect(4, y, 150, 40));
      name->text = platform::stringValue(field);
      name->backgroundColor = platform::Color::clear();
      auto value = std::make_shared<platform::Label>(pad ? Rect(320, y, 80, 80) : Rect(160, y, 40, 40));
      // step, the reset and the mail find the count by this tag. The bases added to the button
      // tags must stay clear of the row numbers, or a lookup could return a button instead of the
      // label.
      value->tag = i;
      std::string stored = UserDefaults::standard().stringForKey(counterKey(tab_id, i));
      // A counter that has never been changed has nothing stored and shows 0.
      value->text = stored.empty() ? "0" : stored;
      value->backgroundColor = platform::Color::clear();
      if (big) name->font = value->font = *big;
      auto minus = button(pad ? Rect(420, y, unit, unit) : Rect(210, y, unit, unit), "-", kMinusTagBase + i);
      minus->addTarget(platform::ControlEvent::TouchUpInside, [weak, i] {
        if (auto self = weak.lock()) self->minusValue(kMinusTagBase + i);
      });
      auto plus = button(pad ? Rect(520, y, unit, unit) : Rect(260, y, unit, unit), "+", kPlusTagBase + i);
      plus->addTarget(platform::ControlEvent::TouchUpInside, [weak, i] {
        if (auto self = weak.lock()) self->addValue(kPlusTagBase + i);
      });
      for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{name, value, minus, plus})
        contentView->addSubview(v);
    }
  }
  // A card whose fields could not be loaded still offers Email Results,
  // under the failure notice.
  auto results = button(pad ? Rect(110, 90.0 * n + 28, 400, 80) : Rect(55, 40.0 * n + 14, 200, 40),
                        localizedString("Email Results"), 0);
  results->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->email();
  });
  contentView->addSubview(results);
  // The height grows with the rows, so two rows on a phone give 200, and the scroll view gets the
  // same size. On a tablet, 80 points at the left centre the 608-point card on 768.
  Rect frame = pad ? Rect(80, 0, 608, 90.0 * n + 240) : Rect(5, 0, 310, 40.0 * n + 120);
  contentView->setFrame(frame);
  if (scrollView) scrollView->contentSize = frame.size;
}

void StatRecorderViewController::connectionDidFinishLoading() {
  AMDetailViewController::connectionDidFinishLoading();
  // The base class handles the reply first. If loading is still not marked as finished, the reply
  // was of no use, and the card is built without a picture.
  if (!hasFinishedLoading && isViewLoaded()) buildRows(nullptr);
}

void StatRecorderViewController::didFailWithError(const platform::Error& error) {
  AMDetailViewController::didFailWithError(error);
  if (isViewLoaded()) buildRows(nullptr);
}

// --- counting

void StatRecorderViewController::step(int number, int by) {
  // The label's text is the working value: it is read, changed and written back to both the label
  // and the user defaults, so the two stay equal. From "3", minus stores "2". There is no lower
  // limit, so minus at "0" gives "-1".
  auto label = std::dynamic_pointer_cast<platform::Label>(contentView ? contentView->viewWithTag(number) : nullptr);
  // A number below 1 is no row, and a tag of 0 also belongs to the Email Results button.
  if (!label || number < 1) return;
  long long value = std::strtoll(label->text.c_str(), nullptr, 10) + by;
  label->text = std::to_string(value);
  UserDefaults::standard().setString(counterKey(tab_id, number), label->text);
}

// Taking the base off the button's tag gives back the row number.
void StatRecorderViewController::minusValue(int tag) { step(tag - kMinusTagBase, -1); }
void StatRecorderViewController::addValue(int tag) { step(tag - kPlusTagBase, +1); }

void StatRecorderViewController::refreshScoreCard() {
  // Kept in a member so that the delegate call can tell this alert from others.
  resetAlert_ = std::make_shared<platform::AlertView>("", "Are you sure you'd like to reset?",
                                                      sharedAs<platform::AlertViewDelegate>(), "No",
                                                      std::vector<std::string>{"Yes"});
  resetAlert_->show();
}

void StatRecorderViewController::clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
  // Index 1 is Yes, which follows No. Any other answer leaves the counts alone.
  if (&alert != resetAlert_.get() || buttonIndex != 1) return;
  auto& defaults = UserDefaults::standard();
  for (int i = 1; i <= static_cast<int>(fieldCount()); ++i) {
    // Writes "0" over counts that are already stored and adds no entry for a row that was never
    // touched. The label is set either way.
    if (defaults.objectForKey(counterKey(tab_id, i)).is_string()) defaults.setString(counterKey(tab_id, i), "0");
    if (auto label = std::dynamic_pointer_cast<platform::Label>(contentView ? contentView->viewWithTag(i) : nullptr))
      label->text = "0";
  }
}

// --- the results mail

std::string StatRecorderViewController::resultsBody() const {
  // Takes the counts from the labels on screen, which step keeps equal to the stored ones. Names
  // and texts are escaped, so a field called "A < B" can't break the table. A row without a label
  // gets an empty cell.
  std::string rows;
  const Value* fields = platform::find(detailData, "fields");
  int i = 0;
  if (fields && fields->is_array())
    for (const Value& field : *fields) {
      ++i;
      auto label = std::dynamic_pointer_cast<platform::Label>(contentView ? contentView->viewWithTag(i) : nullptr);
      rows += "<tr><td>" + htmlEscaped(platform::stringValue(field)) + "</td><td>" +
              htmlEscaped(label ? label->text : "") + "</td></tr>";
    }
  return "<p>" + htmlEscaped(platform::stringValue(detailData, "message")) + "</p><table>" + rows + "</table>";
}

void StatRecorderViewController::email() {
  // Checked before a composer is made, so a device without mail set up gets an explanation instead
  // of a draft.
  if (!platform::MailComposeViewController::canSendMail()) {
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("Mail is not setup on your device"),
                                          nullptr, localizedString("Dismiss"))
        ->show();
    return;
  }
  auto composer = std::make_shared<platform::MailComposeViewController>();
  composer->setMailComposeDelegate(weakAs<platform::MailComposeViewControllerDelegate>());
  composer->setSubject(title());
  // The flag marks the body as HTML, which resultsBody returns.
  composer->setMessageBody(resultsBody(), true);
  // Without an address in the feed, the recipient is left for the person to fill in.
  if (platform::isNonEmptyString(detailData, "email"))
    composer->setToRecipients({platform::stringValue(detailData, "email")});
  ContainerModalRouting::present(*this, composer);
}

void StatRecorderViewController::mailComposeController(platform::MailComposeViewController& composer,
                                                       platform::MailComposeResult result,
                                                       const std::optional<platform::Error>& error) {
  // The draft stays open (an address it can't use, say) and the person is told why.
  if (result == platform::MailComposeResult::Failed) {
    std::make_shared<platform::AlertView>(localizedString("Email"),
                                          localizedString("Sending failed") + (error ? ": " + error->message : ""),
                                          nullptr, localizedString("Dismiss"))
        ->show();
    return;
  }
  // Every result other than a failure closes the composer, whether or not the mail was sent.
  ContainerModalRouting::dismiss(composer, true);
}

}  // namespace zv
