/*
 * Shared look and navigation helpers for the booking screens. Buttons and image views are dressed
 * with one picture, tinted in the button colour, which is built from two bundle images and then
 * kept for the next caller. Decoding reports back through callbacks, so the helpers hold their
 * views weakly and a view that is gone by then is simply skipped. A table of makers lets screens
 * be opened by name, and the last helpers choose between the application shell's header and the
 * ordinary navigation bar.
 */
#include "features/booking/BookingUi.h"

#include <map>

#include "framework/helpers/Commons.h"
#include "framework/images/ImageDecoding.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace zv {

namespace {

// The wizard makes its Confirm row anew at every reload (each return to it,
// each failed booking): a picture decoded again each time left the row blank
// until it came, white text on white. Once made, the picture is handed over
// at once; it is remade only for another button colour or screen scale.
struct MergedPicture {
  // The colour and scale the picture was made for; together they decide whether it can be used
  // again.
  platform::Color tint;
  double scale = 0;
  std::shared_ptr<platform::Image> picture;
};
MergedPicture& lastMergedPicture() {
  static MergedPicture last;
  return last;
}

// Gives done the tinted base picture with the fog merged over it. With a kept picture done runs
// before this function returns, otherwise from the decoding callback, so callers must cope with
// both. If the base picture cannot be decoded, done is not called at all and the view stays as it
// was.
void mergedReservationPicture(std::function<void(std::shared_ptr<platform::Image>)> done) {
  auto tint = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  double scale = platform::Screen::main().scale;
  // The picture is tested first because the entry starts out without one. Only one picture is
  // held, so going from one colour to another and back builds it anew each time.
  if (const auto& last = lastMergedPicture(); last.picture && last.tint == tint && last.scale == scale) {
    done(last.picture);
    return;
  }
  decodeBundleImage("reservation-button.png", [tint, scale, done](std::shared_ptr<platform::Image> base) {
    if (!base) return;
    // The second decode starts inside the first one's callback, since merging needs both pictures;
    // tint and scale are the values read at the call, so the kept entry matches what was drawn.
    decodeBundleImage("fog-reservation.png", [tint, scale, base, done](std::shared_ptr<platform::Image> fog) {
      auto tinted = Commons::imageWithOverlayColor(tint, base);
      // Without the fog the caller still gets the tinted base alone.
      auto merged = fog ? Commons::mergeImage(tinted, fog) : tinted;
      // Kept only whole: a missing fog is tried again next time.
      if (fog && merged) lastMergedPicture() = {tint, scale, merged};
      done(merged);
    });
  });
}

std::map<std::string, BookingUi::ScreenMaker>& bookingScreenMakers() {
  static std::map<std::string, BookingUi::ScreenMaker> makers;
  return makers;
}

}  // namespace

// Adding a name again replaces its earlier maker.
void BookingUi::addScreen(const std::string& name, ScreenMaker make) { bookingScreenMakers()[name] = std::move(make); }

std::shared_ptr<platform::ViewController> BookingUi::makeScreen(const std::string& name) {
  auto found = bookingScreenMakers().find(name);
  // An unknown name and an empty maker both give null, so callers must check the result before
  // showing it.
  return found == bookingScreenMakers().end() || !found->second ? nullptr : found->second();
}

void BookingUi::dressButton(const std::shared_ptr<platform::Button>& button) {
  if (!button) return;
  button->setTitleColor(ObjectStore::objectStore().get<platform::Color>("ButtonTextColor"));
  // The button may be released before the picture comes; a strong capture would keep it alive
  // until then.
  std::weak_ptr<platform::Button> weak = button;
  mergedReservationPicture([weak](std::shared_ptr<platform::Image> picture) {
    if (auto b = weak.lock()) b->setBackgroundImage(picture);
  });
}

