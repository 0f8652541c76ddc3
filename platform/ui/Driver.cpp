/*
 * Operates a user interface from code: finds views by text, tag or class, taps, drags, types and
 * scrolls as a person would, and prints the view tree. The lookups, the taps by view and the dump
 * rest on one fresh walk of the window, which lays it out and lists visible views back to front;
 * searches read that list backwards, so the frontmost match wins. Taps by text, tag or view become
 * a window point, where hit testing picks the view touched and the touch then climbs its
 * superviews until something answers. An action that cannot be done comes back as a failure with
 * its reason.
 */
#include "platform/ui/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/foundation/Strings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

// Text a terminal and grep read as it stands: line breaks, tabs and other
// control characters, and bytes that are no UTF-8, written as escapes.
std::string readableText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // Sequence length read from the lead byte: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte such as 0x80 fits no pattern, gets 0 and ends up escaped.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The whole sequence must fit and be valid. Otherwise one byte is escaped and the scan resumes
    // at the next, so 0xC3 followed by "A" gives \xc3 and then a plain A.
    if (n > 1 && i + n <= text.size() && isUtf8(std::string_view(text).substr(i, n))) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string number(double d) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 12.50 prints as 12.5, 1234567 as
  // 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}

// Code points of UTF-8 text, each as its bytes.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // An unexpected byte counts as a character of its own here. A length of 0 would leave the loop
    // standing still.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text yields just the bytes that are left.
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Line breaks and runs of white space as one space, trimmed.
std::string words(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      // Only remembered here and written before the next visible character, so trailing space
      // never reaches the output; the empty check drops leading space. "  a \n b " becomes "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The whole text, or for a label one of its lines: a message row shows its
// error above "Tap here to retry" in one label, and either is tapped by its
// own words. (A page's lines are its links' business: they are hit-tested.)
bool showsText(const View& view, const std::string& shown, const std::string& text) {
  // A view that shows nothing does not match, not even when the text asked for is empty.
  if (shown.empty()) return false;
  const std::string wanted = words(text);
  if (shown == text || words(shown) == wanted) return true;
  // Other kinds of view match by their whole text only.
  if (!dynamic_cast<const Label*>(&view)) return false;
  std::size_t start = 0;
  while (true) {
    auto end = shown.find('\n', start);
    // The last line has no break after it. A start of 0 means there was no break at all, and the
    // whole text has already been compared. With "Failed\nTap here to retry", the second line is
    // reached with start at 7 and compared here.
    if (end == std::string::npos) return start > 0 && words(shown.substr(start)) == wanted;
    if (words(shown.substr(start, end - start)) == wanted && !wanted.empty()) return true;
    start = end + 1;
  }
}

bool isOpaque(const View& v) {
  // A rotated or scaled view may not fill its bounding rectangle, so any transform counts as not
  // opaque.
  return v.alpha >= 1 && v.backgroundColor.a >= 1 && v.transform.isIdentity();
}

// Shared edges are allowed: a rectangle encloses one equal to itself.
bool encloses(const Rect& outer, const Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

}  // namespace

namespace {
// The list is built on first use, so a locator can be registered during static initialisation of
// another source file, whatever the order. All drivers share it.
std::vector<Driver::TextLocator>& textLocators() {
  static std::vector<Driver::TextLocator> locators;
  return locators;
}
}  // namespace

// Locators are asked in the order they were added, and the first to return a rectangle for a view
// settles it.
void Driver::addTextLocator(TextLocator locator) { textLocators().push_back(std::move(locator)); }

// A window set on the driver wins. Without one the key window is looked up on each call, so the
// driver follows it when it changes.
std::shared_ptr<Window> Driver::window() const { return window_ ? window_ : Window::keyWindow(); }

// A view is listed before its subviews, and siblings in subview order, so a later entry is drawn
// over an earlier one. visibleViews, coveringView and tree depend on this order.
std::vector<Driver::Visible> Driver::collect() const {
  std::vector<Visible> out;
  auto w = window();
  if (!w || w->hidden) return out;
  // Pending layout has to be done first, or the rectangles below would be those of the old frames.
  w->layoutIfNeeded();
  std::function<void(const std::shared_ptr<View>&, Rect, int)> walk = [&](const std::shared_ptr<View>& v, Rect clip,
                                                                           int depth) {
    // Leaving here drops the whole subtree, since subviews of a hidden view do not show either.
    if (v->hidden || v->alpha < 0.01) return;
    // The clip is kept in window coordinates, so each view's bounds are converted; the window's
    // own already are.
    Rect r = v.get() == w.get() ? v->bounds() : v->convertRect(v->bounds(), w.get());
    Rect seen = r.intersection(clip);
    bool empty = r.width() <= 0 || r.height() <= 0;
    // Zero-sized views that do not clip may still hold visible subviews.
    if (seen.isEmpty() && !(empty && !v->clipsToBounds && clip.contains(r.origin))) return;
    // Both the visible part and the full rectangle are kept. A view without visible area gets an
    // empty rectangle at its origin, which is why callers test for emptiness before using its
    // middle.
    out.push_back({v, seen.isEmpty() ? Rect(r.x(), r.y(), 0, 0) : seen, depth, r});
    // Only a clipping view narrows the area for its subviews; others may have subviews that stick
    // out and still show.
    Rect inner = v->clipsToBounds ? seen : clip;
    for (auto& s : v->subviews()) walk(s, inner, depth + 1);
  };
  walk(w, w->bounds(), 0);
  return out;
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const {
  auto all = collect();
  std::vector<std::shared_ptr<View>> out;
  // Reversed, so that the frontmost view comes first and callers can take the first match.
  for (auto it = all.rbegin(); it != all.rend(); ++it) out.push_back(it->view);
  return out;
}

bool Driver::isVisible(const View& view) const {
  // Visible means inside the clip and not hidden. A view wholly covered by another still counts;
  // coveringView tells the two apart.
  for (auto& v : collect())
    if (v.view.get() == &view) return true;
  return false;
}

std::vector<std::shared_ptr<View>> Driver::findAllText(const std::string& text) const {
  std::vector<std::shared_ptr<View>> out;
  for (auto& v : visibleViews()) {
    std::string shown = v->visibleText();
    // White space is evened out for shown text, while the accessibility label has to match
    // exactly.
    if (showsText(*v, shown, text) ||
        (!v->accessibilityLabel.empty() && v->accessibilityLabel == text))
      out.push_back(v);
  }
  return out;
}

std::vector<std::shared_ptr<View>> Driver::findAllTextStarting(const std::string& text) const {
  std::vector<std::shared_ptr<View>> out;
  const std::string wanted = words(text);
  // An empty start would match every view.
  if (wanted.empty()) return out;
  for (auto& v : visibleViews()) {
    const std::string shown = words(v->visibleText());
    // The match must end at a word's end: "Mail" finds "Mail 3", where a space follows the fourth
    // character, but not "Mailbox".
    if (shown.size() >= wanted.size() && shown.compare(0, wanted.size(), wanted) == 0 &&
        (shown.size() == wanted.size() || shown[wanted.size()] == ' '))
      out.push_back(v);
  }
  return out;
}

std::shared_ptr<View> Driver::findText(const std::string& text) const {
  auto all = findAllText(text);
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> Driver::findTag(int tag) const {
  // Tags need not be unique; the frontmost view with the tag is returned.
  for (auto& v : visibleViews())
    if (v->tag == tag) return v;
  return nullptr;
}

std::vector<std::shared_ptr<View>> Driver::findAllOfClass(const std::string& className) const {
  std::vector<std::shared_ptr<View>> out;
  // A view also matches through the class of the controller that owns it, so a screen can be found
  // by its controller's name.
  for (auto& v : visibleViews())
    if (v->isKindOf(className) || (v->owningController() && v->owningController()->isKindOf(className)))
      out.push_back(v);
  return out;
}

std::shared_ptr<View> Driver::findClass(const std::string& className) const {
  auto all = findAllOfClass(className);
  return all.empty() ? nullptr : all.front();
}

// --- acting

DriverResult Driver::tap(const std::string& text) {
  // Locators are asked only when no view matches by its own text or label.
  if (auto v = findText(text)) return tapView(v);
  // Text inside a view's own drawing, such as a link on a page: tapped
  // where it shows, so the tap goes through hit testing like a finger's.
  auto w = window();
  auto all = collect();
  bool outOfView = false;
  // Front to back, as in visibleViews, but the entries are needed here for their visible
  // rectangles.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    std::optional<Rect> rect;
    for (const auto& locate : textLocators())
      if ((rect = locate(*it->view, text))) break;
    if (!rect) continue;
    // The rectangle is cut to the visible part before its middle is taken. A link from y 100 to
    // 140 in a view that ends at 120 is tapped at 110, not on the edge at 120.
    Rect inWindow = it->view->convertRect(*rect, w.get()).intersection(it->windowRect);
    if (inWindow.isEmpty()) {
      // Another view further back may still show the same text, so the search goes on and this
      // only decides which failure is reported.
      outOfView = true;
      continue;
    }
    return tapAt({inWindow.midX(), inWindow.midY()});
  }
  if (outOfView) return DriverResult::failure("\"" + text + "\" is not in view; scroll to it first");
  return DriverResult::failure("no visible view shows \"" + text + "\"");
}

DriverResult Driver::deleteRow(const std::string& text) {
  auto v = findText(text);
  if (!v) return DriverResult::failure("no visible view shows \"" + text + "\"");
  TableViewCell* cell = nullptr;
  // The climb starts at the found view itself, which may already be the cell, and the loop ends
  // once the cast succeeds.
  for (View* up = v.get(); up && !cell; up = up->superviewPointer()) cell = dynamic_cast<TableViewCell*>(up);
  TableView* table = nullptr;
  for (View* up = cell ? cell->superviewPointer() : nullptr; up && !table; up = up->superviewPointer())
    table = dynamic_cast<TableView*>(up);
  if (!cell || !table) return DriverResult::failure("\"" + text + "\" is not in a table row");
  auto path = table->indexPathForCell(*cell);
  // The table has the last word: it can refuse the deletion even for a valid row.
  if (!path || !table->userDeleteRow(*path)) return DriverResult::failure("the row of \"" + text + "\" cannot be deleted");
  return {};
}

std::string Driver::describe(const View& v) {
  std::string s = v.className();
  if (auto c = v.owningController()) s += " <" + c->className() + ">";
  return s;
}

std::shared_ptr<View> Driver::coveringView(const std::shared_ptr<View>& view) const {
  auto w = window();
  if (!view || !w) return nullptr;
  auto all = collect();
  auto at = std::find_if(all.begin(), all.end(), [&](const Visible& v) { return v.view == view; });
  // Null also comes back for a view that is not visible or has no area, so it does not prove that
  // the view can be tapped.
  if (at == all.end() || at->windowRect.isEmpty()) return nullptr;
  // The middle of the visible part is the point tapView would touch; a view that covers only other
  // parts is not noticed.
  auto hit = w->hitTest({at->windowRect.midX(), at->windowRect.midY()});
  // A hit on the view's own subview or on one of its ancestors is part of the same branch, not a
  // cover.
  if (!hit || hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get())) return nullptr;
  // Only a view drawn in front covers; one behind that takes the touch (a
  // button under its caption) is what the tap means. A control in front (a
  // field over its caption, a popover's outside) answers the tap itself,
  // as a person's finger would make it.
  if (std::dynamic_pointer_cast<Control>(hit)) return nullptr;
  // Later in the list means drawn in front, so the search starts just after the view itself.
  auto front = std::find_if(at + 1, all.end(), [&](const Visible& v) { return v.view == hit; });
  return front == all.end() ? nullptr : hit;
}

DriverResult Driver::tapTag(int tag) {
  auto v = findTag(tag);
  if (!v) return DriverResult::failure("no visible view has tag " + std::to_string(tag));
  return tapView(v);
}

DriverResult Driver::tapView(const std::shared_ptr<View>& view) {
  if (!view) return DriverResult::failure("nothing to tap");
  for (auto& v : collect()) {
    if (v.view != view) continue;
    if (v.windowRect.isEmpty()) return DriverResult::failure(describe(*view) + " has no area to tap");
    // The middle of the visible part, not of the whole frame: a row from y 440 to 484 clipped at
    // 460 is tapped at 450. Hit testing there may still give the touch to another view.
    return tapAt({v.windowRect.midX(), v.windowRect.midY()});
  }
  return DriverResult::failure(describe(*view) + " is not visible");
}

DriverResult Driver::tapAt(Point p) {
  auto w = window();
  if (!w || w->hidden) return DriverResult::failure("no key window");
  w->layoutIfNeeded();
  auto hit = w->hitTest(p);
  if (!hit) return DriverResult::failure("the tap at " + number(p.x) + "," + number(p.y) + " hit nothing");
  const auto nothing = [&] {
    return DriverResult::failure("nothing responds to a tap at " + number(p.x) + "," + number(p.y) + " (hit " +
                                 describe(*hit) + ")");
  };
  // Up from the touched view, as the platform delivers a touch: a tap
  // recogniser on a view takes it before the view itself (a control
  // included); a control takes it before the recognisers of the views
  // around it; a row selects unless its table refuses, and then the views
  // around it may still answer.
  for (auto v = hit; v; v = v->superview()) {
    auto recognizers = v->gestureRecognizers();
    for (auto& g : recognizers) {
      auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(g);
      // The recogniser is asked about the view first touched, not the one it sits on, so it can
      // turn down touches on particular subviews.
      if (!tap || !tap->shouldReceiveTouch(*hit)) continue;
      tap->userTap(p);
      return {};
    }
    if (auto control = std::dynamic_pointer_cast<Control>(v)) {
      // A disabled control ends the climb: the views around it do not get the tap instead.
      if (!control->enabled) return DriverResult::failure(describe(*control) + " is disabled");
      if (!control->userTap(control->convertPointFrom(p, nullptr))) return nothing();
      return {};
    }
    // A text view that cannot be edited is passed over, and the views around it may take the tap.
    if (auto text = std::dynamic_pointer_cast<TextView>(v); text && text->editable) {
      text->becomeFirstResponder();
      return {};
    }
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(v)) {
      auto table = std::dynamic_pointer_cast<TableView>(cell->superview());
      auto path = table ? table->indexPathForCell(*cell) : std::nullopt;
      if (!path) return DriverResult::failure("the tapped cell belongs to no table");
      // When the table refuses, the climb continues with the cell's superview.
      if (table->userSelectRow(*path)) return {};
    }
  }
  return nothing();
}

