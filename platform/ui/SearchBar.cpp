/*
 * Builds a bar around a real text field and a cancel button and passes their events on to the
 * bar's delegate. Editing events reach the adapter as the field's delegate, while text changes and
 * cancel taps come through control targets that look the adapter up weakly. Both routes ask the
 * adapter for the bar's current delegate at the moment of the event, so the delegate can be
 * replaced or expire at any time.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/SystemText.h"

namespace platform {

// Receives the inner field's delegate calls for the search bar. Owned by
// the bar, which clears the back pointer when it goes.
class SearchBar::FieldAdapter : public TextFieldDelegate {
 public:
  explicit FieldAdapter(SearchBar* bar) : bar(bar) {}
  SearchBar* bar;
  // Null both when the bar is gone and when its delegate has expired, so a non-null result also
  // means that bar can be dereferenced.
  std::shared_ptr<SearchBarDelegate> d() const { return bar ? bar->delegate() : nullptr; }

  bool textFieldShouldBeginEditing(TextField&) override {
    auto dg = d();
    // With no delegate the answer is yes, as it is for the other questions the field asks here.
    return !dg || dg->searchBarShouldBeginEditing(*bar);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto dg = d()) dg->searchBarTextDidBeginEditing(*bar);
  }
  bool textFieldShouldEndEditing(TextField&) override {
    auto dg = d();
    return !dg || dg->searchBarShouldEndEditing(*bar);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto dg = d()) dg->searchBarTextDidEndEditing(*bar);
  }
  bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& s) override {
    auto dg = d();
    return !dg || dg->shouldChangeTextInRange(*bar, range, s);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto dg = d()) dg->searchBarSearchButtonClicked(*bar);
    return false;
  }
};

SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, 44)) {}

// The default constructor delegates here, so field_ and cancel_ exist before text() or
// setPlaceholder() dereferences them.
SearchBar::SearchBar(Rect frame) : View(frame) { setUp(); }

SearchBar::~SearchBar() {
  // The adapter is shared and could outlive the bar; with a null bar its d() returns null and its
  // calls do nothing.
  if (adapter_) adapter_->bar = nullptr;
}

void SearchBar::setUp() {
  backgroundColor = Color::rgba(0.69, 0.74, 0.80);
  field_ = std::make_shared<TextField>();
  field_->borderStyle = TextBorderStyle::RoundedRect;
  field_->backgroundColor = Color::whiteColor();
  field_->layer.cornerRadius = 15;
  field_->font = Font::systemFont(14);
  field_->returnKeyType = ReturnKeyType::Search;
  field_->autocapitalizationType = TextAutocapitalizationType::None;
  adapter_ = std::make_shared<FieldAdapter>(this);
  field_->setDelegate(adapter_);
  // The handlers hold the adapter weakly, so they don't keep it alive and they return early once
  // it is gone.
  std::weak_ptr<FieldAdapter> weak = adapter_;
  field_->addTarget(ControlEvent::EditingChanged, [weak] {
    auto adapter = weak.lock();
    if (!adapter) return;
    if (auto d = adapter->d()) d->textDidChange(*adapter->bar, adapter->bar->text());
  });
  cancel_ = Button::withType(ButtonType::Custom);
  cancel_->setTitle(systemText("Cancel"));
  cancel_->titleLabel()->font = Font::boldSystemFont(12);
  cancel_->layer.cornerRadius = 5;
  cancel_->layer.borderWidth = 1;
  cancel_->layer.borderColor = Color::white(0, 0.4);
  cancel_->addTarget(ControlEvent::TouchUpInside, [weak] {
    auto adapter = weak.lock();
    if (!adapter) return;
    if (auto d = adapter->d()) d->searchBarCancelButtonClicked(*adapter->bar);
  });
  addSubview(field_);
  addSubview(cancel_);
}

void SearchBar::layoutSubviews() {
  // A tint overwrites backgroundColor on each layout, so a background set by hand lasts only while
  // there is no tint.
  if (tintColor) backgroundColor = *tintColor;
  Rect b = bounds();
  double top = prompt.empty() ? 0 : 30;
  double h = b.height() - top;
  cancel_->hidden = !showsCancelButton;
  double right = showsCancelButton ? 70 : 0;
  // On a 320 by 44 bar without a prompt the field is 308 wide at y 6.5. With the cancel button it
  // is 238 wide and ends at 244, ten points before the button at 254. A prompt keeps the top 30
  // points free and both are centred in what is left.
  field_->setFrame(Rect(6, top + (h - 31) / 2, b.width() - 12 - right, 31));
  cancel_->setFrame(Rect(b.width() - 66, top + (h - 30) / 2, 60, 30));
}

}  // namespace platform
