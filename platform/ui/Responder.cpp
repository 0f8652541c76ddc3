/*
 * Hands one process-wide first responder slot between objects, asking the current holder to resign
 * first, and passes motion events up the chain until it ends or an override stops them.
 */
#include "platform/ui/Responder.h"

namespace platform {

namespace {
std::weak_ptr<Responder>& firstResponderSlot() {
  // Weak, so the slot keeps no object alive and a destroyed holder reads as null.
  static std::weak_ptr<Responder> slot;
  return slot;
}
}  // namespace

Responder::~Responder() = default;

std::shared_ptr<Responder> Responder::firstResponder() { return firstResponderSlot().lock(); }

bool Responder::isFirstResponder() const { return firstResponderSlot().lock().get() == this; }

bool Responder::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto current = firstResponder()) {
    if (!current->resignFirstResponder()) return false;
  }
  // Set before the hook runs, so isFirstResponder() is already true inside it.
  firstResponderSlot() = weak_from_this();
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  firstResponderSlot().reset();
  didResignFirstResponder();
  return true;
}

void Responder::motionBegan(MotionEvent event) {
  if (auto next = nextResponder()) next->motionBegan(event);
}

void Responder::motionEnded(MotionEvent event) {
  if (auto next = nextResponder()) next->motionEnded(event);
}

}  // namespace platform
