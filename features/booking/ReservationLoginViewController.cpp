/*
 * Runs the log-in form and the registration table, two views stacked in one screen with one of
 * them hidden. Both paths send a blocking request through ReservationRequest, classify the reply
 * and then either go on or show an alert. A successful registration copies its e-mail and password
 * into the log-in form and calls loginUser, so the screen closes through the log-in path in both
 * cases. loggedIn stores the session and tells the waiting wizard. The registration fields are
 * created when their table rows are first built, and the controller keeps them from then on.
 */
#include "features/booking/ReservationLoginViewController.h"

#include "features/booking/BookingUi.h"
#include "features/booking/PhoneNumberFormat.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// left and top shift the 320-wide form inside a larger frame, while the background and the two
// container views fill the whole frame. On the iPad, left is 224 because (768 - 320) / 2 = 224,
// which centres the form; the username field then starts at x = 244 and y = 104.
std::shared_ptr<platform::View> buildLoginForm(platform::Responder& owner, Rect frame, double left, double top) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.93, 0.93, 0.93);
  auto* s = dynamic_cast<ReservationLoginViewController*>(&owner);
  // An owner of another type gets the empty coloured view, and no outlet is set.
  if (!s) return view;
  Rect whole(0, 0, frame.width(), frame.height());
  auto at = [&](double x, double y, double w, double h) { return Rect(left + x, top + y, w, h); };
  s->backgroundImageView = std::make_shared<platform::ImageView>(whole);
  s->backgroundImageView->contentMode = platform::ContentMode::ScaleAspectFill;
  s->backgroundImageView->clipsToBounds = true;
  s->loginView = std::make_shared<platform::View>(whole);
  s->loginView->backgroundColor = platform::Color::clear();
  s->username = std::make_shared<platform::TextField>(at(20, 24, 280, 31));
  s->password = std::make_shared<platform::TextField>(at(20, 64, 280, 31));
  for (const auto& f : {s->username, s->password}) {
    f->borderStyle = platform::TextBorderStyle::RoundedRect;
    f->backgroundColor = platform::Color::whiteColor();
    f->autocapitalizationType = platform::TextAutocapitalizationType::None;
    f->autocorrection = false;
    s->loginView->addSubview(f);
  }
  s->username->keyboardType = platform::KeyboardType::EmailAddress;
  s->password->secureTextEntry = true;
  s->password->returnKeyType = platform::ReturnKeyType::Go;
  s->btnLogin = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(20, 110, 280, 40));
  s->btnRegister = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(20, 160, 280, 40));
  s->btnAccountRecovery = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(20, 212, 280, 30));
  s->btnLogin->tag = ReservationLoginViewController::kLogInTag;
  for (const auto& b : {s->btnLogin, s->btnRegister, s->btnAccountRecovery}) s->loginView->addSubview(b);
  s->registerView = std::make_shared<platform::View>(whole);
  // The height leaves out the top offset so the table ends at the frame's lower edge: 911 - 80 =
  // 831 on the iPad, and the full 367 on the phone, where top is 0.
  s->registerTable = std::make_shared<platform::TableView>(at(0, 0, 320, frame.height() - top),
                                                           platform::TableViewStyle::Grouped);
  s->registerView->addSubview(s->registerTable);
  // The order of adding is the stacking order, so the background has to come first or it would
  // cover the forms. onClickRegister and onBackToLogIn rearrange this same stack.
  view->addSubview(s->backgroundImageView);
  view->addSubview(s->loginView);
  view->addSubview(s->registerView);
  return view;
}

}  // namespace

ReservationLoginViewController::ReservationLoginViewController() { layoutName = BookingUi::interfaceFile(kInterfaceFile); }

void ReservationLoginViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildLoginForm(o, Rect(0, 0, 320, 367), 0, 0); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildLoginForm(o, Rect(0, 0, 768, 911), 224, 80); });
}

