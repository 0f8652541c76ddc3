// A scrolling, optionally editable, multi-line text. The user's edits (from
// the driver) pass the delegate's veto first, a new line included; the
// placeholder shows while the text is empty.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextViewDelegate.h"

namespace platform {

class TextView : public ScrollView {
 public:
  ZV_CLASS_NAME(TextView, ScrollView)
  TextView();
  explicit TextView(Rect frame);

  // Also the scroll delegate.
  void setDelegate(const std::shared_ptr<TextViewDelegate>& d);
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_; }

  // --- the user's input. False when refused (not editing, or vetoed).
  bool userReplaceText(TextRange range, const std::string& replacement);
  bool userInsertText(const std::string& text);
  bool userDeleteBackward();

  bool canBecomeFirstResponder() const override { return editable && userInteractionEnabled; }
  bool becomeFirstResponder() override;

  std::string visibleText() const override { return text.empty() ? placeholder : text; }
  std::string dumpDetails() const override;
  void layoutSubviews() override;

  std::string text;
  std::string placeholder;
  Font font = Font::systemFont(12);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Left;
  bool editable = true;
  bool secureTextEntry = false;
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
  bool autocorrection = true;

 protected:
  bool canResignFirstResponder() const override;
  void didResignFirstResponder() override;

 private:
  std::weak_ptr<TextViewDelegate> delegate_;
  bool editing_ = false;
};

}  // namespace platform
