/*
 * Shows a card form with a billing address, charges a booking fee through Authorize.Net and hands
 * the paid transaction back to the previous screen. CheckOut checks the card fields, then
 * AuthNetPurchase decides from the saved BookingFee record whether to charge or first to ask the
 * gateway about an earlier charge. Answers arrive in purchaseEnded, lookUp or lookUpInvoice, and
 * an approved one ends in paidWith. The record is saved before a charge is sent, so a lost answer
 * is still known at the next CheckOut. purchasing_ stops a second start while a request is out.
 */
#include "features/booking/ANetPaymentViewController.h"

#include <cctype>
#include <chrono>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "features/booking/PhoneNumberFormat.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

using platform::Rect;

namespace {

// One row of the billing table. Label and placeholder go through localizedString when the cell is
// built, and autocorrectionOff set to false leaves the field's default alone.
struct CardBillingRow {
  const char* label;
  const char* placeholder;
  platform::KeyboardType keyboard;
  bool autocorrectionOff;
  const char* key;  // in the session's billing_info
};

// The index is the row number, and fieldOfRow maps the same numbers to the text fields, so both
// must change together: row 6 is Zip Code here and zipcodeTextField there.
const CardBillingRow kCardBillingRows[ANetPaymentViewController::kBillingRows] = {
    {"FirstName", "John", platform::KeyboardType::ASCIICapable, false, "first_name"},
    {"LastName", "Doe", platform::KeyboardType::ASCIICapable, false, "last_name"},
    {"Company", "Company", platform::KeyboardType::Default, true, "company"},
    {"Address", "Address", platform::KeyboardType::Default, true, "address1"},
    {"City", "City", platform::KeyboardType::Default, true, "city"},
    {"State", "State", platform::KeyboardType::Default, true, "state"},
    {"Zip Code", "Zip Code", platform::KeyboardType::Default, true, "zipcode"},
    {"Country", "Country", platform::KeyboardType::Default, true, "country"},
    {"Phone", "555-333-1122", platform::KeyboardType::PhonePad, true, "phone"},
    {"Fax", "555-333-1122", platform::KeyboardType::PhonePad, true, "fax"},
};

// secret masks what is typed. It is set for the card number and the card code, while month and
// year stay readable.
std::shared_ptr<platform::TextField> cardField(Rect frame, const char* placeholder, bool secret) {
  auto field = std::make_shared<platform::TextField>(frame);
  field->borderStyle = platform::TextBorderStyle::RoundedRect;
  field->backgroundColor = platform::Color::whiteColor();
  field->placeholder = localizedString(placeholder);
  field->keyboardType = platform::KeyboardType::NumberPad;
  field->autocorrection = false;
  field->secureTextEntry = secret;
  return field;
}

// Stores the controls in the controller's own members, which viewDidLoad then uses without null
// checks. left moves the 320 point wide card fields to the right: on the 768 point iPad frame it
// is (768 - 320) / 2 = 224, which centres them, while the address table takes the full width.
std::shared_ptr<platform::View> buildCardForm(platform::Responder& owner, Rect frame, double left) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  auto* s = dynamic_cast<ANetPaymentViewController*>(&owner);
  // An owner of another type has no members to fill and gets just the plain background view.
  if (!s) return view;
  s->scrollView = std::make_shared<platform::ScrollView>(Rect(0, 0, frame.width(), frame.height()));
  view->addSubview(s->scrollView);
  s->lblAmount = BookingUi::label(Rect(left + 20, 10, 280, 30), 18);
  s->lblAmount->font = platform::Font::boldSystemFont(18);
  s->lblAmount->textAlignment = platform::TextAlignment::Center;
  s->cardNumber = cardField(Rect(left + 20, 48, 280, 31), "Card Number", true);
  s->expiration_mm = cardField(Rect(left + 20, 88, 56, 31), "MM", false);
  s->expiration_yy = cardField(Rect(left + 84, 88, 72, 31), "YY", false);
  s->cardCode = cardField(Rect(left + 184, 88, 116, 31), "Card Code", true);
  s->billAddrTable = std::make_shared<platform::TableView>(Rect(0, 128, frame.width(), 460),
                                                           platform::TableViewStyle::Grouped);
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->lblAmount, s->cardNumber, s->expiration_mm, s->expiration_yy, s->cardCode, s->billAddrTable})
    s->scrollView->addSubview(v);
  return view;
}