// Returns a reference to one factory shared by all instances, so a caller installs the recovery
// screen by assigning to the result. It starts empty, and onClickRecovery does nothing while it
// is.
std::function<std::shared_ptr<platform::ViewController>()>& ReservationLoginViewController::recoveryScreenFactory() {
  static std::function<std::shared_ptr<platform::ViewController>()> factory;
  return factory;
}

// Log-in and registration use the same endpoint and differ in the action number, 2 here and 7
// below. The two nullopt arguments leave tab_id and tk out of the query; the user's entries travel
// in the POST body.
std::string ReservationLoginViewController::urlForLogIn() {
  return ReservationRequest::url("appuser_action", std::nullopt, {{"action", "2"}}, std::nullopt);
}

std::string ReservationLoginViewController::urlForRegister() {
  return ReservationRequest::url("appuser_action", std::nullopt, {{"action", "7"}}, std::nullopt);
}

void ReservationLoginViewController::viewDidLoad() {
  ParentDetailViewController::viewDidLoad();
  // The guard keeps a second run of viewDidLoad from adding another indicator to the view.
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    activityIndicator->setFrame(Rect(0, 0, 40, 40));
    activityIndicator->hidesWhenStopped = true;
    activityIndicator->hidden = true;
    view()->addSubview(activityIndicator);
    activityIndicator->setCenter(platform::Point{view()->bounds().midX(), view()->bounds().midY()});
  }
  activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  if (backgroundImageView) backgroundImageView->image = backgroundImage;
  if (username) {
    // Fills in the "u" entry of the session's user information, the same key under which loginUser
    // sends the e-mail address.
    username->text = ReservationSession::userInfo("u");
    username->placeholder = localizedString("Email Address");
    username->setDelegate(sharedAs<platform::TextFieldDelegate>());
  }
  if (password) {
    password->placeholder = localizedString("Password");
    password->setDelegate(sharedAs<platform::TextFieldDelegate>());
  }
  if (registerView) {
    registerView->backgroundColor = platform::Color::clear();
    // showingRegistration reads this flag, so hiding the view here is what makes the screen start
    // on the log-in form.
    registerView->hidden = true;
  }
  if (registerTable) {
    registerTable->backgroundColor = platform::Color::clear();
    registerTable->setDataSource(sharedAs<platform::TableViewDataSource>());
    registerTable->setDelegate(sharedAs<platform::TableViewDelegate>());
  }
  std::weak_ptr<ReservationLoginViewController> weak = sharedAs<ReservationLoginViewController>();
  // Turns a member function into a button action. The controller owns the buttons, so an action
  // holding it strongly would form a cycle and keep both alive; with the weak pointer, a tap after
  // the controller is gone does nothing.
  auto act = [weak](void (ReservationLoginViewController::*fn)()) {
    return [weak, fn] {
      if (auto self = weak.lock()) ((*self).*fn)();
    };
  };
  if (btnAccountRecovery) {
    btnAccountRecovery->setTitle(localizedString("Forgot Your Password"));
    btnAccountRecovery->setTitleColor(ObjectStore::objectStore().get<platform::Color>("FeatureTextColor"));
    btnAccountRecovery->addTarget(platform::ControlEvent::TouchUpInside, act(&ReservationLoginViewController::onClickRecovery));
  }
  if (btnLogin) {
    btnLogin->setTitle(localizedString("Log In"));
    BookingUi::dressButton(btnLogin);
    btnLogin->addTarget(platform::ControlEvent::TouchUpInside, act(&ReservationLoginViewController::onClickLogIn));
  }
  if (btnRegister) {
    btnRegister->setTitle(localizedString("Register"));
    BookingUi::dressButton(btnRegister);
    btnRegister->addTarget(platform::ControlEvent::TouchUpInside, act(&ReservationLoginViewController::onClickRegister));
  }
}

