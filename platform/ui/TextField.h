// A one-line editable text. Programmatic changes to `text` go straight in;
// the user's edits (from the driver) pass the delegate's veto first and then
// send EditingChanged. Editing starts when it becomes first responder.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInput.h"

namespace platform {

class Image;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
 public:
  ZV_CLASS_NAME(TextField, Control)
  TextField();
  explicit TextField(Rect frame);

  void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate_ = d; }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_; }

  // --- the user's input. False when refused (not editing, or vetoed).
  bool userReplaceText(TextRange range, const std::string& replacement);
  // At the end of the text.
  bool userInsertText(const std::string& text);
  bool userDeleteBackward();
  // The return key: asks textFieldShouldReturn; when it agrees, sends EditingDidEndOnExit.
  void userPressReturn();
  // The clear button.
  bool userClear();

  bool canBecomeFirstResponder() const override { return enabled && userInteractionEnabled; }
  bool becomeFirstResponder() override;
  // A tap starts editing.
  void handleTap(Point point) override;

  // The text as shown: bullets when secure, the placeholder while empty.
  std::string visibleText() const override;
  std::string dumpDetails() const override;

  std::string text;
  std::string placeholder;
  Font font = Font::systemFont(17);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Left;
  TextBorderStyle borderStyle = TextBorderStyle::None;
  TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
  bool clearsOnBeginEditing = false;
  bool secureTextEntry = false;
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
  bool autocorrection = true;
  bool adjustsFontSizeToFitWidth = false;
  double minimumFontSize = 0;
  std::shared_ptr<Image> background;
  std::shared_ptr<View> leftView, rightView;
  TextFieldViewMode leftViewMode = TextFieldViewMode::Never;
  TextFieldViewMode rightViewMode = TextFieldViewMode::Never;

 protected:
  bool canResignFirstResponder() const override;
  void didResignFirstResponder() override;

 private:
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
};

// Number of bytes of the last UTF-8 character of text (0 when empty).
std::size_t lastCharacterLength(const std::string& text);

}  // namespace platform