// An empty string passes, so callers that need a value check its length too. The cast matters
// because isdigit is undefined for negative char values.
bool cardAllDigits(const std::string& text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

ANetPaymentViewController::ANetPaymentViewController() { layoutName = BookingUi::interfaceFile(kInterfaceFile); }

// One builder serves both names; the frame size and the left offset are what differ between phone
// and iPad.
void ANetPaymentViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildCardForm(o, Rect(0, 0, 320, 367), 0); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildCardForm(o, Rect(0, 0, 768, 911), 224); });
}

// Returns a reference to the member itself, so that cellForRowAtIndexPath can store a new field
// through it. The default covers row 9, Fax, and any number out of range.
std::shared_ptr<platform::TextField>& ANetPaymentViewController::fieldOfRow(int row) {
  switch (row) {
    case 0: return firstNameTextField;
    case 1: return lastNameTextField;
    case 2: return companyTextField;
    case 3: return addressTextField;
    case 4: return cityTextField;
    case 5: return stateTextField;
    case 6: return zipcodeTextField;
    case 7: return countryTextField;
    case 8: return phoneTextField;
    default: return faxTextField;
  }
}

// Expects the layout to have filled the card controls. The address fields are not made here but
// together with their table cells.
void ANetPaymentViewController::viewDidLoad() {
  ParentDetailViewController::viewDidLoad();
  // The card fields start empty whenever the view loads. The delegate is what sends their edits
  // through shouldChangeCharactersInRange.
  for (auto* field : {&cardNumber, &cardCode, &expiration_mm, &expiration_yy}) {
    (*field)->text.clear();
    (*field)->setDelegate(sharedAs<platform::TextFieldDelegate>());
  }
  // buildCardForm makes no indicator, so one is added here unless it is already set.
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    activityIndicator->setFrame(Rect(view()->bounds().midX() - 20, 160, 40, 40));
    activityIndicator->hidesWhenStopped = true;
    activityIndicator->hidden = true;
    view()->addSubview(activityIndicator);
  }
  activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  double value = 0;
  // stod throws on text that is no number or is out of range, and the label then shows 0. The
  // parsed value is for the label alone: the request carries the amount string unchanged.
  try {
    value = std::stod(amount);
  } catch (...) {
  }
  lblAmount->text = platform::NumberFormatter::currency(value, currency);
  // Short: the back button ("Pre-Payment") and CheckOut leave a phone's bar little room.
  if (title().empty()) setTitle(localizedString("Card"));
  billAddrTable->backgroundColor = platform::Color::clear();
  billAddrTable->setDataSource(sharedAs<platform::TableViewDataSource>());
  billAddrTable->setDelegate(sharedAs<platform::TableViewDelegate>());
  Rect table = billAddrTable->frame();
  // The table gets a fixed height and the scroll area ends where the table does: from y 128 that
  // is 128 + 500 = 628, more than the 367 points of the phone frame, so the whole form scrolls.
  billAddrTable->setFrame(Rect(table.x(), table.y(), table.width(), 500));
  scrollView->contentSize = platform::Size{view()->bounds().width(), table.y() + 500};
  // A weak pointer, so the button's closure does not keep the controller alive; a tap after it has
  // gone does nothing.
  std::weak_ptr<ANetPaymentViewController> weak = sharedAs<ANetPaymentViewController>();
  BookingUi::setBarButton(*this, localizedString("CheckOut"), [weak] {
    if (auto s = weak.lock()) s->onClickCheckOutButton();
  });
  navigationItem()->backBarButtonItem =
      std::make_shared<platform::BarButtonItem>(localizedString("Back"), platform::BarButtonItemStyle::Bordered, nullptr);
  billAddrTable->reloadData();
}

