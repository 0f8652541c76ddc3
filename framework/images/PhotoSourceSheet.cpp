/*
 * Leads from a tap to a photo in three steps that share one static set of slots: the sheet's
 * button handler makes a picker, presents it for the device in use, and the screen later asks for
 * it to be dismissed. The slots own the sheet, its handlers, the popover and the picker between
 * those calls, while the handlers hold the screen and the sender weakly. On a phone the shell and
 * its container take part in presenting and dismissing; on a tablet the popover does this alone.
 */
#include "framework/images/PhotoSourceSheet.h"

#include <functional>
#include <map>

#include "framework/shell/AppShell.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/Log.h"
#include "platform/services/system/Device.h"

namespace zv {

using platform::ImagePickerController;
using platform::ImagePickerSourceType;
using platform::Rect;

namespace {

// Each of the sheet's buttons runs its own handler.
class SheetHandlers : public platform::ActionSheetDelegate {
 public:
  // Keyed by the index addButtonWithTitle returned. A button without an entry, such as Cancel,
  // does nothing here.
  std::map<int, std::function<void()>> handlers;

  void clickedButtonAtIndex(platform::ActionSheet&, int buttonIndex) override {
    auto it = handlers.find(buttonIndex);
    if (it != handlers.end()) it->second();
  }
};

struct Slots {
  std::shared_ptr<platform::ActionSheet> sheet;
  std::shared_ptr<SheetHandlers> handlers;  // the sheet holds its delegate weakly
  std::shared_ptr<platform::PopoverController> popover;
  std::shared_ptr<ImagePickerController> picker;
};

Slots& slots() {
  static Slots s;
  return s;
}

bool isButton(const std::shared_ptr<platform::View>& view) { return view && view->isKindOf("Button"); }

// The sender as the sheet's handlers keep it: they must not keep a closed
// screen's button alive.
struct WeakSender {
  std::weak_ptr<platform::BarButtonItem> barButtonItem;
  std::weak_ptr<platform::View> view;

  // Whatever has gone comes back null, and presentPopOverController then falls back to a place on
  // the screen's view.
  PhotoSourceSheet::Sender lock() const { return {barButtonItem.lock(), view.lock()}; }
};

}  // namespace

void PhotoSourceSheet::showPhotoTakenSheet(const std::shared_ptr<platform::ViewController>& screen,
                                           const Sender& sender, unsigned arrowDirections) {
  if (!screen) return;
  auto& s = slots();
  // An open popover closes but does not end the call: the sheet still opens. Only a sheet that is
  // still showing makes this call a closing one.
  if (s.popover && s.popover->isPopoverVisible()) s.popover->dismissPopover(true);
  // The move empties the slot. A sheet already closed by one of its buttons is still in it, and is
  // just let go before a new one is built.
  if (auto previous = std::move(s.sheet)) {
    // Let go before the dismissal: the slot is what keeps the handlers alive, so the sheet has no
    // delegate left to tell.
    s.handlers.reset();
    if (previous->isVisible()) {
      previous->dismissWithClickedButtonIndex(previous->cancelButtonIndex, true);
      return;
    }
  }

  auto handlers = std::make_shared<SheetHandlers>();
  auto sheet = std::make_shared<platform::ActionSheet>("", handlers, localizedString("Cancel"), "");
  sheet->actionSheetStyle = platform::ActionSheetStyle::BlackOpaque;
  // The handlers stay in a process-wide slot until the next sheet, so a strong pointer would keep
  // a closed screen alive that long.
  std::weak_ptr<platform::ViewController> weakScreen = screen;
  WeakSender weakSender{sender.barButtonItem, sender.view};
  auto open = [weakScreen, weakSender, arrowDirections](int sourceIndex) {
    auto target = weakScreen.lock();
    if (!target) return;
    // A screen that is not a picker delegate gives null here; the picker is still made and shown,
    // with no one to receive the photo.
    auto delegate = std::dynamic_pointer_cast<platform::ImagePickerControllerDelegate>(target);
    if (auto picker = getImagePickerController(delegate, sourceIndex))
      presentPopOverController(target, weakSender.lock(), arrowDirections, picker);
  };
  // The 0 and 1 given to open are source indexes, not button indexes: without a camera the library
  // button moves up, yet still opens source 1.
  if (ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera))
    handlers->handlers[sheet->addButtonWithTitle(localizedString("Take a Photo"))] = [open] { open(0); };
  handlers->handlers[sheet->addButtonWithTitle(localizedString("Choose from Library"))] = [open] { open(1); };
  s.sheet = sheet;
  s.handlers = handlers;