DriverResult Driver::drag(Point from, double dx, double dy) {
  auto w = window();
  if (!w || w->hidden) return DriverResult::failure("no key window");
  w->layoutIfNeeded();
  auto hit = w->hitTest(from);
  if (!hit) return DriverResult::failure("the drag at " + number(from.x) + "," + number(from.y) + " hit nothing");
  for (auto v = hit; v; v = v->superview()) {
    if (auto slider = std::dynamic_pointer_cast<Slider>(v)) {
      if (!slider->enabled) return DriverResult::failure(describe(*slider) + " is disabled");
      // The thumb goes along with the finger, across the track's width.
      double track = slider->bounds().width();
      if (track <= 0) return DriverResult::failure(describe(*slider) + " has no track to drag along");
      // Movement is scaled to the slider's range: 50 points along a 200 point track with a range
      // of 0 to 1 adds 0.25. Only dx counts.
      slider->userSetValue(slider->value() + dx / track * (slider->maximumValue - slider->minimumValue));
      return {};
    }
    auto recognizers = v->gestureRecognizers();
    for (auto& g : recognizers) {
      auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
      if (!pan || !pan->shouldReceiveTouch(*hit)) continue;
      // The whole movement is handed over in one call, as start and end points in the window.
      pan->userPan(from, {from.x + dx, from.y + dy});
      return {};
    }
  }
  return DriverResult::failure("nothing drags at " + number(from.x) + "," + number(from.y) + " (hit " +
                               describe(*hit) + ")");
}

