/*
 * Shows camera frames under a viewfinder and looks for a QR code in each until one is read or the
 * user cancels. Loading the view starts the camera, whose frames arrive in handleFrame, where they
 * are both displayed and decoded. Both ways out go through finished_, which is set before anything
 * else happens, so at most one outcome is reported and the camera is not started again. Callbacks
 * hold the controller weakly, so neither the camera, the button nor a queued result keeps a closed
 * screen alive.
 */
#include "platform/services/media/ZXingWidgetController.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/media/AudioFilePlayer.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/media/QrDecoder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemText.h"

namespace platform {

ZXingWidgetController::ZXingWidgetController(std::weak_ptr<ZXingDelegate> delegate, bool showCancel, bool)
    : delegate_(std::move(delegate)), showCancel_(showCancel) {
  setTitle(systemText("Scan"));
}

// A screen let go without viewWillDisappear still stops its camera here.
ZXingWidgetController::~ZXingWidgetController() { stopCamera(); }

namespace {

// The scanner's screen lays its parts out from its own size: a tablet shows
// it in a popover far smaller than the screen.
class ScannerView : public View {
 public:
  using View::View;
  // Set by loadView and run at each layout pass with the view's current size; empty until then.
  std::function<void(Size)> layOut;
  void layoutSubviews() override {
    if (layOut) layOut(bounds().size);
  }
};

}  // namespace

void ZXingWidgetController::loadView() {
  Rect frame = Screen::main().applicationFrame();
  auto root = std::make_shared<ScannerView>(Rect(0, 0, frame.width(), frame.height()));
  root->backgroundColor = Color::black();
  preview = std::make_shared<ImageView>(Rect(0, 0, frame.width(), frame.height()));
  preview->contentMode = ContentMode::ScaleAspectFit;
  root->addSubview(preview);
  // The viewfinder: a square the code is lined up in.
  auto finder = std::make_shared<View>(Rect(0, 0, 0, 0));
  finder->backgroundColor = Color::clear();
  finder->layer.borderWidth = 2;
  finder->layer.borderColor = Color::rgba(0.2, 1, 0.2);
  root->addSubview(finder);
  overlayLabel = std::make_shared<Label>(Rect(0, 0, 0, 0));
  overlayLabel->text = systemText("Place a QR code inside the viewfinder rectangle to scan it.");
  overlayLabel->numberOfLines = 2;
  overlayLabel->font = Font::systemFont(13);
  overlayLabel->textColor = Color::whiteColor();
  overlayLabel->textAlignment = TextAlignment::Center;
  overlayLabel->backgroundColor = Color::clear();
  root->addSubview(overlayLabel);
  if (showCancel_) {
    cancelButton = Button::withType(ButtonType::RoundedRect);
    cancelButton->setTitle(systemText("Cancel"));
    std::weak_ptr<ZXingWidgetController> weak = weakAs<ZXingWidgetController>();
    cancelButton->addTarget(ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->cancel();
    });
    root->addSubview(cancelButton);
  }
  // The closure is stored in the root view, which holds the finder and is itself held by the
  // controller. Strong references here would form cycles, and none of them would be freed.
  std::weak_ptr<View> weakFinder = finder;
  std::weak_ptr<ZXingWidgetController> weak = weakAs<ZXingWidgetController>();
  root->layOut = [weak, weakFinder](Size size) {
    auto self = weak.lock();
    auto finder = weakFinder.lock();
    if (!self || !finder) return;
    self->preview->setFrame(Rect(0, 0, size.width, size.height));
    // The square takes 70% of the shorter side and sits 20 points above centre. At 320 by 480 the
    // side is 224 and the origin (48, 108), the label starts at y 340 and the Cancel button at
    // (100, 424).
    const double side = std::min(size.width, size.height) * 0.7;
    finder->setFrame(Rect((size.width - side) / 2, (size.height - side) / 2 - 20, side, side));
    self->overlayLabel->setFrame(Rect(10, finder->frame().maxY() + 8, size.width - 20, 40));
    if (self->cancelButton) self->cancelButton->setFrame(Rect(size.width / 2 - 60, size.height - 56, 120, 44));
  };
  // Places the parts once by hand, so they have frames before the first layout pass.
  root->layOut(root->bounds().size);
  setView(root);
}

void ZXingWidgetController::viewDidLoad() {
  ViewController::viewDidLoad();
  // The camera runs from the moment the screen is made to show, whatever
  // its container tells it about appearing.
  startCamera();
}

void ZXingWidgetController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Does nothing if the camera started in viewDidLoad still runs; after viewWillDisappear stopped
  // it, this resumes scanning.
  startCamera();
}

void ZXingWidgetController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  stopCamera();
}

bool ZXingWidgetController::isScanning() const { return camera_ && camera_->isRunning(); }

void ZXingWidgetController::startCamera() {
  // May be called at any time: a finished or running scanner is left alone. The camera object is
  // made once and reused after a stop.
  if (finished_ || isScanning()) return;
  if (!camera_) camera_ = CameraFrameSource::create();
  std::weak_ptr<ZXingWidgetController> weak = weakAs<ZXingWidgetController>();
  camera_->start(
      [weak](const std::shared_ptr<Image>& frame) {
        if (auto self = weak.lock()) self->handleFrame(frame);
      },
      frameInterval);
}

void ZXingWidgetController::stopCamera() {
  if (camera_) camera_->stop();
}

void ZXingWidgetController::handleFrame(const std::shared_ptr<Image>& frame) {
  // A frame may still arrive after the outcome is settled; without this test a second code could
  // be reported.
  if (finished_ || !frame) return;
  if (preview) preview->image = frame;
  auto text = QrDecoder::decode(*frame);
  if (!text) return;
  // Set before the camera stops and the sound plays, so nothing they set off can lead to a second
  // result.
  finished_ = true;
  stopCamera();
  if (!soundToPlay.empty()) {
    // Kept in a member so that the player outlives this call while the sound plays. A sound that
    // cannot be prepared is logged, and the result still goes out.
    sound_ = AudioFilePlayer::create();
    if (auto error = sound_->prepare(soundToPlay))
      logWarning("Scanner: no scan sound: " + error->message);
    else
      sound_->start();
  }
  // The delegate closes this screen: it hears of the result once the frame's own work has ended.
  std::weak_ptr<ZXingWidgetController> weak = weakAs<ZXingWidgetController>();
  // The text is copied into the task, which runs after this frame's call has returned. If the
  // screen or the delegate has gone by then, the result is dropped.
  RunLoop::main().post([weak, result = *text] {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate_.lock()) d->zxingControllerDidScanResult(*self, result);
  });
}

void ZXingWidgetController::cancel() {
  // Once a code has been read, Cancel does nothing, even while the result still waits on the main
  // loop.
  if (finished_) return;
  finished_ = true;
  stopCamera();
  // Called directly, not posted, and last: the delegate may close the screen, so nothing here
  // touches the controller afterwards.
  if (auto d = delegate_.lock()) d->zxingControllerDidCancel(*this);
}

}  // namespace platform
