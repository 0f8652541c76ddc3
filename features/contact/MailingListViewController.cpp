/*
 * Builds the newsletter sign-up form, fills it from the tab's feed and posts what the person
 * enters. The registered builders create the views and store them in the controller's fields;
 * viewDidLoad then sets the captions and names the feed before the base class takes over. When the
 * feed is in, populateFromDetail adds a switch for each category and moves everything below to
 * fit. Each switch carries its category's id in its tag, and that is how the choice gets from the
 * feed to join, which checks the fields, sends the request and shows the outcome.
 */
#include "features/contact/MailingListViewController.h"

#include <algorithm>
#include <cmath>

#include "features/contact/ContactForm.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Switch.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

std::shared_ptr<platform::Label> label(Rect frame, double size = 15) {
  auto l = std::make_shared<platform::Label>(frame);
  l->backgroundColor = platform::Color::clear();
  l->font = platform::Font::systemFont(size);
  return l;
}

// Creates the views and stores them in the controller passed as owner, since the later methods
// reach them through its fields. Left and top shift the whole form, so one set of phone
// coordinates serves both devices.
std::shared_ptr<platform::View> buildMailingListForm(platform::Responder& owner, Rect frame, double left, double top) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.85, 0.88, 0.92);
  auto* s = dynamic_cast<MailingListViewController*>(&owner);
  // Any other owner gets the bare coloured view, because there are no fields to fill.
  if (!s) return view;
  // Turns form coordinates into view coordinates: with the tablet's offsets of 224 and 120, the
  // panel at (10, 8) lands at (234, 128).
  auto at = [&](double x, double y, double w, double h) { return Rect(left + x, top + y, w, h); };
  s->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  s->imgBackground->clipsToBounds = true;
  s->whiteBoxImageView = std::make_shared<platform::ImageView>(at(10, 8, 300, 250));
  s->whiteBoxImageView->backgroundColor = platform::Color::whiteColor().withAlpha(0.9);
  s->whiteBoxImageView->layer.cornerRadius = 10;
  s->whiteFogBoxImageView = std::make_shared<platform::ImageView>(at(10, 8, 300, 40));
  s->signupImageView = std::make_shared<platform::ImageView>(at(20, 16, 36, 36));
  s->lblMailingListTitle = label(at(64, 16, 236, 36), 17);
  s->txtName = std::make_shared<platform::TextField>(at(20, 60, 280, 31));
  s->txtEmail = std::make_shared<platform::TextField>(at(20, 98, 280, 31));
  for (const auto& f : {s->txtName, s->txtEmail}) {
    f->borderStyle = platform::TextBorderStyle::RoundedRect;
    f->backgroundColor = platform::Color::whiteColor();
    f->autocapitalizationType = platform::TextAutocapitalizationType::None;
  }
  s->txtName->tag = 11;
  s->txtEmail->tag = 12;
  s->txtEmail->keyboardType = platform::KeyboardType::EmailAddress;
  s->lblMailingListNews = label(at(20, 140, 130, 30));
  s->lblMailingListSpecialOffers = label(at(160, 140, 140, 30));
  // Built with no height; populateFromDetail gives it one when the feed has categories, and hides
  // it otherwise.
  s->scrollAreaOfCategory = std::make_shared<platform::ScrollView>(at(10, 178, 300, 0));
  s->btnMailingListJoin = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(20, 210, 280, 40));
  // The tag lets populateFromDetail find the button through the view tree when its background
  // picture arrives.
  s->btnMailingListJoin->tag = MailingListViewController::kJoinTag;
  s->lblInfo = std::make_shared<platform::TextView>(at(20, 251, 280, 90));
  s->lblInfo->editable = false;
  s->lblInfo->backgroundColor = platform::Color::clear();
  s->lblInfo->font = platform::Font::systemFont(14);
  view->addSubview(s->imgBackground);
  // The form scrolls over the picture: on a phone a panel with its
  // categories and the info text is taller than the screen.
  s->formPage = std::make_shared<platform::ScrollView>(Rect(0, 0, frame.width(), frame.height()));
  s->formPage->backgroundColor = platform::Color::clear();
  s->formPage->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(s->formPage);
  // Later subviews are drawn over earlier ones, so the white panel has to come first or it would
  // cover the fields and the button.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->whiteBoxImageView, s->whiteFogBoxImageView, s->signupImageView, s->lblMailingListTitle, s->txtName,
           s->txtEmail, s->lblMailingListNews, s->lblMailingListSpecialOffers, s->scrollAreaOfCategory,
           s->btnMailingListJoin, s->lblInfo})
    s->formPage->addSubview(v);
  return view;
}