DriverResult Driver::type(const std::string& text) {
  auto responder = Responder::firstResponder();
  auto field = std::dynamic_pointer_cast<TextField>(responder);
  auto view = std::dynamic_pointer_cast<TextView>(responder);
  if (!field && !view) return DriverResult::failure("nothing is being edited");
  int refused = 0;
  // Entered one character at a time, as keys would be, so a refusal costs that character and not
  // the rest.
  for (auto& ch : characters(text)) {
    if (field) {
      // In a field a line break is the Return key; a text view receives it as an ordinary
      // character.
      if (ch == "\n") {
        field->userPressReturn();
        // Return may end editing; the rest has nowhere to go.
        if (!field->isEditing()) break;
        continue;
      }
      if (!field->userInsertText(ch)) ++refused;
    } else if (!view->userInsertText(ch)) {
      ++refused;
    }
  }
  DriverResult r;
  // Refused characters do not make this a failure; the count only goes into the message of an
  // otherwise successful result.
  if (refused) r.message = std::to_string(refused) + " character(s) refused";
  return r;
}

DriverResult Driver::clearText() {
  auto responder = Responder::firstResponder();
  auto field = std::dynamic_pointer_cast<TextField>(responder);
  auto view = std::dynamic_pointer_cast<TextView>(responder);
  if (!field && !view) return DriverResult::failure("nothing is being edited");
  // A reference, not a copy: the loop has to see the text shrink as characters are deleted.
  const std::string& text = field ? field->text : view->text;
  while (!text.empty()) {
    std::size_t before = text.size();
    bool deleted = field ? field->userDeleteBackward() : view->userDeleteBackward();
    // The length is checked as well as the answer, because a deletion that is reported but leaves
    // the text as long as before would keep the loop running for ever.
    if (!deleted || text.size() >= before)
      return DriverResult::failure("the text refuses to be deleted (\"" + text + "\" is left)");
  }
  return {};
}

