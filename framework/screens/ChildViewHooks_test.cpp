/*
 * Checks which screens a container reaches through ChildViewHooks, and in what order. Screens of
 * four parent bases write each hook they hear into one shared log, next to two controllers that
 * must stay silent. The test shows and hides the container, compares the log, then unloads its
 * view and compares again. Since the log is shared, its order also proves that one event reaches
 * every screen before the next event starts.
 */
#include "framework/screens/ChildViewHooks.h"

#include <gtest/gtest.h>

#include "framework/screens/ParentDetailSharingViewController.h"
#include "framework/screens/ParentDetailViewController.h"
#include "framework/screens/ParentViewController.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using Log = std::vector<std::string>;

// A screen of the given base that writes down every hook it hears.
template <class Base>
class Recording : public Base {
 public:
  Recording(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
  void childViewWillAppear(bool animated) override { note("willAppear", animated); }
  void childViewDidAppear(bool animated) override { note("didAppear", animated); }
  void childViewWillDisappear(bool animated) override { note("willDisappear", animated); }
  void childViewDidDisappear(bool animated) override { note("didDisappear", animated); }
  void childViewDidUnload() override {
    // Written before the base is called, so that an unload step run by the base shows up after it
    // in the log.
    log_->push_back(name_ + " didUnload");
    Base::childViewDidUnload();
  }
  void viewDidUnload() override {
    // Shows which bases run their own view unloading in answer to the hook: the list does, the
    // detail screen does not.
    log_->push_back(name_ + " viewDidUnload");
    Base::viewDidUnload();
  }

 private:
  void note(const char* what, bool animated) {
    // The flag is logged only when true, so an entry without "animated" means the hook got false.
    log_->push_back(name_ + " " + what + (animated ? " animated" : ""));
  }
  std::string name_;
  std::shared_ptr<Log> log_;
};

// Offers the hooks but is none of the parent bases: the container must not call it.
class Lookalike : public platform::ViewController, public ChildViewHooks {
 public:
  // The declared name descends straight from ViewController, so the kind check turns this class
  // down although the cast to ChildViewHooks would succeed.
  ZV_CLASS_NAME(Lookalike, ViewController)
  explicit Lookalike(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void childViewWillAppear(bool) override { log_->push_back("lookalike willAppear"); }
  void childViewDidUnload() override { log_->push_back("lookalike didUnload"); }

 private:
  std::shared_ptr<Log> log_;
};

// The grid container's forwarding as the sliding container does it: its
// own step first, then each held screen in order; on unload only list and
// detail parents hear it.
class TestContainer : public platform::ViewController {
 public:
  // Asking for the screen's view loads it, so by the time of the unload check the list has built
  // its refresh header.
  void addSubController(const std::shared_ptr<platform::ViewController>& screen) {
    view()->addSubview(screen->view());
    subControllers.push_back(screen);
  }
  void viewWillAppear(bool a) override { forward(ChildViewHooks::Event::WillAppear, a); }
  void viewDidAppear(bool a) override { forward(ChildViewHooks::Event::DidAppear, a); }
  void viewWillDisappear(bool a) override { forward(ChildViewHooks::Event::WillDisappear, a); }
  void viewDidDisappear(bool a) override { forward(ChildViewHooks::Event::DidDisappear, a); }
  void viewDidUnload() override {
    for (auto& screen : subControllers) ChildViewHooks::forwardDidUnload(*screen);
    // Comes after the loop, since clearing drops the container's hold on the screens it has just
    // told.
    subControllers.clear();
  }
  std::vector<std::shared_ptr<platform::ViewController>> subControllers;

 private:
  void forward(ChildViewHooks::Event event, bool animated) {
    for (auto& screen : subControllers) ChildViewHooks::forward(*screen, event, animated);
  }
};

}  // namespace

TEST(ChildViewHooks, TheContainerReachesOnlyTheParentBasesInItsOrder) {
  auto log = std::make_shared<Log>();
  // Kept in a variable because the container lets go of its screens on unload, and the test still
  // reads the list's header after that.
  auto list = std::make_shared<Recording<PullToRefreshTableViewController>>("list", log);
  auto container = std::make_shared<TestContainer>();
  container->addSubController(list);
  container->addSubController(std::make_shared<Recording<ParentDetailViewController>>("detail", log));
  container->addSubController(std::make_shared<Recording<ParentDetailSharingViewController>>("sharing", log));
  container->addSubController(std::make_shared<Recording<ParentViewController>>("notepad", log));
  container->addSubController(std::make_shared<Lookalike>(log));
  // A plain controller has neither a listed name nor hooks, and must simply be passed over.
  container->addSubController(std::make_shared<platform::ViewController>());

  auto window = std::make_shared<platform::Window>();
  window->setRootViewController(container);
  // The first flag says appearing or disappearing, the second whether it is animated. The
  // container is shown with animation and hidden without, so the expected log has "animated" in
  // its first eight entries and not in the last eight.
  container->beginAppearanceTransition(true, true);
  container->endAppearanceTransition();
  container->beginAppearanceTransition(false, false);
  container->endAppearanceTransition();
  EXPECT_EQ(*log, (Log{
                      "list willAppear animated",    "detail willAppear animated",   "sharing willAppear animated",
                      "notepad willAppear animated", "list didAppear animated",      "detail didAppear animated",
                      "sharing didAppear animated",  "notepad didAppear animated",   "list willDisappear",
                      "detail willDisappear",        "sharing willDisappear",        "notepad willDisappear",
                      "list didDisappear",           "detail didDisappear",          "sharing didDisappear",
                      "notepad didDisappear",
                  }));

  // Off screen, a memory warning unloads the container's view.
  log->clear();
  // Makes sure there is a header to lose; otherwise the last check would pass without proving
  // anything.
  ASSERT_NE(list->refreshHeaderView, nullptr);
  // The container has to leave the window first, since the memory warning is meant to unload a
  // view that is off screen.
  window->setRootViewController(nullptr);
  container->didReceiveMemoryWarning();
  ASSERT_FALSE(container->isViewLoaded());
  EXPECT_EQ(*log, (Log{"list didUnload", "list viewDidUnload", "detail didUnload"}))
      << "the list runs its own unload step; the sharing detail and the plain screen hear nothing";
  EXPECT_EQ(list->refreshHeaderView, nullptr) << "the list's unload step forgets its header";
}

}  // namespace zv