// Hides the ad while the form is up in the tab bar layout. viewDidDisappear shows it again under
// the same condition, so the two must stay paired. Without a shell or a root controller nothing is
// done.
void ANetPaymentViewController::viewDidAppear(bool animated) {
  ParentDetailViewController::viewDidAppear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

// Ends editing while the field is still on screen, so the keyboard does not outlast the form.
void ANetPaymentViewController::viewWillDisappear(bool animated) {
  ParentDetailViewController::viewWillDisappear(animated);
  if (focusTextField && focusTextField->isFirstResponder()) focusTextField->resignFirstResponder();
}

void ANetPaymentViewController::viewDidDisappear(bool animated) {
  ParentDetailViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

std::string ANetPaymentViewController::titleForHeaderInSection(platform::TableView&, int) {
  return localizedString("Billing Address");
}

// Makes the row's field when its cell is first asked for and stores it in the member that
// purchaseRequest reads later. Until then that member is null.
std::shared_ptr<platform::TableViewCell> ANetPaymentViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  // An index outside the table becomes the last row, which keeps the array access below in range:
  // 12 turns into 9.
  int row = indexPath.row < 0 || indexPath.row >= kBillingRows ? kBillingRows - 1 : indexPath.row;
  // Each row has its own identifier, so a reused cell comes back for the row it was made for. A
  // shared one would show one row's field and text in another.
  std::string identifier = "RegisterCell" + std::to_string(row);
  // A reused cell keeps its field and what was typed into it.
  if (auto reused = tableView.dequeueReusableCell(identifier)) return reused;
  const auto& spec = kCardBillingRows[row];
  auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, identifier);
  cell->textLabel()->text = localizedString(spec.label);
  cell->textLabel()->backgroundColor = platform::Color::clear();
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  auto& field = fieldOfRow(row);
  bool pad = platform::Device::isPad();
  field = std::make_shared<platform::TextField>(Rect(110, 9, pad ? 550 : 180, 26));
  field->borderStyle = platform::TextBorderStyle::None;
  field->textAlignment = platform::TextAlignment::Right;
  field->font = platform::Font::systemFont(16);
  field->placeholder = localizedString(spec.placeholder);
  field->keyboardType = spec.keyboard;
  if (spec.autocorrectionOff) field->autocorrection = false;
  field->returnKeyType = platform::ReturnKeyType::Done;
  field->setDelegate(sharedAs<platform::TextFieldDelegate>());
  if (ReservationSession::isLoggedIn() || !ReservationSession::record().is_null()) {
    const platform::Value record = ReservationSession::record();
    // A record without a billing_info object gives an empty string here, and so an empty field.
    const platform::Value* billing = record.is_object() ? platform::find(record, "billing_info") : nullptr;
    std::string value = billing && billing->is_object() ? platform::stringValue(*billing, spec.key) : "";
    // A value with "null" anywhere in it is left out, so the customer does not find that word
    // filled in as an address.
    if (value.find("null") == std::string::npos) field->text = value;
  }
  cell->contentView()->addSubview(field);
  return cell;
}

