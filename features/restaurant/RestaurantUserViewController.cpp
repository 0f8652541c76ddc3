/*
 * Collects the guest's first name, surname, email and phone, and goes on to the confirmation only
 * when all four are filled in. Each appearance loads the fields from user defaults, and next()
 * writes them back, so the details are there for the confirmation and are filled in again for a
 * later booking. The layout builder creates the fields and viewDidLoad connects them and the
 * button to this controller.
 */
#include "features/restaurant/RestaurantUserViewController.h"

#include "features/restaurant/RestaurantConfirmViewController.h"
#include "features/restaurant/RestaurantWizard.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
namespace keys = restaurant;

namespace {

std::shared_ptr<platform::View> buildRestaurantGuest(platform::Responder& owner) {
  Rect frame = restaurant::screenFrame();
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* screen = dynamic_cast<RestaurantUserViewController*>(&owner);
  // Without the expected owner there are no outlets to fill, and the plain view is returned.
  if (!screen) return view;
  double left = (frame.width() - 300) / 2;
  screen->imgBackground = restaurant::backgroundView(frame);
  view->addSubview(screen->imgBackground);
  screen->lblGuestDetails = restaurant::caption(Rect(left, 12, 300, 34), 24, true);
  screen->lblGuestDetails->textAlignment = platform::TextAlignment::Center;
  view->addSubview(screen->lblGuestDetails);
  // Caption and field are paired by position, so both arrays must keep the same order. They point
  // at the controller's members, which lets the loop below fill those directly.
  std::shared_ptr<platform::Label>* captions[] = {&screen->lblFirstName, &screen->lblSurename, &screen->lblEmail,
                                                  &screen->lblPhone};
  std::shared_ptr<platform::TextField>* fields[] = {&screen->txtFirstname, &screen->txtSurname, &screen->txtEmail,
                                                    &screen->txtPhone};
  for (int i = 0; i < 4; ++i) {
    // The rows start at 56, 100, 144 and 188. The last one ends at 219, which leaves 21 points
    // before the button at 240.
    double y = 56 + 44.0 * i;
    *captions[i] = restaurant::caption(Rect(left, y, 100, 31), 15, true);
    auto field = std::make_shared<platform::TextField>(Rect(left + 100, y, 200, 31));
    field->borderStyle = platform::TextBorderStyle::RoundedRect;
    field->backgroundColor = platform::Color::whiteColor();
    field->autocapitalizationType = platform::TextAutocapitalizationType::None;
    // The tags run from 21 for the first name to 24 for the phone.
    field->tag = 21 + i;
    *fields[i] = field;
    view->addSubview(*captions[i]);
    view->addSubview(field);
  }
  // The keyboards are set after the loop because the fields do not exist before it.
  screen->txtEmail->keyboardType = platform::KeyboardType::EmailAddress;
  screen->txtPhone->keyboardType = platform::KeyboardType::PhonePad;
  screen->btnNext = restaurant::mainButton(Rect((frame.width() - 200) / 2, 240, 200, 40));
  view->addSubview(screen->btnNext);
  return view;
}

}  // namespace

RestaurantUserViewController::RestaurantUserViewController(std::string layout) : platform::ViewController(std::move(layout)) {}

void RestaurantUserViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, buildRestaurantGuest);
  registry.add(kPadInterfaceFile, buildRestaurantGuest);
}

void RestaurantUserViewController::viewDidLoad() {
  // Makes the controller the delegate of each field, so that the return key reaches
  // textFieldShouldReturn.
  for (const auto& field : {txtFirstname, txtSurname, txtEmail, txtPhone})
    if (field) field->setDelegate(sharedAs<platform::TextFieldDelegate>());
  if (!btnNext) return;
  // The button belongs to this controller, so its action must not own the controller in turn.
  std::weak_ptr<RestaurantUserViewController> weak = sharedAs<RestaurantUserViewController>();
  btnNext->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->next();
  });
}

void RestaurantUserViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  const std::pair<std::shared_ptr<platform::Label>, const char*> captions[] = {
      {lblFirstName, "Firstname"}, {lblSurename, "Surname"}, {lblEmail, "Email"},
      {lblPhone, "Phone"},         {lblGuestDetails, "Guest Details"}};
  for (const auto& [label, text] : captions)
    if (label) label->text = localizedString(text);
  if (btnNext) btnNext->setTitle(localizedString("Next"));
  // The fields take what user defaults hold, which includes the details a previous next()
  // accepted.
  const std::pair<std::shared_ptr<platform::TextField>, const char*> fields[] = {
      {txtFirstname, keys::kFirstname}, {txtSurname, keys::kSurname}, {txtEmail, keys::kEmail}, {txtPhone, keys::kPhone}};
  for (const auto& [field, key] : fields)
    if (field) field->text = keys::stored(key);
}

// Returns one line for each field left empty, in the order shown on screen, or an empty string
// when the form is complete. With only the email empty the result is " * Email\n". A field that
// was not built counts as missing too, and next() relies on that.
std::string RestaurantUserViewController::missingFields() const {
  std::string missing;
  const std::pair<const platform::TextField*, const char*> fields[] = {{txtFirstname.get(), " * Firstname\n"},
                                                                       {txtSurname.get(), " * Surname\n"},
                                                                       {txtEmail.get(), " * Email\n"},
                                                                       {txtPhone.get(), " * Phone\n"}};
  for (const auto& [field, line] : fields)
    if (!field || field->text.empty()) missing += line;
  return missing;
}

void RestaurantUserViewController::next() {
  std::string missing = missingFields();
  if (!missing.empty()) {
    // No delegate is given, so dismissing the alert runs nothing here and the guest stays on the
    // form.
    std::make_shared<platform::AlertView>(localizedString("Error"), "Please complete the following fields:\n" + missing,
                                          nullptr, localizedString("Okay"))
        ->show();
    return;
  }
  auto& defaults = platform::UserDefaults::standard();
  // The four fields can be used without a null test because missingFields() has just reported none
  // missing. They are stored before the confirmation opens, since that screen builds its booking
  // from the stored values.
  defaults.setString(keys::kFirstname, txtFirstname->text);
  defaults.setString(keys::kSurname, txtSurname->text);
  defaults.setString(keys::kEmail, txtEmail->text);
  defaults.setString(keys::kPhone, txtPhone->text);
  auto confirm = std::make_shared<RestaurantConfirmViewController>(
      platform::Device::isPad() ? RestaurantConfirmViewController::kPadInterfaceFile
                                : RestaurantConfirmViewController::kPhoneInterfaceFile);
  // Set before the screen opens, as the confirmation uses the tab to tell which restaurant a
  // booking belongs to.
  confirm->tab_id = tab_id;
  restaurant::openStep(*this, confirm);
  // Loads the view if that has not happened yet, so that the background and the Book button exist
  // when the look is handed over.
  confirm->view();
  restaurant::handOverLook(imgBackground.get(), btnNext.get(), confirm->imgBackground.get(), confirm->btnBook.get());
}

bool RestaurantUserViewController::textFieldShouldReturn(platform::TextField& field) {
  // Giving up first responder hides the keyboard; the return key does not move on to the next
  // field or submit the form.
  field.resignFirstResponder();
  return true;
}

}  // namespace zv
