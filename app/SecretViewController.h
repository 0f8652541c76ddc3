// An empty screen kept for the interface files that name it: it has no
// behaviour of its own and nothing in the app creates it.
#pragma once
#include "platform/ui/ViewController.h"

namespace zv {

class SecretViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(SecretViewController, ViewController)
  using ViewController::ViewController;
};

}  // namespace zv