void ReservationLoginViewController::viewWillAppear(bool animated) {
  ParentDetailViewController::viewWillAppear(animated);
  // While the registration table is showing, the bar holds its own buttons, and setLogInBarButtons
  // would replace them with those of the log-in form.
  if (showingRegistration()) return;
  setLogInBarButtons();
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void ReservationLoginViewController::viewDidDisappear(bool animated) {
  ParentDetailViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

// Sets the bar for the log-in form, where "Register" opens the registration table. Once the table
// is open, onClickRegister installs a button with the same title that submits the registration
// instead.
void ReservationLoginViewController::setLogInBarButtons() {
  std::weak_ptr<ReservationLoginViewController> weak = sharedAs<ReservationLoginViewController>();
  BookingUi::setBarButton(*this, localizedString("Register"), [weak] {
    if (auto self = weak.lock()) self->onClickRegister();
  });
  // Removes the "Back" button that onClickRegister puts there with the tab bar layout.
  if (BookingUi::tabBarLayout()) navigationItem()->leftBarButtonItem.reset();
}

void ReservationLoginViewController::startIndicator() {
  if (!activityIndicator) return;
  // viewDidLoad creates the indicator hidden, so it has to be made visible as well as started.
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
}

void ReservationLoginViewController::stopIndicator() {
  if (activityIndicator) activityIndicator->stopAnimating();
}

void ReservationLoginViewController::onClickLogIn() { loginUser(); }

// Logs in with whatever the two form fields hold, so registerUser can reuse it by filling them
// first. send blocks until the reply or an error is there, which is why the outcome is handled
// right below. Just the Result case closes the screen; the others show an alert and leave the form
// as it was.
void ReservationLoginViewController::loginUser() {
  startIndicator();
  std::string body = ReservationRequest::formBody({{"u", username ? username->text : ""},
                                                   {"p", password ? password->text : ""}});
  auto reply = ReservationRequest::send(ReservationRequest::request(urlForLogIn(), body));
  stopIndicator();
  // classifyNumeric returns Result only when first(reply) finds a record, so the dereferences of
  // first(reply) that depend on Result cannot hit null.
  auto outcome = ReservationRequest::classifyNumeric(reply);
  // An account record without a token opens no session.
  if (outcome == ReservationRequest::Outcome::Result && !ReservationRequest::sessionToken(*ReservationRequest::first(reply)))
    outcome = ReservationRequest::Outcome::Unreadable;
  switch (outcome) {
    case ReservationRequest::Outcome::Result:
      // The session is stored and the wizard told before the screen closes, so the wizard does not
      // come back to a state without a log-in.
      loggedIn(*ReservationRequest::first(reply));
      for (const auto& f : {username, password})
        if (f && f->isFirstResponder()) f->resignFirstResponder();
      BookingUi::close(*this);
      return;
    case ReservationRequest::Outcome::Refused:
      std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString("Email or Password is incorrect"),
                                            nullptr, localizedString("OK"))
          ->show();
      return;
    case ReservationRequest::Outcome::NoReply:
      ReservationRequest::showLookedUpAlert();
      return;
    default:
      // An answer that is no account record: nobody is logged in, and the
      // network is not to blame.
      ReservationRequest::showUnreadableAlert();
      return;
  }
}

// Stores the session first, so it is already open when the wizard learns of the "LOGIN" state.
// Without a living wizard, the session is stored all the same.
void ReservationLoginViewController::loggedIn(const Value& record) {
  ReservationSession::logIn(record);
  if (auto wizard = prevViewController.lock()) wizard->setBeforeState("LOGIN");
}

void ReservationLoginViewController::onClickRegister() {
  // The outlets used below without null checks come from the layout, so nothing may run before the
  // view is loaded.
  if (!isViewLoaded()) return;
  // Two moves to the front, in this order, put the background above the log-in form and the
  // registration view above the background. Swapped, the background would cover the table.
  view()->bringSubviewToFront(backgroundImageView.get());
  view()->bringSubviewToFront(registerView.get());
  registerView->hidden = false;
  loginView->hidden = true;
  for (const auto& f : {username, password})
    if (f && f->isFirstResponder()) f->resignFirstResponder();
  std::weak_ptr<ReservationLoginViewController> weak = sharedAs<ReservationLoginViewController>();
  BookingUi::setBarButton(*this, localizedString("Register"), [weak] {
    if (auto self = weak.lock()) self->onRegisterUser();
  });
  // With the tab bar layout, the left button leads back to the log-in form; setLogInBarButtons
  // removes it again.
  if (BookingUi::tabBarLayout())
    navigationItem()->leftBarButtonItem = std::make_shared<platform::BarButtonItem>(
        localizedString("Back"), platform::BarButtonItemStyle::Bordered, [weak] {
          if (auto self = weak.lock()) self->onBackToLogIn();
        });
}

// Undoes onClickRegister. The registration view goes to the back first and the background then
// goes behind it, so from back to front the order is background, registration, log-in. The
// registration fields are not cleared, so the entries are still there when the table is opened
// again.
void ReservationLoginViewController::onBackToLogIn() {
  if (!isViewLoaded()) return;
  view()->sendSubviewToBack(registerView.get());
  view()->sendSubviewToBack(backgroundImageView.get());
  registerView->hidden = true;
  loginView->hidden = false;
  setLogInBarButtons();
}

// Compares the two passwords before anything is sent. A mismatch shows an alert and leaves the
// registration open with its entries.
void ReservationLoginViewController::onRegisterUser() {
  auto text = [](const std::shared_ptr<platform::TextField>& f) { return f ? f->text : std::string(); };
  if (text(passTextField) != text(confirmTextField)) {
    std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString("Password is not matched"), nullptr,
                                          localizedString("OK"))
        ->show();
    return;
  }
  registerUser();
}

