/*
 * Runs the picker as a person would, by tapping visible text in a real window, and checks what its
 * delegate receives. PhotoScreen is both the presenting screen and the delegate, and dismisses the
 * picker from inside the callbacks. The pictures are small PNG files written by each test and
 * given to the shared library or camera list before the picker is presented. The last two tests
 * cover CameraFrameSource, which uses the same kind of files but needs no window, only the run
 * loop's time moved forward.
 */
#include "platform/services/media/ImagePickerController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Driver.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Each picture has one plain colour and its own size, so a test can tell by size which one
// arrived.
fs::path writePicture(const std::string& name, Size size, Color color) {
  BitmapContext context(size);
  context.fillRect(Rect(0, 0, size.width, size.height), color);
  fs::path file = AppFolders::tmp() / name;
  EXPECT_TRUE(context.image()->writePng(file));
  return file;
}

class PhotoScreen : public ViewController, public ImagePickerControllerDelegate {
 public:
  ZV_CLASS_NAME(PhotoScreen, ViewController)
  std::vector<ImagePickerMediaInfo> picked;
  int cancelled = 0;
  void imagePickerController(ImagePickerController&, const ImagePickerMediaInfo& info) override {
    // The info is only lent for the call, so a copy is kept for the checks after the picker has
    // gone.
    picked.push_back(info);
    dismissModalViewController(false);
  }
  void imagePickerControllerDidCancel(ImagePickerController&) override {
    ++cancelled;
    dismissModalViewController(false);
  }
};

class ImagePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_shared<Window>();
    screen_ = std::make_shared<PhotoScreen>();
    window_->setRootViewController(screen_);
    window_->makeKeyAndVisible();
  }
  std::shared_ptr<ImagePickerController> present(ImagePickerSourceType source, bool editing) {
    auto picker = std::make_shared<ImagePickerController>();
    // The source is set before presenting, because the root screen reads it when its view loads.
    picker->sourceType = source;
    picker->allowsEditing = editing;
    // The picker holds its delegate weakly; the fixture's screen_ keeps it alive.
    picker->setPickerDelegate(screen_);
    screen_->presentModalViewController(picker, true);
    return picker;
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<PhotoScreen> screen_;
  Driver driver_;
};

// A tablet shows the library in a popover narrower than the screen: its rows
// fit the popover, names in sight, and a tap picks.
TEST_F(ImagePickerTest, InATabletsPopoverTheLibraryRowsFitThePopover) {
  // The profile comes before the new window and screen, so that they are made at the tablet's
  // size. The ones from SetUp were made earlier and are not used here.
  Device::setProfile(DeviceProfile::tablet());
  auto window = std::make_shared<Window>();
  auto screen = std::make_shared<PhotoScreen>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  ImagePickerController::setPhotoLibrary({writePicture("beach.png", Size{60, 40}, Color::blue())});
  auto picker = std::make_shared<ImagePickerController>();
  picker->sourceType = ImagePickerSourceType::PhotoLibrary;
  picker->setPickerDelegate(screen);
  auto popover = std::make_shared<PopoverController>(picker);
  popover->popoverContentSize = {320, 480};
  popover->presentFromRect(Rect(500, 900, 100, 44), screen->view(), PopoverArrowDirectionDown, false);
  auto row = driver_.findText("beach.png");
  ASSERT_TRUE(row);
  // Takes the row's bounds out of its scroll view's coordinates, so that they can be compared with
  // the popover's frame. A row still at the tablet's width would stick out of the 320-wide
  // popover.
  const Rect shown = row->convertRect(row->bounds(), nullptr);
  EXPECT_GE(shown.x(), popover->contentFrame().x());
  EXPECT_LE(shown.maxX(), popover->contentFrame().maxX());
  ASSERT_TRUE(driver_.tap("beach.png"));
  EXPECT_EQ(screen->picked.size(), 1u);
  popover->dismissPopover(false);
  // The device profile is global, so it is put back for the tests that follow.
  Device::reset();
}

