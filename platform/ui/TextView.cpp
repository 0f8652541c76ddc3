/*
 * Runs a text view's editing session and passes each user edit through its delegate. Becoming
 * first responder opens the session, and userReplaceText refuses edits outside it. Insertion and
 * backward deletion both reduce to that one replacement, so they share its range checks, veto and
 * change notice.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/TextField.h"

namespace platform {

TextView::TextView() { backgroundColor = Color::whiteColor(); }
TextView::TextView(Rect frame) : ScrollView(frame) { backgroundColor = Color::whiteColor(); }

void TextView::setDelegate(const std::shared_ptr<TextViewDelegate>& d) {
  delegate_ = d;
  ScrollView::setDelegate(d);
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!Responder::becomeFirstResponder()) return false;
  // Set before the delegate is told, so an edit it makes from that callback is accepted.
  editing_ = true;
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::canResignFirstResponder() const {
  auto d = delegate_.lock();
  return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didResignFirstResponder() {
  // Unlike shared_from_this, this gives null instead of throwing when no shared_ptr owns the view.
  auto keep = weak_from_this().lock();
  editing_ = false;
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

bool TextView::userReplaceText(TextRange range, const std::string& replacement) {
  // Subtracting avoids the overflow that location + length could have: with 5 bytes of text,
  // location 3 allows a length up to 2.
  if (!editing_ || range.location > text.size() || range.length > text.size() - range.location) return false;
  auto keep = shared_from_this();
  if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, replacement)) return false;
  // Checked again because the delegate may have shortened the text while deciding.
  if (range.location > text.size() || range.length > text.size() - range.location) return false;
  text.replace(range.location, range.length, replacement);
  if (auto d = delegate()) d->textViewDidChange(*this);
  return true;
}

bool TextView::userInsertText(const std::string& s) { return userReplaceText({text.size(), 0}, s); }

bool TextView::userDeleteBackward() {
  std::size_t n = lastCharacterLength(text);
  if (n == 0) return false;
  return userReplaceText({text.size() - n, n}, "");
}

void TextView::layoutSubviews() {
  Rect b = bounds();
  // A width of 100 wraps at 84; text 30 high then gives content 46 high.
  Size s = text.empty() ? Size{} : measureText(text, font, std::max(0.0, b.width() - 16));
  contentSize = {b.width(), s.height + 16};
}

std::string TextView::dumpDetails() const {
  std::string d = ScrollView::dumpDetails();
  auto add = [&d](const char* s) { d += d.empty() ? s : std::string(" ") + s; };
  if (text.empty() && !placeholder.empty()) add("placeholder");
  if (editing_) add("editing");
  if (!editable) add("read-only");
  return d;
}

}  // namespace platform