// Sends the registration and, if it is accepted, goes straight on to a log-in with the same e-mail
// and password. A refused, missing or unreadable reply ends in an alert, with the entries still in
// the table.
void ReservationLoginViewController::registerUser() {
  auto text = [](const std::shared_ptr<platform::TextField>& f) { return f ? f->text : std::string(); };
  startIndicator();
  // The final true makes the body end in '&' after the last field, unlike the log-in body.
  std::string body = ReservationRequest::formBody({{"u", text(emailTextField)},
                                                   {"f", text(firstTextField)},
                                                   {"l", text(lastTextField)},
                                                   {"c", text(phoneTextField)},
                                                   {"p", text(passTextField)}},
                                                  true);
  auto reply = ReservationRequest::send(ReservationRequest::request(urlForRegister(), body));
  stopIndicator();
  switch (ReservationRequest::classifyNumeric(reply)) {
    case ReservationRequest::Outcome::Result:
      break;
    case ReservationRequest::Outcome::Refused:
      std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString("Registation is Failed"), nullptr,
                                            localizedString("OK"))
          ->show();
      return;
    case ReservationRequest::Outcome::NoReply:
      ReservationRequest::showLookedUpAlert();
      return;
    default:
      ReservationRequest::showUnreadableAlert();
      return;
  }
  // The log-in below opens the session when this reply carries none.
  if (ReservationRequest::sessionToken(*ReservationRequest::first(reply))) loggedIn(*ReservationRequest::first(reply));
  for (const auto& f : {emailTextField, firstTextField, lastTextField, phoneTextField, passTextField, confirmTextField})
    if (f && f->isFirstResponder()) f->resignFirstResponder();
  std::make_shared<platform::AlertView>("", localizedString("Registration is Successful"), nullptr,
                                        localizedString("OK"))
      ->show();
  // loginUser reads these two fields and not the registration fields, so they must be filled
  // before the call.
  if (username) username->text = text(emailTextField);
  if (password) password->text = text(passTextField);
  loginUser();
}

