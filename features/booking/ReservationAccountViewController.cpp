/*
 * Lets a logged-in user change names, phone and password, switch reminders and sign out.
 * viewDidLoad copies the session's user_info into accout_info, and the table creates each text
 * field from it when the row's cell is first asked for. Update checks the input, sends it in the
 * background and writes the new values to the session only after the server has accepted them. The
 * controller, not the cells, holds the fields and the switch, so typed text does not depend on a
 * cell's life. Sign Out ends the session before it closes the screen.
 */
#include "features/booking/ReservationAccountViewController.h"

#include "features/booking/PhoneNumberFormat.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Serves both screen sizes. An owner of another class gets the coloured view with nothing in it,
// because the parts are stored in this controller's fields.
std::shared_ptr<platform::View> buildAccountForm(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  if (auto* s = dynamic_cast<ReservationAccountViewController*>(&owner)) {
    s->backgroundImageView = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
    s->scrollView = std::make_shared<platform::ScrollView>(Rect(0, 0, frame.width(), frame.height()));
    // The form is as tall as its seven rows, so Sign Out follows it within a phone's screen.
    constexpr double kFormHeight = 7 * 44;
    s->accoutTable = std::make_shared<platform::TableView>(Rect(0, 0, frame.width(), kFormHeight),
                                                           platform::TableViewStyle::Grouped);
    // Half the width less 140 centres the 280-point button: x is 20 at width 320 and 244 at width
    // 768. With kFormHeight at 308 it runs from y 318 to 358, inside the phone layout's 367
    // points.
    s->signoutButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                         Rect(frame.width() / 2 - 140, kFormHeight + 10, 280, 40));
    s->scrollView->addSubview(s->accoutTable);
    s->scrollView->addSubview(s->signoutButton);
    // Added before the scroll view, so the form scrolls above an image that stays still.
    view->addSubview(s->backgroundImageView);
    view->addSubview(s->scrollView);
  }
  return view;
}

}  // namespace

ReservationAccountViewController::ReservationAccountViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

void ReservationAccountViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildAccountForm(o, Rect(0, 0, 320, 367)); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildAccountForm(o, Rect(0, 0, 768, 911)); });
}

std::string ReservationAccountViewController::urlForUpdateAccount() const {
  // This request acts on the logged-in account, so it carries the session token, which the
  // recovery request leaves out.
  return ReservationRequest::url("appuser_action", std::nullopt, {{"action", "8"}}, ReservationSession::token());
}

// Returns a reference to the member pointer itself, so that cellForRowAtIndexPath can store a
// newly made field through it. Any row outside 0 to 4 gives the confirmation field.
std::shared_ptr<platform::TextField>& ReservationAccountViewController::fieldOfRow(int row) {
  switch (row) {
    case 0: return emailTextField;
    case 1: return firstTextField;
    case 2: return lastTextField;
    case 3: return phoneTextField;
    case 4: return passTextField;
    default: return confirmTextField;
  }
}

void ReservationAccountViewController::viewDidLoad() {
  ParentDetailViewController::viewDidLoad();
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    activityIndicator->setFrame(Rect(view()->bounds().midX() - 20, view()->bounds().midY() - 20, 40, 40));
    activityIndicator->hidesWhenStopped = true;
    activityIndicator->hidden = true;
    view()->addSubview(activityIndicator);
  }
  activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  Value record = ReservationSession::record();
  // A record that is no object, or one whose user_info is missing or no object, leaves accout_info
  // an empty object, so the later lookups by key still have an object to search.
  const Value* info = record.is_object() ? platform::find(record, "user_info") : nullptr;
  accout_info = info && info->is_object() ? *info : Value::object();
  // The scrolled area ends 10 points below the button: 358 + 10 = 368 in the phone layout.
  scrollView->contentSize = {scrollView->frame().width(), signoutButton->frame().maxY() + 10};
  // The table's own colour is cleared so that it does not compete with the image set as its
  // background view below.
  accoutTable->backgroundColor = platform::Color::clear();
  auto background = std::make_shared<platform::ImageView>(accoutTable->bounds());
  background->image = backgroundImage;
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  accoutTable->setBackgroundView(background);
  accoutTable->setDataSource(sharedAs<platform::TableViewDataSource>());
  accoutTable->setDelegate(sharedAs<platform::TableViewDelegate>());
  signoutButton->setTitle(localizedString("Sign Out"));
  BookingUi::dressButton(signoutButton);
  // The controller holds the button and the button holds this action. A strong pointer in the
  // capture would close that circle and keep the controller alive.
  std::weak_ptr<ReservationAccountViewController> weak = sharedAs<ReservationAccountViewController>();
  signoutButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->onSignOutButton();
  });
}

