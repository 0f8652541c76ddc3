/*
 * Shows a picker whose root screen is either a list of library files or a camera shutter, and
 * reports the choice to a delegate. The root Browser finds its picker through its parent and
 * forwards taps to it. A library row passes its file to pickImageAtPath; takePicture chooses the
 * camera's next file and goes through the same method, so decoding, cropping and the delegate call
 * happen in one place. The lists of files are shared by all pickers, and their setters take a
 * mutex.
 */
#include "platform/services/media/ImagePickerController.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemText.h"

namespace platform {
namespace {

// nextCamera counts the pictures taken by all pickers together, so a new picker goes on where the
// last one left off.
struct Pictures {
  std::mutex mutex;
  std::vector<std::filesystem::path> library;
  std::vector<std::filesystem::path> camera;
  std::size_t nextCamera = 0;
};
Pictures& pictures() {
  static Pictures p;
  return p;
}

// The platform's editor starts on the largest centred square.
std::shared_ptr<Image> centredSquare(const Image& image) {
  Size size = image.size();
  double side = std::min(size.width, size.height);
  BitmapContext context(Size{side, side}, image.scale());
  if (!context.isValid()) return nullptr;
  // Negative offsets push the surplus out of the context on both sides. A 60 by 40 picture gives a
  // side of 40 and is drawn at (-10, 0), which cuts 10 from the left and 10 from the right.
  context.drawImage(image, Point{-(size.width - side) / 2, -(size.height - side) / 2});
  return context.image();
}

}  // namespace

// The library as a list of pictures by name, or the camera's shutter.
class ImagePickerController::Browser : public ViewController {
 public:
  ZV_CLASS_NAME(ImagePickerBrowser, ViewController)

  ImagePickerController* picker() const { return dynamic_cast<ImagePickerController*>(parentPointer()); }

  void loadView() override {
    Rect frame = Screen::main().applicationFrame();
    auto root = std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height() - 44));
    root->backgroundColor = Color::whiteColor();
    // The picker's settings are read here, when the view is built, and not in the constructor. Set
    // sourceType and showsCameraControls before the view loads; later changes do not rebuild it.
    // Without a picker as parent, the library list is shown.
    auto* p = picker();
    // The buttons belong to the browser's own view, so a strong reference in their actions would
    // be a cycle.
    std::weak_ptr<Browser> weak = weakAs<Browser>();
    if (p && p->sourceType == ImagePickerSourceType::Camera) {
      setTitle(systemText("Camera"));
      if (p->showsCameraControls) {
        auto shutter = Button::withType(ButtonType::RoundedRect);
        shutter->setTitle(systemText("Take Photo"));
        shutter->setFrame(Rect(frame.width() / 2 - 60, root->frame().height() - 60, 120, 44));
        shutter->autoresizingMask =
            ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin | ViewAutoresizingFlexibleTopMargin;
        shutter->addTarget(ControlEvent::TouchUpInside, [weak] {
          auto b = weak.lock();
          if (auto* pk = b ? b->picker() : nullptr) pk->takePicture();
        });
        root->addSubview(shutter);
        // The camera's own controls carry its way out: its screen hides the
        // navigation bar, and with it the bar's Cancel.
        auto cancel = Button::withType(ButtonType::RoundedRect);
        cancel->setTitle(systemText("Cancel"));
        cancel->setFrame(Rect(8, root->frame().height() - 60, 80, 44));
        cancel->autoresizingMask = ViewAutoresizingFlexibleTopMargin;
        cancel->addTarget(ControlEvent::TouchUpInside, [weak] {
          auto b = weak.lock();
          if (auto* pk = b ? b->picker() : nullptr) pk->cancel();
        });
        root->addSubview(cancel);
      }
    } else {
      setTitle(systemText("Photos"));
      // Rows are 36 high and 44 apart, which leaves gaps of 8. Three files sit at 8, 52 and 96,
      // and y ends at 140, the content height with a margin of 8 below the last row.
      double y = 8;
      for (const auto& file : photoLibrary()) {
        auto row = Button::withType(ButtonType::RoundedRect);
        row->setTitle(file.filename().string());
        row->setFrame(Rect(8, y, frame.width() - 16, 36));
        // Made at the screen's width; a tablet's popover is narrower.
        row->autoresizingMask = ViewAutoresizingFlexibleWidth;
        // The path is captured by value because the action outlives the loop and the library list
        // may be replaced meanwhile.
        row->addTarget(ControlEvent::TouchUpInside, [weak, file] {
          auto b = weak.lock();
          if (auto* pk = b ? b->picker() : nullptr) pk->pickImageAtPath(file);
        });
        root->addSubview(row);
        y += 44;
      }
      root->contentSize = Size{frame.width(), y};
    }
    setView(root);
  }
};