// A-Z a-z 0-9 - . _ ~ kept; every other UTF-8 byte as %XX.
std::string encoded(const std::string& text) { return platform::percentEncodeQueryComponent(text); }

}  // namespace

void MailingListViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildMailingListForm(o, Rect(0, 0, 320, 367), 0, 0); });
  // An offset of 224 centres the 320-point form on the 768-point tablet: 224 + 320 + 224.
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildMailingListForm(o, Rect(0, 0, 768, 911), 224, 120); });
}

MailingListViewController::~MailingListViewController() {
  // viewDidUnload drops the same loader, so this covers a controller that ends with its view still
  // loaded.
  listings::dropLoader(feedPictureLoader);
}

// Joins the values into one form-encoded string. Encoding keeps a "&" or "=" typed in a name from
// starting a new field, and sends the category list "3,7," as "3%2C7%2C". The tab id is a plain
// number and needs no encoding.
std::string MailingListViewController::signUpBody(const std::string& name, const std::string& email,
                                                  const std::string& categories, int tabId) {
  return "name=" + encoded(name) + "&email=" + encoded(email) + "&categories=" + encoded(categories) +
         "&tab_id=" + std::to_string(tabId) +
         "&app_code=" + encoded(platform::UserDefaults::standard().stringForKey("appCode")) +
         "&version=" + ContentRequest::kVersion + "&device=" + encoded(ContentRequest::device());
}

// Each view is tested before use, because a field stays null if the layout did not fill it. The
// feed's address and arguments must be set before the call to the base class at the end, so that
// they are in place when it runs.
void MailingListViewController::viewDidLoad() {
  auto& store = ObjectStore::objectStore();
  platform::Color feature = store.get<platform::Color>("FeatureTextColor");
  if (lblMailingListTitle) lblMailingListTitle->text = localizedString("Sign up for our newsletter");
  if (lblMailingListNews) lblMailingListNews->text = localizedString("News");
  if (lblMailingListSpecialOffers) lblMailingListSpecialOffers->text = localizedString("Special offers");
  for (const auto& l : {lblMailingListTitle, lblMailingListNews, lblMailingListSpecialOffers})
    if (l) l->textColor = feature;
  if (lblInfo) lblInfo->textColor = feature;
  if (btnMailingListJoin) {
    btnMailingListJoin->setTitle(localizedString("Join"));
    btnMailingListJoin->setTitleColor(store.get<platform::Color>("ButtonTextColor"));
    ContactForm::setReservationBackground(btnMailingListJoin);
    // The controller owns the button and the button owns this handler, so a strong pointer here
    // would keep both alive for good.
    std::weak_ptr<MailingListViewController> weak = sharedAs<MailingListViewController>();
    btnMailingListJoin->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->join();
    });
  }
  if (signupImageView) {
    auto tint = Commons::colorWithHexString(
        platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), "ButtonBgColor"));
    // Decoding may finish after the view is gone; the weak pointer then makes the callback do
    // nothing. A picture that fails to decode leaves the icon blank.
    std::weak_ptr<platform::ImageView> target = signupImageView;
    decodeBundleImage("iconForMailingList.png", [target, tint](std::shared_ptr<platform::Image> icon) {
      if (auto view = target.lock(); view && icon) view->image = Commons::imageWithOverlayColor(tint, icon);
    });
  }
  if (txtName) {
    txtName->placeholder = localizedString("Enter Your Name");
    txtName->setDelegate(sharedAs<platform::TextFieldDelegate>());
  }
  if (txtEmail) {
    txtEmail->placeholder = localizedString("Enter Your E-mail Adress");
    txtEmail->setDelegate(sharedAs<platform::TextFieldDelegate>());
  }
  feedArgs = ContactForm::feedArgs(tab_id);
  feedURL = ContentRequest::address("mailing_list");
  // Without its feed the screen is half built: a failed load says so, with a retry.
  showsLoadFailure = true;
  logMessages = false;
  AMDetailViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