void ReservationLoginViewController::onClickRecovery() {
  auto& factory = recoveryScreenFactory();
  if (!factory) return;
  auto screen = factory();
  if (!screen) return;
  // The background is passed on when the screen is a ReservationChild; other screens open without
  // it.
  if (auto child = std::dynamic_pointer_cast<ReservationChild>(screen)) child->backgroundImage = backgroundImage;
  screen->setTitle("Recovery");
  listings::openScreen(*this, screen);
}

// Handles edits of the phone field and lets the other fields change normally.
// PhoneNumberFormat::edit works out the whole new text, which is assigned here, so the result must
// be false: with true, the field would apply the typed characters once more. When edit returns
// nothing, the text stays as it was.
bool ReservationLoginViewController::shouldChangeCharactersInRange(platform::TextField& field,
                                                                   platform::TextRange range,
                                                                   const std::string& replacement) {
  if (field.tag != kPhoneRow || &field != phoneTextField.get()) return true;
  if (auto text = PhoneNumberFormat::edit(field.text, range, replacement)) field.text = *text;
  return false;
}

// Return in the password field of the log-in form submits the form. In the other fields, the
// registration ones included, it just gives up the focus.
bool ReservationLoginViewController::textFieldShouldReturn(platform::TextField& field) {
  if (&field == password.get()) {
    field.resignFirstResponder();
    loginUser();
    return true;
  }
  field.resignFirstResponder();
  return true;
}

// Maps a table row to its field, with rows other than 0 to 4 falling to the confirmation field.
// The result is null until cellForRowAtIndexPath has built that row. The order has to match
// kLabels and the switch in that method.
std::shared_ptr<platform::TextField> ReservationLoginViewController::registrationField(int row) {
  switch (row) {
    case 0: return emailTextField;
    case 1: return firstTextField;
    case 2: return lastTextField;
    case 3: return phoneTextField;
    case 4: return passTextField;
    default: return confirmTextField;
  }
}

void ReservationLoginViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                             platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, false);
  if (auto field = registrationField(indexPath.row)) field->becomeFirstResponder();
}

std::shared_ptr<platform::TableViewCell> ReservationLoginViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  int row = indexPath.row;
  // Every row has its own identifier, so row 3 can only get back a "RegisterCell3" cell. That is
  // why a reused cell is returned untouched: it already carries the right label and field.
  std::string identifier = "RegisterCell" + std::to_string(row);
  auto cell = tableView.dequeueReusableCell(identifier);
  if (cell) return cell;
  cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, identifier);
  static const char* const kLabels[] = {"Email", "First Name", "Last Name", "Phone", "Password", "Confirm"};
  // A row outside 0 to 5 takes label 5, "Confirm", in step with the default cases that choose the
  // confirmation field.
  cell->textLabel()->text = localizedString(kLabels[row < 0 || row > 5 ? 5 : row]);
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  cell->textLabel()->backgroundColor = platform::Color::clear();
  // A field from an earlier cell is used again, so text already typed survives when the table
  // builds a new cell for the row.
  auto field = registrationField(row);
  if (!field) {
    field = BookingUi::accountField(row, 180, sharedAs<platform::TextFieldDelegate>());
    // registerUser and registrationField read these members, not the cells, so a new field has to
    // be stored under its row here.
    switch (row) {
      case 0:
        emailTextField = field;
        break;
      case 1:
        field->placeholder = localizedString("First Name");
        firstTextField = field;
        break;
      case 2:
        field->placeholder = localizedString("Last Name");
        lastTextField = field;
        break;
      case 3:
        field->placeholder = "555-333-1122";
        phoneTextField = field;
        break;
      case 4:
        passTextField = field;
        break;
      default:
        confirmTextField = field;
        break;
    }
  }
  cell->contentView()->addSubview(field);
  return cell;
}

}  // namespace zv
