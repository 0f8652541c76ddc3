/*
 * Carries an editing session from the tap that opens it to the resignation that closes it. A tap
 * leads to becomeFirstResponder, which sets editing_; typing and deleting both end in
 * userReplaceText, which refuses while that flag is false; didResignFirstResponder clears it. The
 * delegate is asked before a change and callbacks run after it, so they see the new state.
 */
#include "platform/ui/TextField.h"

namespace platform {

TextField::TextField() = default;
TextField::TextField(Rect frame) : Control(frame) {}

// Steps back over continuation bytes (10xxxxxx) to the lead byte: "pwé" ends in C3 A9, so n goes
// from 1 to 2. The limit of four, UTF-8's longest character, bounds the walk on broken text.
std::size_t lastCharacterLength(const std::string& text) {
  if (text.empty()) return 0;
  std::size_t n = 1;
  while (n < text.size() && n < 4 && (static_cast<unsigned char>(text[text.size() - n]) & 0xC0) == 0x80) ++n;
  return n;
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // A callback may drop the field's last owner; this keeps it alive until the return. The field
  // must be owned by a shared_ptr, or shared_from_this throws.
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  editing_ = true;
  // Cleared before the delegate hears of the start, so it sees empty text; no EditingChanged is
  // sent for this.
  if (clearsOnBeginEditing) text.clear();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
  return true;
}

bool TextField::canResignFirstResponder() const {
  auto d = delegate_.lock();
  return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didResignFirstResponder() {
  // Unlike shared_from_this, this gives null instead of throwing when no owner is left.
  auto keep = weak_from_this().lock();
  editing_ = false;
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

void TextField::handleTap(Point) {
  if (!enabled) return;
  // Asking the delegate is an answer too: a field may refuse the keyboard
  // to offer a picker or a sheet of its own.
  noteTapAnswered();
  becomeFirstResponder();
}

bool TextField::userReplaceText(TextRange range, const std::string& replacement) {
  // Location is tested first so that the subtraction can't wrap, and nothing is added that could
  // overflow: in "12", {5, 1} fails the first test and {1, 5} the second, as one byte is left.
  if (!editing_ || range.location > text.size() || range.length > text.size() - range.location) return false;
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return false;
  // The delegate may have changed the text itself; the range must still fit.
  if (range.location > text.size() || range.length > text.size() - range.location) return false;
  text.replace(range.location, range.length, replacement);
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  return true;
}

bool TextField::userInsertText(const std::string& s) { return userReplaceText({text.size(), 0}, s); }

bool TextField::userDeleteBackward() {
  std::size_t n = lastCharacterLength(text);
  if (n == 0) return false;
  return userReplaceText({text.size() - n, n}, "");
}

void TextField::userPressReturn() {
  if (!editing_) return;
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
  sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
}

bool TextField::userClear() {
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text.clear();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  return true;
}

std::string TextField::visibleText() const {
  if (text.empty()) return placeholder;
  if (!secureTextEntry) return text;
  std::string bullets;
  // Counts characters by skipping continuation bytes: the four bytes of "pwé" give three bullets.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) bullets += "\u2022";
  return bullets;
}

std::string TextField::dumpDetails() const {
  std::string d;
  if (text.empty() && !placeholder.empty()) d = "placeholder";
  if (editing_) d += d.empty() ? "editing" : " editing";
  if (!enabled) d += d.empty() ? "disabled" : " disabled";
  return d;
}

}  // namespace platform
