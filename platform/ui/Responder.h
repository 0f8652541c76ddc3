// The base of every view and view controller: the responder chain, the first
// responder, motion events and the class name the driver reports. Objects of
// this family are always made with std::make_shared.
#pragma once
#include <memory>
#include <string>

namespace platform {

enum class MotionEvent { None, Shake };

// Declares className() and isKindOf() for a class derived from Base; every
// view and controller class states its own name this way.
#define ZV_CLASS_NAME(Name, Base)                                  \
  static constexpr const char* kClassName = #Name;                 \
  static constexpr const char* kParentClassName = #Base;           \
  std::string className() const override { return #Name; }         \
  bool isKindOf(const std::string& name) const override {          \
    return name == #Name || Base::isKindOf(name);                  \
  }

class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder();

  // The name screens, views and the driver's dump report; a subclass that
  // wants to be told apart overrides it.
  virtual std::string className() const { return "Responder"; }
  // Is-kind-of by name: this class or one of its bases.
  virtual bool isKindOf(const std::string& name) const { return name == "Responder"; }

  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  // False when this object cannot, or the current first responder refuses to resign.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<Responder> firstResponder();

  // Unhandled motion travels up the responder chain.
  virtual void motionBegan(MotionEvent event);
  virtual void motionEnded(MotionEvent event);

  template <class T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::weak_ptr<T> weakAs() {
    return sharedAs<T>();
  }

 protected:
  virtual bool canResignFirstResponder() const { return true; }
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};

}  // namespace platform
