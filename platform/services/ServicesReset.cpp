/*
 * Puts the process-wide state of the platform services back to a known start, so that what one
 * test sets is not seen by the next. It goes through static setters and shared instances one after
 * another and returns nothing.
 */
#include "platform/services/ServicesReset.h"

#include "platform/services/Application.h"
#include "platform/services/AudioRecorder.h"
#include "platform/services/AudioSession.h"
#include "platform/services/Bundle.h"
#include "platform/services/CameraFrameSource.h"
#include "platform/services/Device.h"
#include "platform/services/EventStore.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/LocationSource.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MediaAsset.h"
#include "platform/services/PushRegistry.h"
#include "platform/services/StreamPlayer.h"

namespace platform {

void resetServicesForTesting() {
  Device::reset();
  Bundle::reset();
  Application::shared().reset();
  PushRegistry::shared().reset();
  LocationSource::shared().reset();
  EventStore::resetAccess();
  AudioSession::shared().reset();
  AudioRecorder::setInputSource(std::nullopt);
  MediaAsset::resetDeclarations();
  StreamPlayer::destroyShared();
  // The same address that senderAddress() starts with in the mail composer, so the two must change
  // together. A composer copies it when built, so one that exists already keeps its old sender.
  MailComposeViewController::setSenderAddress("me@localhost");
  ImagePickerController::setPhotoLibrary({});
  ImagePickerController::setCameraImages({});
  CameraFrameSource::setFrames({});
}

}  // namespace platform