DriverResult Driver::pressAlertButton(const std::string& title) {
  auto alerts = AlertView::visibleAlerts();
  if (!alerts.empty()) {
    // Alerts come before action sheets, and the last one listed is used. If it lacks the button
    // the call fails, without trying other alerts or the sheets.
    auto alert = alerts.back();
    int index = alert->buttonIndexForTitle(title);
    if (index < 0) return DriverResult::failure("the alert \"" + alert->title + "\" has no button \"" + title + "\"");
    alert->userPressButton(index);
    return {};
  }
  auto sheets = ActionSheet::visibleSheets();
  if (!sheets.empty()) {
    auto sheet = sheets.back();
    int index = sheet->buttonIndexForTitle(title);
    if (index < 0) return DriverResult::failure("the action sheet has no button \"" + title + "\"");
    sheet->userPressButton(index);
    return {};
  }
  return DriverResult::failure("no alert or action sheet is showing");
}

DriverResult Driver::goBack() {
  auto w = window();
  auto root = w ? w->rootViewController() : nullptr;
  if (!root) return DriverResult::failure("no root view controller");
  std::shared_ptr<NavigationController> deepest;
  for (auto c = root; c;) {
    // Overwritten at each navigation controller met on the way down, so the innermost one remains.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) deepest = nav;
    // A modal controller is followed in preference to the children, since it is presented over
    // them. If it holds a navigation controller with a single page, the call fails rather than
    // popping the one beneath.
    if (auto m = c->modalViewController()) {
      c = m;
      continue;
    }
    auto children = c->visibleChildren();
    c = children.empty() ? nullptr : children.back();
  }
  // The bottom controller of a stack is not popped, so at least two are needed.
  if (!deepest || deepest->viewControllers().size() < 2) return DriverResult::failure("nothing to go back to");
  deepest->popViewController(true);
  return {};
}