ImagePickerController::ImagePickerController() : NavigationController(std::make_shared<Browser>()) {}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  // Only the camera depends on the device; the saved photos album counts as available just like
  // the library.
  return type != ImagePickerSourceType::Camera || Device::hasCamera();
}

void ImagePickerController::setPhotoLibrary(std::vector<std::filesystem::path> files) {
  std::lock_guard lock(pictures().mutex);
  pictures().library = std::move(files);
}

const std::vector<std::filesystem::path>& ImagePickerController::photoLibrary() { return pictures().library; }

void ImagePickerController::setCameraImages(std::vector<std::filesystem::path> files) {
  std::lock_guard lock(pictures().mutex);
  pictures().camera = std::move(files);
  // A new set of pictures starts from its first one.
  pictures().nextCamera = 0;
}

void ImagePickerController::viewDidLoad() {
  auto browser = viewControllers().empty() ? nullptr : viewControllers().front();
  if (!browser) return;
  std::weak_ptr<ImagePickerController> weak = weakAs<ImagePickerController>();
  // The button belongs to the browser, which the picker owns, so its action holds the picker
  // weakly to avoid a cycle.
  browser->navigationItem()->rightBarButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weak] {
    if (auto p = weak.lock()) p->cancel();
  });
}

std::optional<Error> ImagePickerController::pickImageAtPath(const std::filesystem::path& file) {
  auto bytes = files::read(file);
  // A file that cannot be read and one that cannot be decoded both end as a null image and share
  // the error below, before the delegate is involved.
  std::shared_ptr<Image> image = bytes ? Image::fromData(*bytes) : nullptr;
  if (!image) {
    Error e{"ImagePicker", 1, "cannot read a picture from " + file.string()};
    logWarning("ImagePicker: " + e.message);
    return e;
  }
  ImagePickerMediaInfo info;
  info.originalImage = image;
  // editedImage can stay null even with editing on, when no bitmap context can be made for the
  // crop.
  if (allowsEditing) info.editedImage = centredSquare(*image);
  info.file = file;
  // Moved only after decoding, which needs the bytes.
  info.data = std::move(*bytes);
  auto self = sharedAs<ImagePickerController>();  // the delegate usually dismisses us
  if (auto d = pickerDelegate_.lock()) d->imagePickerController(*this, info);
  return std::nullopt;
}

std::optional<Error> ImagePickerController::takePicture() {
  if (!isSourceTypeAvailable(ImagePickerSourceType::Camera))
    return Error{"ImagePicker", 2, "this device has no camera"};
  std::filesystem::path file;
  {
    std::lock_guard lock(pictures().mutex);
    auto& p = pictures();
    if (p.camera.empty()) {
      logWarning("ImagePicker: the camera has no picture to take (the runner's camera command gives it one)");
      return Error{"ImagePicker", 3, "the camera has no picture to take"};
    }
    // The counter advances before decoding, so an unreadable picture is passed over on the next
    // shot. With two files, the third shot returns to the first.
    file = p.camera[p.nextCamera++ % p.camera.size()];
  }
  // Called after the lock is released: the delegate may call setCameraImages, which takes the same
  // non-recursive mutex and would deadlock.
  return pickImageAtPath(file);
}

void ImagePickerController::cancel() {
  // Keeps the picker alive through the callback, in which the delegate may release it.
  auto self = sharedAs<ImagePickerController>();
  if (auto d = pickerDelegate_.lock()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace platform
