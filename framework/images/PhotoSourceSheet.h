// The sheet a screen shows when the user attaches a photo: take one with
// the camera (when there is one) or choose one from the library. The picker
// then appears in a popover on tablets, full-screen on phones (through the
// grid container when one is active), and hands the photo to the screen as
// its delegate. The sheet, the popover and the picker are one each for the
// whole process; main thread only.
#pragma once
#include <memory>

#include "platform/services/media/ImagePickerController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace zv {

class PhotoSourceSheet {
 public:
  PhotoSourceSheet() = delete;

  // What the user tapped: a bar button item, or a view (usually a button).
  struct Sender {
    std::shared_ptr<platform::BarButtonItem> barButtonItem;
    std::shared_ptr<platform::View> view;
  };

  // Shows the sheet for screen, which receives the photo as the picker's
  // delegate (an ImagePickerControllerDelegate); while the sheet shows, a
  // second call closes it instead. arrowDirections: PopoverArrowDirection bits.
  static void showPhotoTakenSheet(const std::shared_ptr<platform::ViewController>& screen, const Sender& sender,
                                  unsigned arrowDirections);
  // The process's new picker: source index 0 the camera, 1 the photo
  // library; nullptr (and no picker kept) for another index or a camera the
  // device lacks.
  static std::shared_ptr<platform::ImagePickerController> getImagePickerController(
      const std::weak_ptr<platform::ImagePickerControllerDelegate>& delegate, int sourceIndex);
  // Tablet: a popover around content (or, while the photo popover shows,
  // closes it). Phone: content over the screen, hiding the mini player.
  static void presentPopOverController(const std::shared_ptr<platform::ViewController>& screen, const Sender& sender,
                                       unsigned arrowDirections,
                                       const std::shared_ptr<platform::ViewController>& content);
  // Called on the screen that presented the picker, once it has its photo
  // (or the user cancelled): closes the picker and lets it go.
  static void dismissImagePickerController(const std::shared_ptr<platform::ViewController>& screen);

  // The process-wide slots.
  static std::shared_ptr<platform::ActionSheet> sheet();
  static std::shared_ptr<platform::PopoverController> photoPopover();
  static std::shared_ptr<platform::ImagePickerController> imagePicker();
  // Empties the slots without closing anything (tests).
  static void reset();
};

}  // namespace zv