// Returns true to let the field apply the edit and false to drop it. The checks look at the text
// as it would be afterwards, so pasting and replacing obey the same limits as single keys.
bool ANetPaymentViewController::shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                                              const std::string& replacement) {
  // Phone and fax are rewritten as they are typed: the new text is set here, and false keeps the
  // field from applying the raw edit on top of it.
  if (&field == phoneTextField.get() || &field == faxTextField.get()) {
    if (auto text = PhoneNumberFormat::edit(field.text, range, replacement)) field.text = *text;
    return false;
  }
  // Clamping to the text keeps substr from throwing. With "4111", a range at 2 of length 5 is cut
  // to length 2, and typing 9 over it gives "419".
  std::size_t start = std::min<std::size_t>(range.location, field.text.size());
  std::size_t length = std::min<std::size_t>(range.length, field.text.size() - start);
  std::string after = field.text.substr(0, start) + replacement + field.text.substr(start + length);
  // Card numbers, codes and years are digits; a letter typed there is refused.
  if (&field == cardNumber.get()) return after.size() <= 20 && cardAllDigits(after);
  // Four digits leave room for a year written as 27 or as 2027.
  if (&field == cardCode.get() || &field == expiration_yy.get()) return after.size() <= 4 && cardAllDigits(after);
  if (&field == expiration_mm.get()) {
    // Deleting is allowed whatever remains, because wrongCardField checks the month again at
    // CheckOut.
    if (replacement.empty()) return true;
    if (after.size() > 2 || !cardAllDigits(after)) return false;
    // A leading 0 waits for its second digit; "00" and anything past 12 are no month.
    if (after == "0") return true;
    // After a 1, typing 2 gives 12 and is taken, while 3 gives 13 and is refused. The text cannot
    // be empty here, since the replacement is not, so stoi has digits to read.
    int month = std::stoi(after);
    return month >= 1 && month <= 12;
  }
  return true;
}

// Cleared only while it still points to this field. If focus has already moved to another field,
// that pointer must stay.
void ANetPaymentViewController::textFieldDidEndEditing(platform::TextField& field) {
  if (focusTextField == &field) focusTextField = nullptr;
}

bool ANetPaymentViewController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// Takes the field texts as they are now, so the card fields should have passed wrongCardField
// first. charge adds the invoice number.
platform::AuthNetCreateTransactionRequest ANetPaymentViewController::purchaseRequest() const {
  platform::AuthNetCreateTransactionRequest request;
  request.merchantName = APILoginID;
  request.transactionKey = TransactionKey;
  std::string month = expiration_mm->text;
  // The month is sent with two digits: 5 and 27 give "0527".
  if (month.size() == 1) month = "0" + month;
  request.creditCard = {cardNumber->text, month + expiration_yy->text, cardCode->text};
  request.amount = amount;
  // An address row whose cell was never built has no field, and its value is sent as an empty
  // string.
  auto text = [](const std::shared_ptr<platform::TextField>& f) { return f ? f->text : std::string(); };
  request.billTo = {text(firstNameTextField), text(lastNameTextField), text(companyTextField),
                    text(addressTextField),   text(cityTextField),     text(stateTextField),
                    text(zipcodeTextField),   text(countryTextField),  text(phoneTextField),
                    text(faxTextField)};
  return request;
}

// Returns the label of the first card field that cannot be right, or nullopt when all four pass.
// The caller localizes the label for its alert. The billing address is not checked.
std::optional<std::string> ANetPaymentViewController::wrongCardField() const {
  auto text = [](const std::shared_ptr<platform::TextField>& f) { return f ? f->text : std::string(); };
  const std::string number = text(cardNumber), month = text(expiration_mm), year = text(expiration_yy),
                    code = text(cardCode);
  // The least lengths are tested here and not while typing, where a half-typed number has to be
  // accepted.
  if (number.size() < 13 || !cardAllDigits(number)) return "Card Number";
  // The order matters: stoi would throw on empty or non-digit text, and the tests before it rule
  // that out. A lone "0", accepted while typing, is refused here.
  if (month.empty() || !cardAllDigits(month) || std::stoi(month) < 1 || std::stoi(month) > 12) return "MM";
  if ((year.size() != 2 && year.size() != 4) || !cardAllDigits(year)) return "YY";
  if (code.size() < 3 || !cardAllDigits(code)) return "Card Code";
  return std::nullopt;
}

void ANetPaymentViewController::onClickCheckOutButton() {
  if (focusTextField && focusTextField->isFirstResponder()) focusTextField->resignFirstResponder();
  // A form that cannot be right is not sent: the alert names the field to correct.
  if (auto wrong = wrongCardField()) {
    std::make_shared<platform::AlertView>(localizedString("Fail"),
                                          localizedString("Please correct this field:") + " " + localizedString(*wrong),
                                          nullptr, localizedString("ok"))
        ->show();
    return;
  }
  AuthNetPurchase();
}