  auto view = screen->view();
  if (platform::Device::isPad() && sender.barButtonItem) {
    sheet->showFromBarButtonItem(sender.barButtonItem, true);
  } else if (platform::Device::isPad() && isButton(sender.view)) {
    Rect f = sender.view->frame();
    sheet->showFromRect(Rect(f.x(), f.y() + 290, f.width(), f.height()), view, true);
  } else {
    sheet->showInView(view);
  }
}

std::shared_ptr<ImagePickerController> PhotoSourceSheet::getImagePickerController(
    const std::weak_ptr<platform::ImagePickerControllerDelegate>& delegate, int sourceIndex) {
  auto& s = slots();
  // Emptied before the checks, so a refused request leaves no earlier picker in the slot.
  s.picker.reset();
  if (sourceIndex != 0 && sourceIndex != 1) return nullptr;
  if (sourceIndex == 0 && !ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
    platform::logWarning("No camera on this device; no picker made");
    return nullptr;
  }
  auto picker = std::make_shared<ImagePickerController>();
  picker->setPickerDelegate(delegate);
  if (sourceIndex == 0) {
    picker->sourceType = ImagePickerSourceType::Camera;
    picker->showsCameraControls = true;
    picker->wantsFullScreenLayout = true;
    picker->setNavigationBarHidden(true);
    picker->setToolbarHidden(true);
  } else {
    picker->sourceType = ImagePickerSourceType::PhotoLibrary;
  }
  s.picker = picker;
  return picker;
}

void PhotoSourceSheet::presentPopOverController(const std::shared_ptr<platform::ViewController>& screen,
                                                const Sender& sender, unsigned arrowDirections,
                                                const std::shared_ptr<platform::ViewController>& content) {
  if (!screen || !content) return;
  auto& s = slots();
  auto view = screen->view();
  if (platform::Device::isPad()) {
    // A visible popover turns the call into a closing one: content is not shown.
    if (s.popover && s.popover->isPopoverVisible()) {
      s.popover->dismissPopover(true);
      return;
    }
    s.popover = std::make_shared<platform::PopoverController>(content);
    s.popover->popoverContentSize = {320, 480};
    if (sender.barButtonItem) {
      s.popover->presentFromBarButtonItem(sender.barButtonItem, arrowDirections, true);
    } else if (isButton(sender.view)) {
      s.popover->presentFromRect(sender.view->frame(), view, arrowDirections, true);
    } else {
      // With no button to point at, the anchor starts at the middle of the view's top edge: a view
      // at x 0 and 768 wide gives x 384.
      Rect f = view->frame();
      s.popover->presentFromRect(Rect(f.midX(), f.y(), 320, 480), view, arrowDirections, true);
    }
    // Tablets stop here, so the music player is not hidden and the container routing is not used.
    return;
  }
  content->view()->setFrame(view->frame());
  auto shell = appDelegate();
  // Stays hidden until dismissImagePickerController shows it again.
  if (shell) shell->showMusicPlayer(false);
  ContainerModalRouting::present(*screen, content);
}

void PhotoSourceSheet::dismissImagePickerController(const std::shared_ptr<platform::ViewController>& /*screen*/) {
  auto& s = slots();
  if (platform::Device::isPad()) {
    if (s.popover && s.popover->isPopoverVisible()) s.popover->dismissPopover(true);
  } else {
    auto shell = appDelegate();
    // Only the picker, whoever presented it (a pushed screen's picker hangs
    // from its navigation controller): a screen that is itself presented
    // would otherwise close itself.
    if (!shell || shell->dismissModelViewInMasterContainer(false)) {
      if (s.picker && s.picker->presentingViewController()) s.picker->dismissModalViewController(false);
    }
  }
  // The move empties the slot whatever follows. Asking isViewLoaded first avoids loading a view
  // only to remove it.
  if (auto picker = std::move(s.picker); picker && picker->isViewLoaded()) picker->view()->removeFromSuperview();
  // Runs on tablets too, where the presenting path had not hidden the player.
  if (auto shell = appDelegate()) shell->showMusicPlayer(true);
}

std::shared_ptr<platform::ActionSheet> PhotoSourceSheet::sheet() { return slots().sheet; }
std::shared_ptr<platform::PopoverController> PhotoSourceSheet::photoPopover() { return slots().popover; }
std::shared_ptr<ImagePickerController> PhotoSourceSheet::imagePicker() { return slots().picker; }

// Replacing the whole set drops all four owners at once.
void PhotoSourceSheet::reset() { slots() = Slots(); }

}  // namespace zv