// Lets go of the views so their memory can be freed. The other methods test these pointers for
// null, so a call that comes after this finds nothing to do with them.
void MailingListViewController::viewDidUnload() {
  listings::dropLoader(feedPictureLoader);
  lblMailingListNews = lblMailingListSpecialOffers = lblMailingListTitle = nullptr;
  btnMailingListJoin.reset();
  signupImageView = whiteBoxImageView = whiteFogBoxImageView = nullptr;
  scrollAreaOfCategory.reset();
  formPage.reset();
  AMDetailViewController::viewDidUnload();
}

// Lays the form out from the top down: the category rows, the panel, Join, the info text, then the
// page's scroll size. Each step reads frames the step before it has set, so the order matters. The
// button picture comes through a callback and changes no frames.
void MailingListViewController::populateFromDetail() {
  const Value* description = platform::find(detailData, "description");
  // A description that is missing or not a string leaves the info text as it was.
  if (description && description->is_string() && lblInfo) lblInfo->text = description->get<std::string>();

  startFeedPicture(detailData, imgBackground, false);
  std::weak_ptr<MailingListViewController> weak = sharedAs<MailingListViewController>();
  ContactForm::customButtonImage(detailData, [weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    // The picture may come after the screen has been closed or its view unloaded, so both are
    // checked before the view is asked for.
    if (!self || !self->isViewLoaded() || !image) return;
    if (auto button = std::dynamic_pointer_cast<platform::Button>(self->view()->viewWithTag(kJoinTag)))
      button->setBackgroundImage(image->stretchable(12, 0));
  });

  const Value* categories = platform::find(detailData, "categories");
  // A missing list, or one that is not an array, counts as no categories; Join and the panel then
  // keep the places the builder gave them.
  m_numCats = categories && categories->is_array() ? static_cast<int>(categories->size()) : 0;
  bool pad = platform::Device::isPad();
  if (m_numCats < 1) {
    if (scrollAreaOfCategory) scrollAreaOfCategory->hidden = true;
  } else if (scrollAreaOfCategory) {
    // Loops over a copy, because removing a view changes the list of subviews being walked.
    for (const auto& old : std::vector<std::shared_ptr<platform::View>>(scrollAreaOfCategory->subviews()))
      old->removeFromSuperview();
    auto& store = ObjectStore::objectStore();
    // On a tablet the rows lie inside the form's panel, the switch at its
    // right edge: at the phone-era tablet places (192 and 347 points in) the
    // switches fell outside the 300-point panel and could not be reached.
    double panelWidth = whiteBoxImageView ? whiteBoxImageView->frame().width() : scrollAreaOfCategory->frame().width();
    int i = 0;
    for (const Value& category : *categories) {
      // Rows are 35 points apart with a little extra space after the first: on a phone they start
      // at 0, 39 and 74, on a tablet at 5, 45 and 80.
      double y = pad ? (i == 0 ? 5 : 35.0 * i + 10) : (i == 0 ? 0 : 35.0 * i + 4);
      // On the tablet's 300-point panel the caption runs from 20 to 186 and the switch from 186 to
      // 280, which leaves 20 points at each side.
      auto caption = label(pad ? Rect(20, y, panelWidth - 134, 35) : Rect(20, y, 200, 35));
      // A category is expected as a list with the id first and the name second, such as [3,
      // "Wine"]. One without a name still gets a row, with an empty caption.
      const Value* name = category.is_array() && category.size() > 1 ? &category[1] : nullptr;
      caption->text = name ? platform::stringValue(*name) : "";
      caption->textColor = store.get<platform::Color>("FeatureTextColor");
      auto toggle =
          std::make_shared<platform::Switch>(pad ? Rect(panelWidth - 114, y + 4, 94, 27) : Rect(160, y + 4, 94, 27));
      toggle->onTintColor = store.get<platform::Color>("ButtonBgColor");
      // Switches start on, so a person who touches none of them signs up for every category shown.
      toggle->setOn(true);
      // categoriesText reads the id back from this tag. A category that is not a list, or is an
      // empty one, gets 0.
      toggle->tag = category.is_array() && !category.empty() ? static_cast<int>(platform::intValue(category[0])) : 0;
      scrollAreaOfCategory->addSubview(caption);
      scrollAreaOfCategory->addSubview(toggle);
      ++i;
    }
    scrollAreaOfCategory->backgroundColor = platform::Color::clear();
    scrollAreaOfCategory->hidden = false;
    // Taken before the panel grows, so the sums below start from its old size.
    Rect box = whiteBoxImageView ? whiteBoxImageView->frame() : scrollAreaOfCategory->frame();
    bool one = m_numCats == 1;
    double height = pad ? (one ? 50 : 120) : (one ? 50 : 75);
    // Every row shows: more rows than that height holds (a phone's third)
    // make the area taller and move Join down by as much, instead of
    // hiding them in a scroll inside the page's scroll.
    const double rowsBottom = 35.0 * m_numCats + (pad ? 10 : 4);
    // With three rows on a phone, the last one ends at 35 * 3 + 4 = 109, which is 34 more than the
    // usual 75, so the area becomes 109 high. Two rows end at 74 and add nothing.
    const double more = one ? 0 : std::max(0.0, rowsBottom - height);
    height += more;
    double y = pad ? scrollAreaOfCategory->frame().y() : 178;
    scrollAreaOfCategory->setFrame(Rect(box.x(), y, box.width(), height));
    scrollAreaOfCategory->contentSize = {box.width(), one ? 50.0 : 35.0 * m_numCats};
    // In the same three-row case Join moves down by 65 + 34 = 99, from 210 to 309, clear of the
    // rows, which end at 178 + 109 = 287.
    double down = (pad ? (one ? 50 : 87) : (one ? 20 : 65)) + more;
    // The panel grows on a tablet too, so Join stays on it rather than
    // below its edge over the background.
    if (whiteBoxImageView)
      whiteBoxImageView->setFrame(
          Rect(box.x(), box.y(), box.width(), box.height() + (pad ? down + 10 : (one ? 30 : 75) + more)));
    if (btnMailingListJoin) {
      Rect j = btnMailingListJoin->frame();
      btnMailingListJoin->setFrame(Rect(j.x(), j.y() + down, j.width(), j.height()));
    }
  }
  // Runs with or without categories, since the info text hangs one point below wherever Join has
  // ended up.
  if (lblInfo && btnMailingListJoin) {
    Rect j = btnMailingListJoin->frame();
    Rect info = lblInfo->frame();
    // The text whole (the view insets it by 8 points on each side), on the
    // panel, which grows under it.
    double height = info.height();
    // An empty text keeps the built height. Otherwise the measured height is rounded up, so that a
    // fraction of a point can't cut off the last line, and the width is held to at least 1 for a
    // very narrow view.
    if (!lblInfo->text.empty())
      height = std::ceil(platform::measureText(lblInfo->text, lblInfo->font, std::max(1.0, info.width() - 16),
                                               platform::LineBreakMode::WordWrap)
                             .height) +
               16;
    lblInfo->setFrame(Rect(info.x(), j.maxY() + 1, info.width(), height));
    if (whiteBoxImageView && !lblInfo->text.empty()) {
      Rect box = whiteBoxImageView->frame();
      // Taking the larger of the two means the panel can grow to hold the text but does not shrink
      // when the text is short.
      double bottom = std::max(box.maxY(), lblInfo->frame().maxY() + 4);
      whiteBoxImageView->setFrame(Rect(box.x(), box.y(), box.width(), bottom - box.y()));
    }
  }
  // The page scrolls to 10 points below the panel or the info text, whichever reaches lower.
  if (formPage) {
    double bottom = whiteBoxImageView ? whiteBoxImageView->frame().maxY() : 0;
    if (lblInfo) bottom = std::max(bottom, lblInfo->frame().maxY());
    formPage->contentSize = {formPage->bounds().width(), bottom + 10};
  }
}