void ReservationAccountViewController::viewWillAppear(bool animated) {
  ParentDetailViewController::viewWillAppear(animated);
  std::weak_ptr<ReservationAccountViewController> weak = sharedAs<ReservationAccountViewController>();
  BookingUi::setBarButton(*this, localizedString("Update"), [weak] {
    if (auto self = weak.lock()) self->onUpdateButton();
  });
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

std::string ReservationAccountViewController::updateBody() const {
  // A text field exists only after its row's cell has been asked for, so a null pointer reads as
  // empty text instead of being dereferenced.
  auto text = [](const std::shared_ptr<platform::TextField>& f) { return f ? f->text : std::string(); };
  ReservationRequest::Pairs fields{{"f", text(firstTextField)}, {"l", text(lastTextField)}, {"c", text(phoneTextField)}};
  // p goes along only when a new password was typed, so an update of the names does not send an
  // empty one. Ada, Lovell and 555-333-1122 with no password give f=Ada&l=Lovell&c=555-333-1122&.
  if (!text(passTextField).empty()) fields.emplace_back("p", text(passTextField));
  return ReservationRequest::formBody(fields, true);
}

void ReservationAccountViewController::onUpdateButton() {
  auto text = [](const std::shared_ptr<platform::TextField>& f) { return f ? f->text : std::string(); };
  // Two empty password fields count as equal, which is how the other values are updated without a
  // new password.
  if (text(passTextField) != text(confirmTextField)) {
    std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString("Password is not matched"), nullptr,
                                          localizedString("OK"))
        ->show();
    return;
  }
  // A name emptied (or left blank) would be stored over the account's own:
  // the user is told, and nothing is sent.
  if (text(firstTextField).find_first_not_of(" \t") == std::string::npos) {
    std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString(kFirstNameMissing), nullptr,
                                          localizedString("OK"))
        ->show();
    return;
  }
  // One update at a time.
  if (updating) return;
  // Set after the input checks, so a rejected input leaves Update usable; the reply callback
  // clears it.
  updating = true;
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  // Built in the same call as the request body, so it holds what was sent even if the user goes on
  // typing before the reply. The e-mail comes from accout_info, since its field cannot be edited.
  updated_account_info = Value{{"u", platform::stringValue(accout_info, "u")},
                               {"f", text(firstTextField)},
                               {"l", text(lastTextField)},
                               {"c", text(phoneTextField)}};
  std::weak_ptr<ReservationAccountViewController> weak = sharedAs<ReservationAccountViewController>();
  ReservationRequest::sendInBackground(
      shared_from_this(), ReservationRequest::request(urlForUpdateAccount(), updateBody()),
      [weak](std::optional<Value> reply) {
        // When the controller no longer exists the reply ends here: no alert is shown and the
        // stored user info is not touched.
        auto self = weak.lock();
        if (!self) return;
        // Cleared ahead of the switch, so a failed update can be tried again as well.
        self->updating = false;
        self->activityIndicator->stopAnimating();
        switch (ReservationRequest::classifyNumeric(reply)) {
          case ReservationRequest::Outcome::Result:
            // Written here, on the main thread; the e-mail and every other key stay.
            ReservationSession::replaceUserInfo(self->updated_account_info);
            self->accout_info = self->updated_account_info;
            // Fields that already exist keep their text through the reload, because
            // cellForRowAtIndexPath fills a field only when it creates it.
            self->accoutTable->reloadData();
            return;
          // The numeric reading knows no separate expired state, so an error of 9 arrives here
          // like any other non-zero error.
          case ReservationRequest::Outcome::Refused:
            std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString("Updating is failed"),
                                                  nullptr, localizedString("OK"))
                ->show();
            return;
          // Neither accout_info nor the session record has changed at this point, nor do they in
          // the refused and unreadable cases.
          case ReservationRequest::Outcome::NoReply:
            ReservationRequest::showLookedUpAlert();
            return;
          default:
            ReservationRequest::showUnreadableAlert();
            return;
        }
      });
}