std::shared_ptr<platform::TextField> BookingUi::accountField(
    int row, double width, const std::shared_ptr<platform::TextFieldDelegate>& delegate) {
  auto field = std::make_shared<platform::TextField>(platform::Rect(110, 9, width, 26));
  field->borderStyle = platform::TextBorderStyle::None;
  // The row number doubles as the tag, by which a delegate shared by several fields can tell them
  // apart.
  field->tag = row;
  field->textAlignment = platform::TextAlignment::Right;
  field->font = platform::Font::systemFont(16);
  field->returnKeyType = platform::ReturnKeyType::Done;
  field->setDelegate(delegate);
  // The row decides what the field accepts: 0 takes an e-mail address, 1 and 2 plain text, 3 a
  // phone number.
  switch (row) {
    case 0:
      field->placeholder = "name@example.com";
      field->keyboardType = platform::KeyboardType::EmailAddress;
      field->autocapitalizationType = platform::TextAutocapitalizationType::None;
      field->autocorrection = false;
      break;
    case 1:
    case 2:
      field->keyboardType = platform::KeyboardType::ASCIICapable;
      break;
    case 3:
      field->keyboardType = platform::KeyboardType::PhonePad;
      field->autocorrection = false;
      break;
    // Any other row, such as 4 or 5, hides its text, so a new row with readable text needs its own
    // case.
    default:
      field->secureTextEntry = true;
      field->autocorrection = false;
      break;
  }
  return field;
}

void BookingUi::dressImageView(const std::shared_ptr<platform::ImageView>& view) {
  if (!view) return;
  std::weak_ptr<platform::ImageView> weak = view;
  mergedReservationPicture([weak](std::shared_ptr<platform::Image> picture) {
    if (auto v = weak.lock()) v->image = picture;
  });
}

void BookingUi::tintedIcon(const std::shared_ptr<platform::ImageView>& view, const std::string& name) {
  if (!view) return;
  auto tint = ObjectStore::objectStore().get<platform::Color>("ButtonBgColor");
  std::weak_ptr<platform::ImageView> weak = view;
  decodeBundleImage(name, [weak, tint](std::shared_ptr<platform::Image> icon) {
    // An icon that fails to decode leaves the view's present image in place.
    if (auto v = weak.lock(); v && icon) v->image = Commons::imageWithOverlayColor(tint, icon);
  });
}

void BookingUi::plainIcon(const std::shared_ptr<platform::ImageView>& view, const std::string& name) {
  if (!view) return;
  std::weak_ptr<platform::ImageView> weak = view;
  decodeBundleImage(name, [weak](std::shared_ptr<platform::Image> icon) {
    if (auto v = weak.lock(); v && icon) v->image = icon;
  });
}

std::shared_ptr<platform::Label> BookingUi::label(platform::Rect frame, double size) {
  auto l = std::make_shared<platform::Label>(frame);
  l->backgroundColor = platform::Color::clear();
  l->font = platform::Font::systemFont(size);
  return l;
}

std::string BookingUi::interfaceFile(const std::string& name) {
  // On an iPad "Login" becomes "Login-iPad", so each name passed here needs a file of both kinds.
  return platform::Device::isPad() ? name + "-iPad" : name;
}

bool BookingUi::tabBarLayout() {
  auto shell = appDelegate();
  // Without a shell the screens fall back to the tab bar layout, which needs only their own
  // navigation item.
  return !shell || shell->olderVersionOfApp();
}

void BookingUi::close(platform::ViewController& screen) {
  auto shell = appDelegate();
  // The shell is asked first, and its answer decides: on false the screen's own navigation
  // controller is left alone, while on true, or with no shell, that controller pops the screen.
  if (!shell || shell->popViewContorllerInMasterContainer(true))
    if (auto navigation = screen.navigationController()) navigation->popViewController(true);
}

void BookingUi::setBarButton(platform::ViewController& screen, const std::string& title, std::function<void()> action) {
  if (tabBarLayout()) {
    // The button belongs to this screen's navigation item here; in the other layout it goes to the
    // shell's header instead.
    screen.navigationItem()->rightBarButtonItem =
        std::make_shared<platform::BarButtonItem>(title, platform::BarButtonItemStyle::Plain, std::move(action));
    return;
  }
  if (auto shell = appDelegate()) shell->addNavigationBarButtonLeftWithType(kHeaderTitledType, title, std::move(action));
}

}  // namespace zv
