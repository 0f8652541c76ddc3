// Launches the shell in a test and walks it through the configuration load
// on the manual clock, waiting in real time only for the network.
#pragma once
#include <memory>

#include "app/RootViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "framework/images/ImageDecoding.h"
#include "platform/foundation/RunLoop.h"

namespace zvtest {

inline constexpr platform::Duration kNetworkPatience{20.0};

struct LaunchedApp {
  std::shared_ptr<zv::ZembraVaruAppDelegate> app;

  LaunchedApp() : app(zv::ZembraVaruAppDelegate::create()) {}

  std::shared_ptr<zv::RootViewController> root() const { return app->root(); }

  void launch() {
    app->didFinishLaunchingWithOptions();
    platform::RunLoop::main().runUntilIdle();
  }

  // From the splash to the built interface: the 1.0 s delay, both requests
  // (and the strings bundle), then the splash's 1.0 s fade.
  bool loadConfiguration() {
    auto& loop = platform::RunLoop::main();
    loop.advance(platform::Duration(1.0));
    auto current = root();
    bool done = loop.runUntil([&] { return !current->isLoading(); }, kNetworkPatience);
    loop.runUntilIdle();
    // Stored tab icons are decoded on a worker: in before the tabs are looked at.
    zv::waitForImageDecoding();
    loop.advance(platform::Duration(1.0));
    return done;
  }
};

}  // namespace zvtest
