/*
 * Drives the photo sheet as a user would, through taps and alert buttons, with a screen that is
 * its own picker delegate and a shell that records what it is asked. The phone test follows a
 * photo from tap to delivery, with and without the grid container; the others cover a missing
 * camera, an unknown source, repeated taps and the tablet popover. Expectations are read from the
 * process-wide slots, the screen and the shell's list of calls.
 */
#include "framework/images/PhotoSourceSheet.h"

#include <gtest/gtest.h>

#include "framework/shell/AppShell.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/AppFolders.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using platform::ImagePickerController;
using platform::ImagePickerSourceType;
using platform::Rect;

// A screen with a photo button, taking the photo as the picker's delegate.
class PhotoScreen : public platform::ViewController, public platform::ImagePickerControllerDelegate {
 public:
  ZV_CLASS_NAME(PhotoScreen, ViewController)
  std::shared_ptr<platform::Image> photo;
  std::shared_ptr<platform::Button> photoButton;

  void viewDidLoad() override {
    photoButton = platform::Button::withType(platform::ButtonType::RoundedRect);
    photoButton->setTitle("Photo");
    photoButton->setFrame(Rect(200, 100, 100, 40));
    // The screen owns the button and the button owns this handler, so a strong pointer would close
    // a cycle and keep the screen alive.
    std::weak_ptr<PhotoScreen> weak = weakAs<PhotoScreen>();
    photoButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->askForPhoto();
    });
    view()->addSubview(photoButton);
  }
  void askForPhoto() {
    // No bar button item is given, so on a tablet the sheet and the popover are both placed by the
    // button's frame.
    PhotoSourceSheet::showPhotoTakenSheet(sharedAs<ViewController>(), {nullptr, photoButton},
                                          platform::PopoverArrowDirectionAny);
  }
  void imagePickerController(ImagePickerController&, const platform::ImagePickerMediaInfo& info) override {
    // The photo is kept first; the dismissal then empties the picker slot.
    photo = info.originalImage;
    PhotoSourceSheet::dismissImagePickerController(sharedAs<ViewController>());
  }
};

// The shell's side: the grid container answers false and takes the picker.
class RecordingShell : public AppDelegateOperations {
 public:
  // True plays the container: the shell keeps the picker in contained and answers false, so the
  // caller presents and dismisses nothing itself.
  bool grid = false;
  // Compared as a whole list, so the order of the calls is tested along with their presence.
  std::vector<std::string> calls;
  std::shared_ptr<platform::ViewController> contained;

  bool presentModelViewInMasterContainer(const std::shared_ptr<platform::ViewController>& screen) override {
    calls.push_back("present " + screen->className());
    if (grid) contained = screen;
    return !grid;
  }
  bool dismissModelViewInMasterContainer(bool) override {
    calls.push_back("dismiss");
    if (grid) contained.reset();
    return !grid;
  }
  void showMusicPlayer(bool visible) override { calls.push_back(visible ? "show player" : "hide player"); }
};

class PhotoSourceSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One 6 x 4 picture serves as both the library and the camera image, so the same size is
    // expected from either source.
    auto bytes = zvtest::solidPng(6, 4, {0, 128, 0, 255});
    ASSERT_TRUE(platform::files::writeAtomically(picture, bytes));
    ImagePickerController::setPhotoLibrary({picture});
    ImagePickerController::setCameraImages({picture});
    setAppDelegate(shell);
  }

  // The screen shown in a key window.
  std::shared_ptr<PhotoScreen> showScreen() {
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    return screen;
  }

  // Gives an empty list when the slot holds no sheet.
  std::vector<std::string> sheetTitles() const {
    std::vector<std::string> titles;
    auto sheet = PhotoSourceSheet::sheet();
    for (int i = 0; sheet && i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
    return titles;
  }

  std::filesystem::path picture = platform::AppFolders::tmp() / "green.png";
  // gtest builds a new fixture for each test, so the shell, the window and the screen start fresh
  // every time.
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<PhotoScreen> screen = std::make_shared<PhotoScreen>();
  platform::Driver driver;
};

