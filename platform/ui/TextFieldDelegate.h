// Asked before a text field starts or ends editing and before each edit
// (which it may veto), and told after. Every operation is optional.
#pragma once
#include <string>

#include "platform/ui/TextInput.h"

namespace platform {

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // False keeps the text as it is.
  virtual bool shouldChangeCharactersInRange(TextField&, TextRange, const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

}  // namespace platform
