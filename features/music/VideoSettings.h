// Addresses of the video service the YouTube tab reaches outside the content
// server: the logo shown for a video without a thumbnail. Empty until set
// (a row then shows the list's placeholder); the runner's demo and the
// tests point it at the stand-in's imitation.
#pragma once
#include <string>

namespace zv {

struct VideoSettings {
  std::string youtubeLogoURL;
  static VideoSettings& shared();
};

}  // namespace zv
