// What the booking screens share in how they look and move: the tinted
// reservation button, tinted bundle icons, labels, and closing a screen
// through the shell (a grid container, else the navigation controller).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace zv {

class BookingUi {
 public:
  BookingUi() = delete;
  // "reservation-button.png" tinted with ButtonBgColor, "fog-reservation.png" over it.
  static void dressButton(const std::shared_ptr<platform::Button>& button);
  static void dressImageView(const std::shared_ptr<platform::ImageView>& view);
  // A bundle picture tinted with ButtonBgColor.
  static void tintedIcon(const std::shared_ptr<platform::ImageView>& view, const std::string& name);
  static void plainIcon(const std::shared_ptr<platform::ImageView>& view, const std::string& name);
  static std::shared_ptr<platform::Label> label(platform::Rect frame, double size = 15);
  // A field of the account forms (registration and settings), by row: 0 e-mail, 1 first name,
  // 2 last name, 3 phone, 4 password, 5 confirmation; right-aligned in its row, Done to return.
  static std::shared_ptr<platform::TextField> accountField(int row, double width,
                                                          const std::shared_ptr<platform::TextFieldDelegate>& delegate);
  // The interface file of a class on this device ("-iPad" on tablets).
  static std::string interfaceFile(const std::string& name);
  static void close(platform::ViewController& screen);
  // The bar's right button (tab-bar layout) or the container's header button.
  static void setBarButton(platform::ViewController& screen, const std::string& title, std::function<void()> action);
  static bool tabBarLayout();

  // The booking screens that other booking screens open by name, each
  // registered once by its own class.
  using ScreenMaker = std::function<std::shared_ptr<platform::ViewController>()>;
  static void addScreen(const std::string& name, ScreenMaker make);
  static std::shared_ptr<platform::ViewController> makeScreen(const std::string& name);
};

// What every screen a booking screen opens is handed.
class ReservationChild {
 public:
  virtual ~ReservationChild() = default;
  int tab_id = 0;
  std::shared_ptr<platform::Image> backgroundImage;
  // The appointment an appointment screen shows, and whether it may cancel it.
  platform::Value appointment;
  bool showCancel = false;
};

}  // namespace zv
