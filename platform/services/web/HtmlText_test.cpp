/*
 * Runs a table of small pages through HtmlText::extract and compares title and text exactly, so
 * stray blanks or line breaks at either end fail too. Links are not compared.
 */
#include "platform/services/web/HtmlText.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HtmlText, KeepsTitleAndVisibleTextOnly) {
  struct Case {
    const char* html;
    const char* title;
    const char* text;
  } cases[] = {
      {"<html><head><title> Opening  Hours </title><style>b{color:red}</style>"
       "<script>document.write('x')</script></head>"
       "<body><h2>Taking you to the App Store...</h2><p>Mon &amp; Tue&nbsp;9-5</p></body></html>",
       "Opening Hours", "Taking you to the App Store...\nMon & Tue 9-5"},
      {"<meta name=\"viewport\" content=\"width=device-width\" /><h2>Opening mail...</h2>", "", "Opening mail..."},
      {"<table><tr><td>Mon</td><td>9:00</td></tr><tr><td>Sun</td><td>closed</td></tr></table>", "",
       "Mon 9:00\nSun closed"},
      {"Hi,<br />I've been using   the app<br/><a href=\"http://x\">http://x</a>", "",
       "Hi,\nI've been using the app\nhttp://x"},
      {"<p>unclosed <b>bold <i>and", "", "unclosed bold and"},
      {"", "", ""},
  };
  // The rows cover entities, a no-break space, table cells, line breaks, unclosed tags and empty
  // input.
  for (const auto& c : cases) {
    HtmlText t = HtmlText::extract(c.html);
    // The page's markup is added to the failure message, since all rows share these two checks.
    EXPECT_EQ(t.title, c.title) << c.html;
    EXPECT_EQ(t.text, c.text) << c.html;
  }
}

}  // namespace
}  // namespace platform