std::string MailingListViewController::categoriesText() const {
  std::string text;
  if (!scrollAreaOfCategory) return text;
  // The area holds captions as well as switches, and the cast passes over the captions. The result
  // is empty when there are no rows or all the switches are off, and sign-up goes ahead with an
  // empty list.
  for (const auto& v : scrollAreaOfCategory->subviews())
    if (auto* toggle = dynamic_cast<platform::Switch*>(v.get()); toggle && toggle->isOn())
      text += std::to_string(toggle->tag) + ",";
  return text;
}

// Checks the fields first and returns with an alert at the first problem, so nothing is sent for
// an empty or malformed entry. The request is synchronous: the method goes on once there is a
// reply, an error or a timeout, and one alert then tells the person the outcome.
void MailingListViewController::join() {
  for (const auto& f : {txtName, txtEmail})
    if (f && f->isFirstResponder()) f->resignFirstResponder();
  std::string name = txtName ? txtName->text : "", email = txtEmail ? txtEmail->text : "";
  if (name.empty() || email.empty()) {
    std::make_shared<platform::AlertView>("Error", "Name and Email can not be empty", nullptr, "Ok")->show();
    return;
  }
  if (!looksLikeEmailAddress(email)) {
    std::make_shared<platform::AlertView>(localizedString("Error"),
                                          localizedString("Please enter a valid e-mail address"), nullptr,
                                          localizedString("Okay"))
        ->show();
    return;
  }
  platform::UrlRequest request;
  request.url = ContentRequest::address("mailing_list_save");
  request.method = "POST";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = signUpBody(name, email, categoriesText(), tab_id);
  request.timeout = platform::Duration(kSignUpTimeoutSeconds);
  auto result = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(kSignUpTimeoutSeconds));
  // Counts as answered when there is no error and the status is in the 200s; a 500 is logged like
  // a request that got no reply. The response is tested for null before its status is read.
  bool answered = !result.error && result.response && result.response->statusCode >= 200 &&
                  result.response->statusCode < 300;
  // A 2xx status is not enough: the body must also say the address was added. It is parsed only
  // after the status has passed.
  bool added = answered && replySaysAdded(ContentRequest::parseReply(result.data));
  if (!added)
    platform::logWarning(answered ? "mailing list: the sign-up reply does not say the address was added"
                                  : "mailing list: the sign-up got no reply");
  if (added)
    std::make_shared<platform::AlertView>(localizedString("Success"),
                                          localizedString("You have been added to our mailing list"), nullptr,
                                          localizedString("Thanks"))
        ->show();
  else
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("There was a problem"), nullptr,
                                          localizedString("Okay"))
        ->show();
}

