// A search field on a bar with an optional cancel button. The field is a
// real text field inside, so the driver types into it like any other; the
// search bar turns its events into the search bar delegate's calls.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextField.h"

namespace platform {

class SearchBar : public View {
 public:
  ZV_CLASS_NAME(SearchBar, View)
  SearchBar();
  explicit SearchBar(Rect frame);
  ~SearchBar() override;

  void setDelegate(const std::shared_ptr<SearchBarDelegate>& d) { delegate_ = d; }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  std::string text() const { return field_->text; }
  // Programmatic: no delegate call.
  void setText(const std::string& text) { field_->text = text; }
  std::string placeholder() const { return field_->placeholder; }
  void setPlaceholder(const std::string& p) { field_->placeholder = p; }
  const std::shared_ptr<TextField>& textField() const { return field_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

  bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
  bool resignFirstResponder() override { return field_->resignFirstResponder(); }

  void layoutSubviews() override;

  bool showsCancelButton = false;
  std::string prompt;
  std::optional<Color> tintColor;
  BarStyle barStyle = BarStyle::Default;

 private:
  class FieldAdapter;
  void setUp();
  std::weak_ptr<SearchBarDelegate> delegate_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::shared_ptr<FieldAdapter> adapter_;
};

}  // namespace platform