// Chooses the next step from the saved fee: a known transaction ID is looked up, a charge without
// an answer is looked up by its invoice, and otherwise the card is charged.
void ANetPaymentViewController::AuthNetPurchase() {
  // One tap charges once: nothing more starts until this purchase has ended.
  if (purchasing_) return;
  const auto& settings = BookingPaymentSettings::shared();
  auto& client = platform::AuthNet::authNetWithEnvironment(
      settings.authorizeNetProduction ? platform::AuthNetEnvironment::Production : platform::AuthNetEnvironment::Test,
      settings.authorizeNetEndpoint());
  // A charge held for review, or one the gateway named without saying it
  // was approved, may have taken the money: the gateway is asked about it,
  // and no second charge is made while it may have.
  if (auto fee = BookingFees::find(feeSlot); fee && !fee->paid()) {
    // A held ID goes before a not known one. The last argument of lookUp says which of the two it
    // was, for the case that the question cannot be sent.
    const std::string unsettled = !fee->heldTransID.empty() ? fee->heldTransID : fee->notKnownTransID;
    if (!unsettled.empty()) {
      lookUp(client, unsettled, !fee->heldTransID.empty());
      return;
    }
    // A charge of this fee whose answer never came may have been made, with
    // this card or another, a minute or days ago: the gateway's list says,
    // by the invoice it was sent with, before any card is charged.
    if (fee->chargeUnanswered && !fee->invoiceNumber.empty()) {
      lookUpInvoice(client, fee->invoiceNumber);
      return;
    }
  }
  charge(client);
}

// Asks what became of the charge sent with this invoice. Declined or not listed leads to a new
// charge, approved or held goes to settleCharge, and not known changes nothing in the record.
void ANetPaymentViewController::lookUpInvoice(platform::AuthNet& client, const std::string& invoice) {
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  // Set before asking and released in the callback or, when nothing could be asked, below. Leaving
  // it set on one of these ways out would make CheckOut dead.
  purchasing_ = true;
  std::weak_ptr<ANetPaymentViewController> weak = sharedAs<ANetPaymentViewController>();
  const bool asked = client.lookUpInvoice(
      APILoginID, TransactionKey, invoice, amount, BookingFees::sentAt(BookingFees::entryFor(feeSlot)),
      [weak](platform::AuthNetInvoiceCharge found) {
        auto s = weak.lock();
        // With the form gone the answer is dropped. The record still says unanswered, so a later
        // CheckOut asks again.
        if (!s) return;
        s->activityIndicator->stopAnimating();
        s->purchasing_ = false;
        if (found.state == platform::AuthNetChargeState::Declined ||
            found.state == platform::AuthNetChargeState::NotListed) {
          // Nothing of that invoice was taken, or none is listed anywhere
          // yet: this CheckOut is the charge, sent as a retry of the lost
          // one, so that a first charge no list showed yet is still
          // refused as its duplicate.
          if (auto* client = platform::AuthNet::getInstance()) s->charge(*client);
          return;
        }
        // chargeUnanswered stays set, so the next CheckOut asks the gateway again before any card
        // is charged.
        if (found.state == platform::AuthNetChargeState::NotKnown) {
          s->showAlert(kNotKnownTitle, kNotKnownMessage);
          return;
        }
        s->settleCharge(found.transId, found.state);
      });
  if (!asked) {
    activityIndicator->stopAnimating();
    purchasing_ = false;
    showAlert(kNotKnownTitle, kNotKnownMessage);
  }
}

