// Asked before a text view starts or ends editing and before each edit
// (which it may veto), and told after. Every operation is optional.
#pragma once
#include <string>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TextInput.h"

namespace platform {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  // False keeps the text as it is.
  virtual bool shouldChangeTextInRange(TextView&, TextRange, const std::string& /*replacement*/) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

}  // namespace platform