void ReservationAccountViewController::onSignOutButton() {
  // The token goes with the session, and the screen with it: nothing can be
  // sent from here with an old token.
  ReservationSession::logOut();
  BookingUi::close(*this);
}

void ReservationAccountViewController::changeReminderSetting() {
  // The switch is created with its cell, so there may be none yet.
  if (reminderSwitch) ReservationSession::setReminder(reminderSwitch->isOn());
}

bool ReservationAccountViewController::shouldChangeCharactersInRange(platform::TextField& field,
                                                                     platform::TextRange range,
                                                                     const std::string& replacement) {
  // Other fields take the platform's normal edit. The phone field must match by tag and by pointer
  // before its text is regrouped.
  if (field.tag != kPhoneRow || &field != phoneTextField.get()) return true;
  // edit gives the whole new text, or nothing when it refuses the change: a 9 typed after
  // 555-333-1122 leaves the text as it was. Returning false afterwards keeps the platform from
  // applying the same edit a second time.
  if (auto text = PhoneNumberFormat::edit(field.text, range, replacement)) field.text = *text;
  return false;
}

bool ReservationAccountViewController::textFieldShouldReturn(platform::TextField& field) {
  // The return key only puts the keyboard away; sending is left to the Update button.
  field.resignFirstResponder();
  return true;
}

std::shared_ptr<platform::TableViewCell> ReservationAccountViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  bool pad = platform::Device::isPad();
  if (indexPath.section == 1) {
    // The Reminders row has an identifier of its own, so no form row is handed back in its place.
    auto cell = tableView.dequeueReusableCell("ReminderCell");
    // A reused cell was set up by an earlier pass through the lines below and already has its
    // label and switch.
    if (cell) return cell;
    cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "ReminderCell");
    cell->textLabel()->text = localizedString("Reminders");
    cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
    if (!reminderSwitch) {
      reminderSwitch = std::make_shared<platform::Switch>(Rect(pad ? 560 : 180, 9, 80, 26));
      // The stored setting goes in before the target is attached, so this first setOn cannot call
      // changeReminderSetting and write it back.
      reminderSwitch->setOn(ReservationSession::reminder());
      std::weak_ptr<ReservationAccountViewController> weak = sharedAs<ReservationAccountViewController>();
      reminderSwitch->addTarget(platform::ControlEvent::ValueChanged, [weak] {
        if (auto self = weak.lock()) self->changeReminderSetting();
      });
    }
    cell->contentView()->addSubview(reminderSwitch);
    return cell;
  }
  int row = indexPath.row;
  // One identifier for each row: label and text field belong to one row and are not reset on
  // reuse, so a cell must return to the row it was made for.
  std::string identifier = "RegisterCell" + std::to_string(row);
  auto cell = tableView.dequeueReusableCell(identifier);
  auto& field = fieldOfRow(row);
  static const char* const kAccountLabels[] = {"Email", "FirstName", "Last Name", "Phone", "Password", "Confirm"};
  // Matched by row with kAccountLabels. The empty keys mark the two password rows, which start
  // blank instead of being filled from the account.
  static const char* const kAccountKeys[] = {"u", "f", "l", "c", "", ""};
  if (!cell) {
    cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, identifier);
    cell->textLabel()->text = localizedString(kAccountLabels[row < 0 || row > 5 ? 5 : row]);
    cell->textLabel()->backgroundColor = platform::Color::clear();
    cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  }
  // Made once and then kept by the controller. The stored value is copied in only here, so a later
  // pass for the same row does not overwrite what the user has typed.
  if (!field) {
    field = BookingUi::accountField(row, pad ? 550 : 180, sharedAs<platform::TextFieldDelegate>());
    // The e-mail names the account: it is shown, not changed.
    if (row == 0) field->enabled = false;
    if (*kAccountKeys[row]) field->text = platform::stringValue(accout_info, kAccountKeys[row]);
  }
  // When a new cell replaces an old one, the kept field still sits in the old cell and has to
  // move; in a reused cell it is already in place.
  if (field->superview().get() != cell->contentView().get()) cell->contentView()->addSubview(field);
  return cell;
}

void ReservationAccountViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                               platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, false);
  // Row 0 is left out because the e-mail field is disabled. A tap beside any other form field
  // focuses it, if it has been created.
  if (indexPath.section == 0 && indexPath.row > 0)
    if (auto& field = fieldOfRow(indexPath.row)) field->becomeFirstResponder();
}

}  // namespace zv
