// The photo picker screens present (modally, or in a popover on tablets):
// the photo library, or the camera. Pictures come from image files the
// runner or a test gives; picking one decodes it and hands the delegate the
// original image (and, with editing on, the edited square crop).
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace platform {

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

inline const char* const kImagePickerMediaTypeImage = "public.image";

// What the picker hands over, as the platform's info dictionary holds it.
struct ImagePickerMediaInfo {
  std::string mediaType = kImagePickerMediaTypeImage;
  std::shared_ptr<Image> originalImage;  // UIImagePickerControllerOriginalImage
  std::shared_ptr<Image> editedImage;    // UIImagePickerControllerEditedImage, with editing on
  std::filesystem::path file;            // where the picture came from
  Data data;                             // the file's bytes, as encoded
};

class ImagePickerController;

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerController(ImagePickerController& picker, const ImagePickerMediaInfo& info) = 0;
  virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public NavigationController {
 public:
  ZV_CLASS_NAME(ImagePickerController, NavigationController)
  ImagePickerController();

  // The library is always there; the camera when the device has one.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  // The pictures the library lists and the ones the camera takes in turn.
  static void setPhotoLibrary(std::vector<std::filesystem::path> files);
  static const std::vector<std::filesystem::path>& photoLibrary();
  static void setCameraImages(std::vector<std::filesystem::path> files);

  // The picker's own delegate (the navigation delegate stays setDelegate's).
  void setPickerDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { pickerDelegate_ = std::move(d); }
  ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing = false;
  bool showsCameraControls = true;

  // What a person does: choose this file, take a picture (the camera's next
  // image), or cancel. An unreadable picture is an error and nothing is picked.
  std::optional<Error> pickImageAtPath(const std::filesystem::path& file);
  std::optional<Error> takePicture();
  void cancel();

  void viewDidLoad() override;

 private:
  class Browser;
  std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate_;
};

}  // namespace platform
