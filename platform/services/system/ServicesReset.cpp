/*
 * Undoes what a test may have changed in the system, media, location, store, compose and payment
 * services, one call per service. Their state is process-wide, so a setting left out here would
 * carry over into the next test of the same binary.
 */
#include "platform/services/system/ServicesReset.h"

#include "platform/services/system/Application.h"
#include "platform/services/media/AudioRecorder.h"
#include "platform/services/media/AudioSession.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/system/Device.h"
#include "platform/services/system/EventStore.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/location/MapView.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/media/MediaAsset.h"
#include "platform/services/system/PushRegistry.h"
#include "platform/services/media/StreamPlayer.h"
#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/payment/PayPal.h"

namespace platform {

void resetServicesForTesting() {
  Device::reset();
  Bundle::reset();
  Application::shared().reset();
  // Lifts a failure left by setEnabled(false), which would fail later registrations too, and
  // blocks until token writes already queued have landed.
  PushRegistry::shared().reset();
  LocationSource::shared().reset();
  MapView::setDefaultTileSource(nullptr);
  EventStore::resetAccess();
  AudioSession::shared().reset();
  AudioRecorder::setInputSource(std::nullopt);
  MediaAsset::resetDeclarations();
  StreamPlayer::destroyShared();
  MailComposeViewController::setSenderAddress("me@localhost");
  // Empty lists take away the pictures and frames an earlier test supplied.
  ImagePickerController::setPhotoLibrary({});
  ImagePickerController::setCameraImages({});
  CameraFrameSource::setFrames({});
  PayPal::reset();
  ExpressCheckout::reset();
}

}  // namespace platform
