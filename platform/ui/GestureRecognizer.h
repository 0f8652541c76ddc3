// Touch gestures a view recognises besides what its controls do: a tap
// anywhere on a view, and a pan (a finger dragged across it). The view
// owns its recognizers; a recognizer knows its view by a pointer the view
// clears. Touches come from the driver, the way a person's finger would
// arrive: tapAt offers a tap to the recognizers above the touched view, drag
// walks a pan through began, changed and ended.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"

namespace platform {

class GestureRecognizer;
class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled };

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // touched: the view the finger came down on (the hit-tested view).
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View& touched) {
    (void)touched;
    return true;
  }
};

class GestureRecognizer {
 public:
  // action runs on every recognised step; capture weak_ptrs in it.
  explicit GestureRecognizer(std::function<void(GestureRecognizer&)> action = {});
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  View* view() const { return view_; }
  GestureRecognizerState state() const { return state_; }
  // Where the finger is now, in view's coordinates (nullptr: the window's).
  Point locationInView(const View* view) const;

  // Whether a touch that came down on touched may start this gesture:
  // enabled, attached, and the delegate agrees.
  bool shouldReceiveTouch(View& touched);

  std::function<void(GestureRecognizer&)> action;
  std::weak_ptr<GestureRecognizerDelegate> delegate;
  bool enabled = true;
  bool cancelsTouchesInView = true;

 protected:
  // One step: the finger at windowPoint, the state to report.
  void step(GestureRecognizerState state, Point windowPoint);

 private:
  friend class View;
  View* view_ = nullptr;
  GestureRecognizerState state_ = GestureRecognizerState::Possible;
  Point windowPoint_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // A finger down and up at windowPoint: the action once, state Ended.
  void userTap(Point windowPoint);
  int numberOfTapsRequired = 1;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // The finger comes down at from and moves to to in steps moves: Began at
  // from, Changed at each step, Ended where it lifts.
  void userPan(Point from, Point to, int steps = 4);
  // How far the finger has moved since Began, in view's coordinates.
  Point translationInView(const View* view) const;

 private:
  Point start_;
};

}  // namespace platform