DriverResult Driver::shake() {
  std::shared_ptr<Responder> target = Responder::firstResponder();
  // With nothing focused, the window receives the shake.
  if (!target) target = window();
  if (!target) return DriverResult::failure("no key window");
  target->motionBegan(MotionEvent::Shake);
  target->motionEnded(MotionEvent::Shake);
  return {};
}

DriverResult Driver::scroll(const std::shared_ptr<ScrollView>& view, double dx, double dy) {
  if (!view || !isVisible(*view)) return DriverResult::failure("the scroll view is not visible");
  if (!view->scrollEnabled) return DriverResult::failure("scrolling is off");
  // The movement is passed on unchanged, as a change of the content's position. scrollAt takes the
  // finger's movement instead and flips the sign, so scroll by 0,100 matches a finger moving by
  // 0,-100 there.
  view->userDrag(dx, dy);
  return {};
}

DriverResult Driver::scroll(double dx, double dy) {
  auto v = std::dynamic_pointer_cast<ScrollView>(findClass("ScrollView"));
  if (!v) return DriverResult::failure("no scroll view is visible");
  return scroll(v, dx, dy);
}

DriverResult Driver::scrollAt(Point from, double dx, double dy) {
  auto w = window();
  if (!w || w->hidden) return DriverResult::failure("no key window");
  w->layoutIfNeeded();
  auto hit = w->hitTest(from);
  if (!hit) return DriverResult::failure("the scroll at " + number(from.x) + "," + number(from.y) + " hit nothing");
  // A wheel turns a row for each row's height the finger moves.
  constexpr double kWheelRowHeight = 44;
  // A finger moving up turns the wheel to later rows: dy of -100 gives 2.27, rounded to 2 rows.
  // Less than 22 points either way rounds to 0.
  const int rows = static_cast<int>(std::lround(-dy / kWheelRowHeight));
  std::vector<std::shared_ptr<ScrollView>> under;
  // Scroll views are gathered innermost first. Meeting a picker ends the climb at once, and any
  // scroll view already found inside it is ignored.
  for (auto v = hit; v; v = v->superview()) {
    auto datePicker = std::dynamic_pointer_cast<DatePicker>(v);
    auto picker = std::dynamic_pointer_cast<PickerView>(v);
    if (datePicker || picker) {
      if (rows == 0) return DriverResult::failure("the wheel turns a row per 44 points moved up or down");
      Point at = v->convertPointFrom(from, nullptr);
      if (datePicker) {
        if (!datePicker->enabled) return DriverResult::failure(describe(*datePicker) + " is disabled");
        datePicker->userSpin(at.x, rows);
        return {};
      }
      int components = picker->numberOfComponents();
      double width = picker->bounds().width();
      if (components <= 0 || width <= 0) return DriverResult::failure(describe(*picker) + " has no wheel");
      // Wheels are taken as equally wide: with 3 in 300 points, x 250 falls in wheel 2. The clamp
      // keeps x 300, which would give 3, on the last wheel.
      int component = std::clamp(static_cast<int>(at.x / (width / components)), 0, components - 1);
      int count = picker->numberOfRowsInComponent(component);
      if (count <= 0) return DriverResult::failure(describe(*picker) + "'s wheel has no rows");
      // A negative selected row counts as row 0. Turning too far stops at the end: row 8 of 10
      // turned by 5 gives row 9.
      int row = std::clamp(std::max(0, picker->selectedRowInComponent(component)) + rows, 0, count - 1);
      picker->userSelectRow(row, component);
      return {};
    }
    auto scrollView = std::dynamic_pointer_cast<ScrollView>(v);
    if (scrollView && scrollView->scrollEnabled) under.push_back(scrollView);
  }
  for (std::size_t i = 0; i < under.size(); ++i) {
    const auto& scrollView = under[i];
    // A scroll view inside another that has nowhere to go along the drag
    // (a photo page at its fitted size) leaves the drag to the outer one.
    Point room = scrollView->maxContentOffset();
    // There is no room when the largest offset does not exceed the smallest, which is minus the
    // inset. Only a drag straight along one axis can count as stuck; a diagonal one goes to the
    // innermost scroll view.
    bool stuckX = dx != 0 && dy == 0 && room.x <= -scrollView->contentInset.left && !scrollView->alwaysBounceHorizontal;
    bool stuckY = dy != 0 && dx == 0 && room.y <= -scrollView->contentInset.top && !scrollView->alwaysBounceVertical;
    // The outermost scroll view takes the drag even when stuck, as there is none left to pass it
    // to.
    if (i + 1 < under.size() && (stuckX || stuckY)) continue;
    // The content follows the finger: a finger moving up moves it up.
    scrollView->userDrag(-dx, -dy);
    return {};
  }
  // No scroll view, but a view that follows a finger's pan (a carousel):
  // a scroll there is the same finger.
  for (auto v = hit; v; v = v->superview()) {
    for (auto& g : v->gestureRecognizers()) {
      auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
      if (!pan || !pan->shouldReceiveTouch(*hit)) continue;
      // Unlike userDrag above, the pan gets the finger's own movement, so the sign is not flipped.
      pan->userPan(from, {from.x + dx, from.y + dy});
      return {};
    }
  }
  return DriverResult::failure("nothing scrolls at " + number(from.x) + "," + number(from.y) + " (hit " +
                               describe(*hit) + ")");
}

