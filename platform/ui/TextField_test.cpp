/*
 * Exercises the text controls as a user would: a Driver taps what a visible window shows and types
 * into whatever took the focus, while small delegates veto edits and record calls. The checks then
 * compare the text, the editing state and the order of those calls. Only the tests of programmatic
 * text and of bad ranges reach into the field directly.
 */
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include "platform/ui/Driver.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Digits only, at most four; return ends editing.
struct PinRules : TextFieldDelegate {
  bool allowBegin = true;
  std::vector<std::string> calls;
  bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
  void textFieldDidEndEditing(TextField& f) override { calls.push_back("end " + f.text); }
  // Works out the length the edit would leave: a "5" typed after "1234" gives 4 - 0 + 1 = 5 and is
  // refused. The subtraction can't wrap, since userReplaceText checks the range before asking. An
  // empty replacement is a deletion and passes.
  bool shouldChangeCharactersInRange(TextField& f, TextRange r, const std::string& s) override {
    if (s.empty()) return true;
    if (f.text.size() - r.length + s.size() > 4) return false;
    return s.find_first_not_of("0123456789") == std::string::npos;
  }
  // Resigns by itself and answers false, so userPressReturn stops before sending
  // EditingDidEndOnExit.
  bool textFieldShouldReturn(TextField& f) override {
    f.resignFirstResponder();
    return false;
  }
};

// Owns the rules as well as the field, because the field holds its delegate weakly and would
// otherwise lose it at once. The placeholder is the text the driver taps.
struct PinScreen {
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(20, 100, 280, 31));
  std::shared_ptr<PinRules> rules = std::make_shared<PinRules>();
  PinScreen() {
    field->placeholder = "PIN";
    field->setDelegate(rules);
    window->addSubview(field);
    window->makeKeyAndVisible();
  }
};

}  // namespace

TEST(TextField, DelegateVetoesEachTypedCharacter) {
  PinScreen s;
  int changes = 0;
  s.field->addTarget(ControlEvent::EditingChanged, [&] { ++changes; });
  Driver driver;
  EXPECT_FALSE(driver.type("1"));  // nothing is being edited yet
  ASSERT_TRUE(driver.tap("PIN"));
  EXPECT_TRUE(s.field->isFirstResponder());
  // The "a" is not a digit and the "5" would be a fifth character, so two are refused and four
  // changes are sent; typing still counts as a success.
  auto typed = driver.type("12a345");
  EXPECT_TRUE(typed);
  EXPECT_EQ(typed.message, "2 character(s) refused");
  EXPECT_EQ(s.field->text, "1234");
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(s.field->userDeleteBackward());
  EXPECT_EQ(s.field->text, "123");
  // The newline goes to the delegate's return rule, not into the text, so "end 123" is recorded
  // without it.
  ASSERT_TRUE(driver.type("\n"));
  EXPECT_FALSE(s.field->isEditing());
  EXPECT_EQ(s.rules->calls, (std::vector<std::string>{"begin", "end 123"}));
}

TEST(TextField, ProgrammaticTextSkipsTheVetoAndSecureTextShowsBullets) {
  PinScreen s;
  // Letters, and more than four of them: the delegate would refuse this if it were asked.
  s.field->text = "hello world";
  EXPECT_EQ(s.field->text, "hello world");
  s.field->secureTextEntry = true;
  s.field->text = "pw\u00e9";
  EXPECT_EQ(s.field->visibleText(), "\u2022\u2022\u2022");
  s.field->text.clear();
  EXPECT_EQ(s.field->visibleText(), "PIN");
}

TEST(TextField, RefusedBeginLeavesItUnedited) {
  PinScreen s;
  s.rules->allowBegin = false;
  Driver driver;
  // The tap succeeds though editing doesn't start, because handleTap notes it as answered before
  // the delegate is asked.
  EXPECT_TRUE(driver.tap("PIN"));
  EXPECT_FALSE(s.field->isEditing());
  EXPECT_FALSE(driver.type("1"));
  EXPECT_TRUE(s.rules->calls.empty());
}

TEST(TextField, AnEditOutsideTheTextIsRefused) {
  PinScreen s;
  // Editing has to be on, or the refusals below would come from the editing_ check and not from
  // the range.
  s.field->becomeFirstResponder();
  s.field->text = "12";
  EXPECT_FALSE(s.field->userReplaceText({5, 1}, "3"));
  EXPECT_FALSE(s.field->userReplaceText({1, 5}, ""));
  EXPECT_EQ(s.field->text, "12");
}

TEST(TextView, TypingGoesThroughItsDelegateNewLinesIncluded) {
  struct NoNewLines : TextViewDelegate {
    int changed = 0;
    bool shouldChangeTextInRange(TextView& v, TextRange, const std::string& s) override {
      if (s == "\n") {
        v.resignFirstResponder();
        return false;
      }
      return true;
    }
    void textViewDidChange(TextView&) override { ++changed; }
  };
  auto window = std::make_shared<Window>();
  auto view = std::make_shared<TextView>(Rect(0, 0, 320, 200));
  view->placeholder = "Your comment";
  auto rules = std::make_shared<NoNewLines>();
  view->setDelegate(rules);
  window->addSubview(view);
  window->makeKeyAndVisible();
  Driver driver;
  ASSERT_TRUE(driver.tap("Your comment"));
  // "H" and "i" each report a change; the newline makes the delegate resign, so nothing of "there"
  // arrives and the count stays at two.
  ASSERT_TRUE(driver.type("Hi\nthere"));
  EXPECT_EQ(view->text, "Hi");
  EXPECT_FALSE(view->isEditing());
  EXPECT_EQ(rules->changed, 2);
}

TEST(SearchBar, TellsItsDelegateAboutTypingAndSearch) {
  struct Searcher : SearchBarDelegate {
    std::vector<std::string> calls;
    void textDidChange(SearchBar&, const std::string& t) override { calls.push_back("text " + t); }
    void searchBarSearchButtonClicked(SearchBar& b) override {
      calls.push_back("search " + b.text());
      b.resignFirstResponder();
    }
    void searchBarCancelButtonClicked(SearchBar&) override { calls.push_back("cancel"); }
  };
  auto window = std::make_shared<Window>();
  auto bar = std::make_shared<SearchBar>();
  bar->setPlaceholder("Search");
  bar->showsCancelButton = true;
  auto searcher = std::make_shared<Searcher>();
  bar->setDelegate(searcher);
  window->addSubview(bar);
  window->makeKeyAndVisible();
  Driver driver;
  ASSERT_TRUE(driver.tap("Search"));
  // Each character reports the whole text so far, and the newline acts as the search button. The
  // searcher resigns there, yet Cancel can still be tapped afterwards.
  ASSERT_TRUE(driver.type("ab\n"));
  ASSERT_TRUE(driver.tap("Cancel"));
  EXPECT_EQ(searcher->calls, (std::vector<std::string>{"text a", "text ab", "search ab", "cancel"}));
}
