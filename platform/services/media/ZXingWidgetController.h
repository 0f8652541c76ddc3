// The QR scanner screen screens present (modally, or in a popover on
// tablets): the camera's frames shown full size under a viewfinder, each
// read for a QR code. The first code read stops the camera, plays the
// scan sound and is handed to the delegate on the main loop; Cancel tells
// the delegate without a result. The presenter closes the screen.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace platform {

class AudioFilePlayer;
class CameraFrameSource;
class ZXingWidgetController;

class ZXingDelegate {
 public:
  virtual ~ZXingDelegate() = default;
  virtual void zxingControllerDidScanResult(ZXingWidgetController& controller, const std::string& result) = 0;
  virtual void zxingControllerDidCancel(ZXingWidgetController& controller) = 0;
};

class ZXingWidgetController : public ViewController {
 public:
  ZV_CLASS_NAME(ZXingWidgetController, ViewController)
  // oneDMode (bar codes) is not offered: QR codes are the one kind read.
  ZXingWidgetController(std::weak_ptr<ZXingDelegate> delegate, bool showCancel, bool oneDMode = false);
  ~ZXingWidgetController() override;

  // A WAVE file played when a code is read; none: silence.
  std::filesystem::path soundToPlay;
  Duration frameInterval = Duration(0.5);

  std::shared_ptr<ImageView> preview;
  std::shared_ptr<Label> overlayLabel;
  std::shared_ptr<Button> cancelButton;

  // The camera runs from the view's load until a result, a cancellation or the screen's going.
  bool isScanning() const;
  // A frame read as if the camera had just delivered it.
  void handleFrame(const std::shared_ptr<Image>& frame);
  void cancel();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  void startCamera();
  void stopCamera();

  std::weak_ptr<ZXingDelegate> delegate_;
  bool showCancel_;
  std::shared_ptr<CameraFrameSource> camera_;
  std::shared_ptr<AudioFilePlayer> sound_;
  // A result or a cancellation has gone out: nothing more does.
  bool finished_ = false;
};

}  // namespace platform