bool MailingListViewController::looksLikeEmailAddress(const std::string& text) {
  auto at = text.find('@');
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
  // Read as unsigned, so the bytes of accented letters count as above 0x7f and pass, instead of
  // turning negative and failing the test against a space.
  for (unsigned char c : text)
    if (c <= ' ' || c == 0x7f || c == ',' || c == ';' || c == '<' || c == '>' || c == '"') return false;
  const std::string domain = text.substr(at + 1);
  auto dot = domain.find('.');
  // The dot test comes first for a reason: an address ending in "@" has an empty domain, and
  // back() must not be called on that.
  return dot != std::string::npos && dot > 0 && domain.back() != '.' && domain.find("..") == std::string::npos;
}

bool MailingListViewController::replySaysAdded(const std::optional<Value>& reply) {
  if (!reply) return false;
  // An empty list falls through as the record itself. It is not an object, so it ends as false,
  // like a reply that could not be parsed.
  const Value* record = reply->is_array() && !reply->empty() ? &(*reply)[0] : &*reply;
  const Value* result = record->is_object() ? platform::find(*record, "result") : nullptr;
  return result && result->is_string() && result->get<std::string>() == "added";
}

bool MailingListViewController::textFieldShouldReturn(platform::TextField& field) {
  // Return closes the keyboard and sends nothing; that is left to Join.
  field.resignFirstResponder();
  return true;
}

}  // namespace zv