// Marks the fee as charged without an answer, saves that, and then sends the request. The answer
// is handled in purchaseEnded.
void ANetPaymentViewController::charge(platform::AuthNet& client) {
  auto request = purchaseRequest();
  // The previous screen gets the billing address before the outcome is known, so it has it after a
  // refused charge too.
  if (auto prev = prevViewController.lock()) {
    const auto& b = request.billTo;
    prev->billAddress = {{"firstname", b.firstName}, {"lastname", b.lastName}, {"address1", b.address},
                         {"address2", ""},           {"country", b.country},   {"city", b.city},
                         {"zipcode", b.zip},         {"state", b.state},       {"company", b.company},
                         {"fax", b.faxNumber},       {"phone", b.phoneNumber}};
  }
  // The fee's invoice number stays the same until the charge has a definite
  // answer; after a lost answer the window spans the retry, so the service
  // refuses a second charge and names the first.
  BookingFee fee = BookingFees::entryFor(feeSlot);
  if (fee.invoiceNumber.empty()) fee.invoiceNumber = BookingFees::newInvoiceNumber();
  fee.amount = amount;
  fee.currency = currency;
  // Must be read before chargeUnanswered is set below, or every charge would look like a retry.
  // purchaseEnded uses it to tell whether a duplicate may be the lost charge.
  retryingLost_ = fee.chargeUnanswered;
  client.duplicateWindow = retryingLost_ ? platform::AuthNet::kLongestDuplicateWindow : 1;
  request.invoiceNumber = fee.invoiceNumber;
  // The invoice's first charge: its batch, once settled, is looked for from then on.
  if (fee.chargeSentAt <= 0)
    fee.chargeSentAt =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Saved before sending: if the app ends while the request is out, the record still says that a
  // charge may exist.
  fee.chargeUnanswered = true;
  BookingFees::save(fee);
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  purchasing_ = true;
  std::weak_ptr<ANetPaymentViewController> weak = sharedAs<ANetPaymentViewController>();
  // A false return is treated as nothing sent, so the purchase is ended here, which stops the
  // spinner and releases purchasing_.
  if (!client.purchaseWithRequest(request, [weak] {
        if (auto s = weak.lock()) s->purchaseEnded();
      }))
    purchaseEnded(false);
}

namespace {

// An ID made of zeros alone, such as "0", counts as no transaction, just like an empty one.
bool namesATransaction(const platform::AuthNetTransactionResponse& t) {
  return !t.transId.empty() && t.transId.find_first_not_of('0') != std::string::npos;
}

}  // namespace

// Approved takes both an overall "Ok" and response code 1, together with a usable ID. Anything
// less is not treated as paid.
std::optional<std::string> ANetPaymentViewController::paidTransaction(const platform::AuthNetResponse& response) {
  if (!response.transactionResponse || !namesATransaction(*response.transactionResponse)) return std::nullopt;
  const auto& t = *response.transactionResponse;
  if (response.resultCode == "Ok" && t.responseCode == "1") return t.transId;
  return std::nullopt;
}

// Response code 4 means held for review: the charge exists, but it is neither approved nor
// declined yet.
std::optional<std::string> ANetPaymentViewController::heldTransaction(const platform::AuthNetResponse& response) {
  if (!response.transactionResponse || !namesATransaction(*response.transactionResponse)) return std::nullopt;
  const auto& t = *response.transactionResponse;
  if (response.resultCode == "Ok" && t.responseCode == "4") return t.transId;
  return std::nullopt;
}

// Response code 3 with reason 11 is the gateway's answer to a repeated charge, and its ID is taken
// as the earlier one's. The overall result is not tested, because this answer is itself an error.
std::optional<std::string> ANetPaymentViewController::duplicateOf(const platform::AuthNetResponse& response) {
  if (!response.transactionResponse || !namesATransaction(*response.transactionResponse)) return std::nullopt;
  const auto& t = *response.transactionResponse;
  if (t.responseCode == "3" && t.errorCode == "11") return t.transId;
  return std::nullopt;
}

