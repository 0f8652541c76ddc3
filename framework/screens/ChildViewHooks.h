// What the grid layout's container tells the screens it holds when it shows
// or hides them: the parent bases offer these hooks (empty by default) and
// subclasses override them to start or stop work. The container calls them
// through forward and forwardDidUnload, which reach only the parent bases.
#pragma once

namespace platform {
class ViewController;
}  // namespace platform

namespace zv {

class ChildViewHooks {
 public:
  virtual ~ChildViewHooks() = default;

  virtual void childViewWillAppear(bool animated) { (void)animated; }
  virtual void childViewDidAppear(bool animated) { (void)animated; }
  virtual void childViewWillDisappear(bool animated) { (void)animated; }
  virtual void childViewDidDisappear(bool animated) { (void)animated; }
  virtual void childViewDidUnload() {}

  enum class Event { WillAppear, DidAppear, WillDisappear, DidDisappear };

  // After the container's own appearance step: the matching hook, with the
  // container's flag, when the screen is a kind of ParentDetailViewController,
  // ParentTableViewController, ParentDetailSharingViewController or
  // ParentViewController; other screens hear nothing.
  static void forward(platform::ViewController& screen, Event event, bool animated);
  // After the container's view unloads: childViewDidUnload, for kinds of
  // ParentDetailViewController and ParentTableViewController only.
  static void forwardDidUnload(platform::ViewController& screen);
};

}  // namespace zv