// --- reading

std::string Driver::tree(bool covered) const {
  std::string out;
  auto all = collect();
  // Left out: views whose visible part an opaque view drawn later, and not
  // inside them, wholly covers.
  std::vector<bool> hidden(all.size(), false);
  if (!covered) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Rect& seen = all[i].windowRect;
      // An empty rectangle would count as enclosed wherever it lies within another, so views
      // without area are left in the dump.
      if (seen.isEmpty()) continue;
      // One view has to do the covering alone; two that only cover it together do not hide it.
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const View& front = *all[j].view;
        if (!isOpaque(front) || front.isDescendantOfView(all[i].view.get())) continue;
        if (encloses(all[j].windowRect, seen)) {
          hidden[i] = true;
          break;
        }
      }
    }
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Each view is judged by itself, so a subview may be printed, at its usual indent, although
    // its parent is left out.
    if (hidden[i]) continue;
    const auto& v = all[i];
    const View& view = *v.view;
    // The full rectangle in window coordinates is printed, not the visible part, so the numbers
    // can reach beyond the window.
    Rect f = v.fullRect;
    out.append(static_cast<std::size_t>(v.depth) * 2, ' ');
    out += describe(view) + " (" + number(f.x()) + "," + number(f.y()) + "," + number(f.width()) + "," +
           number(f.height()) + ")";
    if (view.tag != 0) out += " #" + std::to_string(view.tag);
    std::string text = view.visibleText();
    // The accessibility label is shown only where the view has no text of its own.
    if (text.empty()) text = view.accessibilityLabel;
    if (!text.empty()) out += " \"" + readableText(text) + "\"";
    std::string details = view.dumpDetails();
    // Escaping line breaks keeps the dump at one line for each view.
    if (!details.empty()) out += " [" + readableText(details) + "]";
    out += "\n";
  }
  return out;
}

}  // namespace platform
