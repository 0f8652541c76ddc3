// The grid home's music side: where the home starts the mini player, puts
// its bar back when the home shows and moves it out of an opened screen's
// way. The mini player is not built yet; these are the places it plugs in.
#include "app/ZAHomeViewController.h"

namespace zv {

void ZAHomeViewController::startMusicBar() {}

void ZAHomeViewController::placeMusicBar() {}

void ZAHomeViewController::adjustLittleMediaPlayerFrame() {}

}  // namespace zv