// Returns an English sentence that showRefusal localizes, or nullopt when the general failure
// message has to do.
std::optional<std::string> ANetPaymentViewController::refusalReason(const platform::AuthNetResponse& response) {
  if (!response.transactionResponse) return std::nullopt;
  const auto& t = *response.transactionResponse;
  if (t.responseCode == "2") return "The card was declined.";
  if (t.responseCode != "3") return std::nullopt;
  // The gateway's response reason codes a customer can correct.
  if (t.errorCode == "6") return "The card number is not valid.";
  if (t.errorCode == "7") return "The card's expiry date is not valid.";
  if (t.errorCode == "8") return "The card has expired.";
  return std::nullopt;
}

// response is null when nothing was sent; the alert then carries the general message alone. A
// known reason is added on a line of its own, so a declined card gives two lines.
void ANetPaymentViewController::showRefusal(const platform::AuthNetResponse* response) {
  std::string message = localizedString(kFailMessage);
  if (auto reason = response ? refusalReason(*response) : std::nullopt) message += "\n" + localizedString(*reason);
  std::make_shared<platform::AlertView>(localizedString(kFailTitle), message, nullptr, localizedString("ok"))->show();
}

void ANetPaymentViewController::showAlert(const char* title, const char* message) {
  std::make_shared<platform::AlertView>(localizedString(title), localizedString(message), nullptr,
                                        localizedString("ok"))
      ->show();
}

// sent is false when the request never went out. Together with a null response it separates three
// cases: not sent, sent without an answer, and answered.
void ANetPaymentViewController::purchaseEnded(bool sent) {
  activityIndicator->stopAnimating();
  auto* client = platform::AuthNet::getInstance();
  // Null unless the request was sent and the shared client holds an answer to it.
  const auto* response = sent && client && client->response() ? &*client->response() : nullptr;
  auto paid = response ? paidTransaction(*response) : std::nullopt;
  // purchasing_ is released here for unpaid charges. After an approval it stays set, so a tap
  // during the pause in paidWith starts nothing.
  if (!paid) {
    purchasing_ = false;
    if (auto held = response ? heldTransaction(*response) : std::nullopt) {
      settleCharge(*held, platform::AuthNetChargeState::Held);
      return;
    }
    // A duplicate of a charge whose answer was lost may be that charge,
    // approved or not: the gateway is asked which.
    if (auto duplicate = response && retryingLost_ ? duplicateOf(*response) : std::nullopt) {
      BookingFee fee = BookingFees::entryFor(feeSlot);
      fee.chargeUnanswered = false;
      // Saved before asking, so the next CheckOut looks this ID up even if the answer does not
      // arrive now.
      fee.notKnownTransID = *duplicate;
      BookingFees::save(fee);
      if (client) lookUp(*client, *duplicate, false);
      return;
    }
    // A definite refusal ends this invoice; a lost answer keeps it for the retry.
    if (response) {
      // A fee already paid is left alone. Emptying the invoice makes charge take a new number, and
      // the zero time makes it note a new first sending.
      if (auto fee = BookingFees::find(feeSlot); fee && !fee->paid()) {
        fee->invoiceNumber.clear();
        fee->chargeSentAt = 0;
        fee->chargeUnanswered = false;
        BookingFees::save(*fee);
      }
    }
    // A charge without an answer may have been made: saying it failed would invite paying another way.
    if (sent && !response)
      showAlert(kNotKnownTitle, kNotKnownMessage);
    else
      showRefusal(response);
    return;
  }
  paidWith(*paid);
}

// Asks the gateway about one transaction and passes the verdict to settleCharge. held matters just
// when the question cannot be sent: it then picks the state the record already had, held or not
// known.
void ANetPaymentViewController::lookUp(platform::AuthNet& client, const std::string& transId, bool held) {
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  purchasing_ = true;
  std::weak_ptr<ANetPaymentViewController> weak = sharedAs<ANetPaymentViewController>();
  const BookingFee fee = BookingFees::entryFor(feeSlot);
  // Copied now, so the answer is compared with the invoice and amount that applied when the
  // question was asked.
  const std::string invoice = fee.invoiceNumber, charged = amount;
  const bool asked = client.lookUpTransaction(
      APILoginID, TransactionKey, transId,
      [weak, transId, invoice, charged](std::optional<platform::AuthNetTransactionDetails> details) {
        if (auto s = weak.lock()) {
          s->activityIndicator->stopAnimating();
          // Released before settling, so that CheckOut works again after an outcome that leaves
          // the fee unpaid.
          s->purchasing_ = false;
          s->settleCharge(transId, platform::chargeState(details, transId, invoice, charged));
        }
      });
  if (!asked) {
    activityIndicator->stopAnimating();
    purchasing_ = false;
    settleCharge(transId, held ? platform::AuthNetChargeState::Held : platform::AuthNetChargeState::NotKnown);
  }
}