TEST_F(ImagePickerTest, PickingFromTheLibraryHandsOverTheOriginalAndTheEditedSquare) {
  fs::path wide = writePicture("beach.png", Size{60, 40}, Color::blue());
  // The wanted picture is second in the list, so a tap that always chose the first row would be
  // noticed.
  ImagePickerController::setPhotoLibrary({writePicture("cat.png", Size{10, 10}, Color::red()), wide});
  present(ImagePickerSourceType::PhotoLibrary, true);
  ASSERT_TRUE(driver_.tap("beach.png"));
  ASSERT_EQ(screen_->picked.size(), 1u);
  const auto& info = screen_->picked[0];
  EXPECT_EQ(info.mediaType, kImagePickerMediaTypeImage);
  ASSERT_TRUE(info.originalImage);
  EXPECT_EQ(info.originalImage->size(), (Size{60, 40}));
  ASSERT_TRUE(info.editedImage);
  // The shorter side of 60 by 40 sets the square, so 10 is cut from the left and the right. The
  // pixel at its centre must still be blue, which shows that the picture was really drawn into the
  // crop.
  EXPECT_EQ(info.editedImage->size(), (Size{40, 40}));
  EXPECT_EQ(info.editedImage->pixelAt(20, 20), (Image::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(info.file, wide);
  // The delegate gets the file's encoded bytes unchanged, not a new encoding of the decoded image.
  EXPECT_EQ(info.data, files::read(wide));
  EXPECT_FALSE(screen_->modalViewController());
}

TEST_F(ImagePickerTest, CameraTakesTheNextPictureAndNeedsACamera) {
  ImagePickerController::setCameraImages({writePicture("shot.png", Size{8, 6}, Color::green())});
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  present(ImagePickerSourceType::Camera, false);
  ASSERT_TRUE(driver_.tap("Take Photo"));
  ASSERT_EQ(screen_->picked.size(), 1u);
  EXPECT_EQ(screen_->picked[0].originalImage->size(), (Size{8, 6}));
  // Editing was off for this picker, so there is no crop.
  EXPECT_FALSE(screen_->picked[0].editedImage);

  ASSERT_FALSE(Device::applySetting("camera=no"));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  // The camera list still holds shot.png, so the error comes from the missing camera and not from
  // an empty list.
  EXPECT_TRUE(present(ImagePickerSourceType::Camera, false)->takePicture());
}

TEST_F(ImagePickerTest, UnreadablePictureIsAnErrorAndCancelReachesTheDelegate) {
  fs::path junk = AppFolders::tmp() / "junk.png";
  ASSERT_TRUE(files::writeAtomically(junk, "not a picture"));
  auto picker = present(ImagePickerSourceType::PhotoLibrary, false);
  // The first file exists but does not decode, and the second cannot be read at all. Both must
  // return an error without reaching the delegate, so the picker stays up and its Cancel can be
  // tapped afterwards.
  EXPECT_TRUE(picker->pickImageAtPath(junk));
  EXPECT_TRUE(picker->pickImageAtPath(AppFolders::tmp() / "absent.png"));
  EXPECT_TRUE(screen_->picked.empty());
  ASSERT_TRUE(driver_.tap("Cancel"));
  EXPECT_EQ(screen_->cancelled, 1);
}

TEST(CameraFrameSource, DeliversTheFramesRoundAndRoundUntilStopped) {
  fs::path a = writePicture("a.png", Size{4, 4}, Color::red());
  fs::path bad = AppFolders::tmp() / "bad.png";
  ASSERT_TRUE(files::writeAtomically(bad, "garbage"));
  fs::path b = writePicture("b.png", Size{6, 6}, Color::red());
  // The bad file sits in the middle to show that one unreadable frame does not end the run.
  CameraFrameSource::setFrames({a, bad, b});
  auto source = CameraFrameSource::create();
  std::vector<double> widths;
  ASSERT_TRUE(source->start([&](const std::shared_ptr<Image>& frame) { widths.push_back(frame->size().width); },
                            Duration(0.5)));
  // Two seconds hold four ticks: a at 0.5, the bad file at 1.0, b at 1.5 and a again at 2.0. The
  // handler is called for three of them, with widths 4, 6 and 4.
  RunLoop::main().advance(2s);
  EXPECT_EQ(widths, (std::vector<double>{4, 6, 4}));  // the unreadable frame is skipped
  source->stop();
  RunLoop::main().advance(2s);
  EXPECT_EQ(widths.size(), 3u);
}

TEST(CameraFrameSource, NoCameraOrNoFramesMeansNoStart) {
  auto source = CameraFrameSource::create();
  // Fails for want of frames, so no list from an earlier test may remain.
  EXPECT_FALSE(source->start([](const std::shared_ptr<Image>&) {}));
  // The file need not exist, because start only checks that the list is not empty. With a frame
  // listed, the missing camera alone explains the second refusal.
  CameraFrameSource::setFrames({AppFolders::tmp() / "x.png"});
  ASSERT_FALSE(Device::applySetting("camera=no"));
  EXPECT_FALSE(source->start([](const std::shared_ptr<Image>&) {}));
  EXPECT_FALSE(source->isRunning());
}

}  // namespace
}  // namespace platform
