// Drives the visible interface as a person would: finds views by the text
// they show, their tag or their class among what is visible in the key
// window (frontmost first, so alerts and modal screens come before what
// they cover), taps, drags, types, answers alerts, goes back, shakes,
// scrolls, and prints the visible tree as indented text. Used by tests and
// the runner.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace platform {

struct DriverResult {
  bool ok = true;
  std::string message;  // why it failed, or what happened worth saying
  explicit operator bool() const { return ok; }
  static DriverResult failure(std::string why) { return {false, std::move(why)}; }
};

class Driver {
 public:
  // Acts on whatever window is key at the time of each call.
  Driver() = default;
  explicit Driver(std::shared_ptr<Window> window) : window_(std::move(window)) {}
  std::shared_ptr<Window> window() const;

  // Finds text inside a view's own drawing that acts on a tap (a link on a
  // page), in the view's coordinates. tap(TEXT) asks the locators when no
  // view shows the text whole, and taps where it shows.
  using TextLocator = std::function<std::optional<Rect>(const View&, const std::string&)>;
  static void addTextLocator(TextLocator locator);

  // --- finding (each lays the window out first)
  // Views whose own text (or accessibility label) is text, frontmost first.
  // Line breaks and runs of spaces count as one space, so a label wrapped
  // over several lines is found by its words.
  std::vector<std::shared_ptr<View>> findAllText(const std::string& text) const;
  std::shared_ptr<View> findText(const std::string& text) const;
  // Views whose text begins with text's words (whole words), frontmost
  // first: for a person who names a long text by its start.
  std::vector<std::shared_ptr<View>> findAllTextStarting(const std::string& text) const;
  std::shared_ptr<View> findTag(int tag) const;
  // Views of this class or a subclass, frontmost first.
  std::vector<std::shared_ptr<View>> findAllOfClass(const std::string& className) const;
  std::shared_ptr<View> findClass(const std::string& className) const;
  // Every visible view, frontmost first.
  std::vector<std::shared_ptr<View>> visibleViews() const;
  bool isVisible(const View& view) const;
  // The view a finger aimed at the middle of view's visible part would
  // touch instead, drawn in front of it (a notice, a panel, an alert); none
  // when the touch reaches view, a view inside it or one it lies in, or a
  // control, which answers the tap itself.
  std::shared_ptr<View> coveringView(const std::shared_ptr<View>& view) const;
  // "Class <ControllerClass>", as the tree names a view.
  static std::string describe(const View& view);

  // --- acting
  // A finger at the middle of the view showing text: whatever is hit there
  // gets the touch (a control, a table row, a text field to edit).
  DriverResult tap(const std::string& text);
  DriverResult tapTag(int tag);
  DriverResult tapView(const std::shared_ptr<View>& view);
  DriverResult tapAt(Point windowPoint);
  // Swipes the table row showing text and presses its Delete button.
  DriverResult deleteRow(const std::string& text);
  // A finger down at from (window coordinates), moved by dx, dy and lifted:
  // a slider's thumb follows it sideways, else the first pan recognizer
  // above the touched view that takes the touch. Scroll views have scroll()
  // instead.
  DriverResult drag(Point from, double dx, double dy);
  // Into the first responder, character by character through the delegate's
  // veto; "\n" is the return key in a text field.
  DriverResult type(const std::string& text);
  // Empties the text being edited as the delete key held down would, each
  // character through the delegate's veto.
  DriverResult clearText();
  // The frontmost alert's button, else the frontmost action sheet's.
  DriverResult pressAlertButton(const std::string& title);
  // Pops the frontmost navigation controller.
  DriverResult goBack();
  DriverResult shake();
  DriverResult scroll(const std::shared_ptr<ScrollView>& view, double dx, double dy);
  // The frontmost visible scroll view.
  DriverResult scroll(double dx, double dy);
  // A finger put on a list or page at from (window coordinates) and moved by
  // dx, dy: the innermost scroll view under it follows (moving the finger up
  // reveals content further down), unless it has no room along a straight
  // drag and another scroll view holds it, which then follows. On a picker's
  // wheel it spins the wheel under the finger a row per 44 points (up: later rows).
  DriverResult scrollAt(Point from, double dx, double dy);

  // --- reading
  // One line per visible view, indented two spaces per level:
  //   Class <ControllerClass> (x,y,w,h) #tag "text" [details]
  // (x,y,w,h) is the view's rectangle in window points, as tapAt and drag
  // take them. Views wholly covered by an opaque view in front of them
  // (a screen under a full-window panel) are left out unless covered is true.
  // Texts are written on their line: control characters and bytes that are
  // no UTF-8 as escapes (\n, \t, \r, \xNN).
  std::string tree(bool covered = false) const;

 private:
  struct Visible {
    std::shared_ptr<View> view;
    Rect windowRect;  // the part of the view a person can see
    int depth;
    Rect fullRect;  // the whole view in window points
  };
  // Drawing order (back to front).
  std::vector<Visible> collect() const;

  std::shared_ptr<Window> window_;
};

}  // namespace platform
