// The error domain and codes of the media services (players, recorder,
// WAVE files, assets).
#pragma once

namespace platform {

inline const char* const kMediaErrorDomain = "Media";
enum MediaErrorCode {
  kMediaErrorFileNotFound = 1,
  kMediaErrorUnsupportedFormat = 2,
  kMediaErrorNetwork = 3,
  kMediaErrorNotPlayable = 4,
  kMediaErrorNoInput = 5,
  kMediaErrorWriteFailed = 6,
  kMediaErrorNotPrepared = 7,
};

}  // namespace platform