TEST_F(PhotoSourceSheetTest, ThePickedPhotoReachesTheScreenOnAPhone) {
  struct Case {
    const char* name;
    const char* button;
    bool grid;
    ImagePickerSourceType source;
  } cases[] = {
      {"library", "Choose from Library", false, ImagePickerSourceType::PhotoLibrary},
      {"camera", "Take a Photo", false, ImagePickerSourceType::Camera},
      {"library in the grid container", "Choose from Library", true, ImagePickerSourceType::PhotoLibrary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen for each case starts with no photo, so the check for one further down cannot
    // pass on the picture from the case before.
    screen = std::make_shared<PhotoScreen>();
    shell->grid = c.grid;
    shell->calls.clear();
    showScreen();

    ASSERT_TRUE(driver.tap("Photo"));
    // Cancel comes last although it is given to the constructor, before the other buttons are
    // added.
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Take a Photo", "Choose from Library", "Cancel"}));
    EXPECT_EQ(PhotoSourceSheet::sheet()->actionSheetStyle, platform::ActionSheetStyle::BlackOpaque);
    ASSERT_TRUE(driver.pressAlertButton(c.button));

    auto picker = PhotoSourceSheet::imagePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType, c.source);
    // Only the camera hides the navigation bar; the library keeps it.
    EXPECT_EQ(picker->isNavigationBarHidden(), c.source == ImagePickerSourceType::Camera);
    // Exactly one side holds the picker: the screen as its modal controller, or the shell when the
    // grid takes it.
    EXPECT_EQ(screen->modalViewController(), c.grid ? nullptr : picker);
    EXPECT_EQ(shell->contained, c.grid ? picker : nullptr);

    // Both calls reach the delegate before they return, so the photo and the emptied slot can be
    // checked straight after.
    auto error = c.source == ImagePickerSourceType::Camera ? picker->takePicture() : picker->pickImageAtPath(picture);
    ASSERT_FALSE(error) << error->message;
    ASSERT_NE(screen->photo, nullptr);
    EXPECT_EQ(screen->photo->size(), (platform::Size{6, 4}));
    EXPECT_EQ(screen->modalViewController(), nullptr);
    EXPECT_EQ(shell->contained, nullptr);
    EXPECT_EQ(PhotoSourceSheet::imagePicker(), nullptr);
    // The player hides before the picker is presented and returns only after the dismissal, in all
    // three cases.
    EXPECT_EQ(shell->calls,
              (std::vector<std::string>{"hide player", "present ImagePickerController", "dismiss", "show player"}));
  }
}

// The missing camera is met twice: the sheet leaves its button out, and a direct request for
// source 0 is refused.
TEST_F(PhotoSourceSheetTest, WithoutACameraOnlyTheLibraryIsOffered) {
  auto profile = platform::DeviceProfile::phone();
  profile.hasCamera = false;
  platform::Device::setProfile(profile);
  showScreen();
  ASSERT_TRUE(driver.tap("Photo"));
  EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Choose from Library", "Cancel"}));
  EXPECT_EQ(PhotoSourceSheet::getImagePickerController(screen, 0), nullptr);
}

// The first call fills the slot, so the last check proves that the refused one emptied it.
TEST_F(PhotoSourceSheetTest, AnUnknownSourceGivesNoPickerAndEmptiesTheSlot) {
  ASSERT_NE(PhotoSourceSheet::getImagePickerController(screen, 1), nullptr);
  EXPECT_EQ(PhotoSourceSheet::getImagePickerController(screen, 2), nullptr);
  EXPECT_EQ(PhotoSourceSheet::imagePicker(), nullptr);
}

// The second call finds a visible sheet, closes it and returns; the third finds the slot empty and
// builds a new one.
TEST_F(PhotoSourceSheetTest, ASecondTapClosesTheSheetAndAThirdOpensItAgain) {
  showScreen();
  screen->askForPhoto();
  ASSERT_NE(PhotoSourceSheet::sheet(), nullptr);
  EXPECT_TRUE(PhotoSourceSheet::sheet()->isVisible());

  screen->askForPhoto();
  EXPECT_EQ(PhotoSourceSheet::sheet(), nullptr);
  // An empty slot alone would not show that the sheet has left the screen.
  EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty());
  EXPECT_EQ(driver.findText("Choose from Library"), nullptr);

  screen->askForPhoto();
  EXPECT_NE(driver.findText("Choose from Library"), nullptr);
}

// Walks the popover through opening, closing by a new tap, and closing after a photo is taken.
TEST_F(PhotoSourceSheetTest, OnATabletThePickerOpensInAPopoverAndTheButtonClosesIt) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  showScreen();
  ASSERT_TRUE(driver.tap("Photo"));
  ASSERT_TRUE(driver.pressAlertButton("Choose from Library"));
  auto popover = PhotoSourceSheet::photoPopover();
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(popover->isPopoverVisible());
  EXPECT_EQ(popover->contentViewController(), PhotoSourceSheet::imagePicker());
  EXPECT_EQ(popover->popoverContentSize, (platform::Size{320, 480}));
  EXPECT_EQ(screen->modalViewController(), nullptr);
  // The tablet path neither hides the player nor asks the shell to present.
  EXPECT_TRUE(shell->calls.empty());

  // The photo button again: the popover closes and the sheet shows anew.
  screen->askForPhoto();
  // The local pointer still holds the first popover, so its closing can be seen after the sheet
  // reopens.
  EXPECT_FALSE(popover->isPopoverVisible());
  ASSERT_NE(PhotoSourceSheet::sheet(), nullptr);
  EXPECT_TRUE(PhotoSourceSheet::sheet()->isVisible());

  ASSERT_TRUE(driver.pressAlertButton("Take a Photo"));
  // Read from the slot again, because the second picker came in a new popover.
  ASSERT_TRUE(PhotoSourceSheet::photoPopover()->isPopoverVisible());
  ASSERT_FALSE(PhotoSourceSheet::imagePicker()->takePicture());
  ASSERT_NE(screen->photo, nullptr);
  // After the photo the slot still holds the closed popover, whereas the picker's slot is empty.
  EXPECT_FALSE(PhotoSourceSheet::photoPopover()->isPopoverVisible());
  EXPECT_EQ(PhotoSourceSheet::imagePicker(), nullptr);
}

}  // namespace
}  // namespace zv