// Writes the verdict into the fee record and tells the customer.
void ANetPaymentViewController::settleCharge(const std::string& transId, platform::AuthNetChargeState state) {
  BookingFee fee = BookingFees::entryFor(feeSlot);
  // The charge now has an ID or a verdict, so AuthNetPurchase no longer needs to search by
  // invoice.
  fee.chargeUnanswered = false;
  switch (state) {
    case platform::AuthNetChargeState::Approved:
      fee.heldTransID.clear();
      fee.notKnownTransID.clear();
      // paidWith loads the record again, so without this save the cleared IDs would come back with
      // it.
      BookingFees::save(fee);
      paidWith(transId);
      return;
    case platform::AuthNetChargeState::Held:
      // The invoice stays: it is the charge's, and no other is made for this fee.
      fee.heldTransID = transId;
      fee.notKnownTransID.clear();
      BookingFees::save(fee);
      showAlert(kHeldTitle, kHeldMessage);
      return;
    case platform::AuthNetChargeState::Declined:
      // Nothing was taken: the next CheckOut is a new charge.
      fee.heldTransID.clear();
      fee.notKnownTransID.clear();
      fee.invoiceNumber.clear();
      // As in purchaseEnded, the new charge is to note its own sending time.
      fee.chargeSentAt = 0;
      BookingFees::save(fee);
      showAlert(kFailTitle, kFailMessage);
      return;
    case platform::AuthNetChargeState::NotListed:
    case platform::AuthNetChargeState::NotKnown:
      // A charge known to be held stays so when the gateway cannot say more: with a held ID in the
      // record that ID is kept and the held message is shown again. Without one, transId is kept
      // as not known and looked up at the next CheckOut.
      if (fee.heldTransID.empty()) fee.notKnownTransID = transId;
      BookingFees::save(fee);
      if (fee.heldTransID.empty())
        showAlert(kNotKnownTitle, kDuplicateNotKnownMessage);
      else
        showAlert(kHeldTitle, kHeldMessage);
      return;
  }
}

// Stores the payment before anything happens on screen, so it is kept even if the form goes away
// during the pause. After that it closes the form and reports to the previous screen.
void ANetPaymentViewController::paidWith(const std::string& transId) {
  BookingFee fee = BookingFees::entryFor(feeSlot);
  fee.tranID = transId;
  fee.method = PaymentIntegrateViewController::kAuthorizeNetMethod;
  fee.amount = amount;
  fee.currency = currency;
  fee.chargeUnanswered = false;
  BookingFees::save(fee);
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  std::weak_ptr<ANetPaymentViewController> weak = sharedAs<ANetPaymentViewController>();
  // The spinner stays up for the pause, so the form does not vanish the moment the answer arrives.
  platform::RunLoop::main().postAfter(platform::Duration(kApprovedPause), [weak, transId] {
    auto s = weak.lock();
    if (!s) return;
    s->activityIndicator->stopAnimating();
    // Taken before closing, so the previous screen stays alive for the call below, while s does
    // the same for this controller. It is told after the close, when this form is no longer in the
    // way of what it does next.
    auto prev = s->prevViewController.lock();
    BookingUi::close(*s);
    if (prev) prev->paymentCompleted(transId, PaymentIntegrateViewController::kAuthorizeNetMethod);
  });
}

}  // namespace zv
