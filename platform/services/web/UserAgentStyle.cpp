/*
 * Holds the default style sheet as text and cuts it to the rules that a page with given element
 * names could match. On first use the text is parsed into rules, each a list of selectors with the
 * names they need and its declaration block as written. Both public functions read that one
 * constant result and can be called in either order: one gives the names that sheet and page
 * share, the other writes the surviving rules as css. Names are compared byte for byte, so the
 * caller's set has to use lower case as the sheet does.
 */
#include "platform/services/web/UserAgentStyle.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

// The engine tests every element against every selector here and re-reads
// a matching rule's text each time it matches, so a rule that only restates
// an initial value (display: inline for span, a, b, ...) is left out.
const char* const kUserAgentStyleSheet = R"css(
html { display: block; background-color: transparent; }
head, script, style, title, meta, link, base, noscript, template, datalist, param, area, map { display: none; }
body { display: block; margin: 8px; font-family: "Times New Roman", serif; font-size: 16px; line-height: normal;
       color: black; }
address, article, aside, blockquote, center, dd, details, dir, div, dl, dt, fieldset, figcaption, figure,
footer, form, frame, frameset, h1, h2, h3, h4, h5, h6, header, hgroup, hr, main, menu, nav, noframes, ol, p,
pre, section, summary, ul, legend { display: block; }
li { display: list-item; }
br { display: block; }

h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { font-size: 1em; margin: 1.33em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: .67em; margin: 2.33em 0; font-weight: bold; }
p, dl, blockquote, figure, fieldset, form, ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; }
form { margin-top: 0; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul, ul menu, ol menu { list-style-type: circle; }
ul ul ul, ol ol ul, ol ul ul, ul ol ul { list-style-type: square; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
center { text-align: center; }
hr { border: 1px inset #a0a0a0; margin: .5em auto; height: 0; }
pre, code, kbd, samp, tt, xmp, plaintext, listing { font-family: "DejaVu Sans Mono", monospace; }
pre, xmp, plaintext, listing { white-space: pre; margin: 1em 0; font-size: 13px; }
b, strong, th { font-weight: bold; }
i, cite, em, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
nobr { white-space: nowrap; }
mark { background-color: yellow; color: black; }

a:link { color: #0000ee; text-decoration: underline; cursor: pointer; }
a:visited { color: #551a8b; }

img { display: inline-block; }
img[align=left] { float: left; }
img[align=right] { float: right; }

table { display: table; border-collapse: separate; border-spacing: 2px; border-color: gray; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
table[border] td, table[border] th { border: 1px inset gray; }
table[border] { border: 1px outset gray; }

input, select, textarea, button { display: inline-block; font-family: "DejaVu Sans", sans-serif; font-size: 13px;
       color: black; vertical-align: baseline; }
input { width: 150px; height: 1.3em; border: 1px solid #a0a0a0; border-radius: 3px; padding: 2px 3px;
        background-color: white; }
input[type=hidden] { display: none; }
input[type=checkbox], input[type=radio] { width: 11px; height: 11px; padding: 0; margin: 3px; }
input[type=radio] { border-radius: 6px; }
input[type=submit], input[type=button], input[type=reset], button { width: auto; min-width: 60px;
        border: 1px solid #8a8a8a; border-radius: 6px; padding: 3px 8px; background-color: #e8e8e8; }
select { width: 150px; height: 1.3em; border: 1px solid #a0a0a0; border-radius: 4px; padding: 2px 3px;
         background-color: #f4f4f4; }
option, optgroup { display: none; }
textarea { width: 200px; height: 4em; border: 1px solid #a0a0a0; padding: 2px; background-color: white;
           white-space: pre-wrap; }
fieldset { border: 2px groove #c0c0c0; padding: .35em .75em .625em; margin-left: 2px; margin-right: 2px; }
legend { padding: 0 2px; }
)css";

namespace {

// One selector of a comma list, held apart from its neighbours so that a rule can lose some of
// them and keep the rest.
struct UserAgentSelector {
  std::string text;
  std::vector<std::string> tags;  // the element names it needs, all of them
};

struct UserAgentRule {
  std::vector<UserAgentSelector> selectors;
  std::string declarations;  // with its braces
};

// Text of blanks alone gives an empty string, which the parser skips. Without the early return,
// substr would be given npos as its start and throw.
std::string trimmedCss(const std::string& s) {
  std::size_t from = s.find_first_not_of(" \t\r\n");
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t\r\n") + 1 - from);
}

// The element names a selector needs: each compound part's leading name
// ("table[border] td" needs table and td; "a:link" needs a).
std::vector<std::string> tagsOfSelector(const std::string& selector) {
  std::vector<std::string> tags;
  // True only where an element name may begin: at the start and after a blank or combinator.
  // Letters met while it is false belong to a class, id or pseudo-class.
  bool partStart = true;
  for (std::size_t i = 0; i < selector.size();) {
    const char c = selector[i];
    if (c == ' ' || c == '>' || c == '+' || c == '~' || c == '\n' || c == '\t') {
      partStart = true;
      ++i;
      continue;
    }
    if (c == '[') {  // an attribute test, perhaps with spaces in its value
      // Jumps past the whole test so that nothing inside it counts as a name: "img[align=left]"
      // needs img alone. With no closing bracket the rest of the selector is skipped.
      std::size_t close = selector.find(']', i);
      i = close == std::string::npos ? selector.size() : close + 1;
      partStart = false;
      continue;
    }
    // In "a:link" the a is taken, the colon finds the flag cleared, and link is then stepped over
    // letter by letter. Digits count after the first letter, so h1 stays whole.
    if (partStart && std::isalpha(static_cast<unsigned char>(c))) {
      std::size_t end = i;
      while (end < selector.size() && (std::isalnum(static_cast<unsigned char>(selector[end])) || selector[end] == '-'))
        ++end;
      tags.push_back(selector.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
    partStart = false;
  }
  return tags;
}

struct ParsedUserAgentSheet {
  std::vector<UserAgentRule> rules;
  std::vector<std::string> tags;  // every name a selector needs, sorted
};

// The sheet holds no at-rules, comments or braces inside strings.
const ParsedUserAgentSheet& parsedUserAgentSheet() {
  // A function-local static is initialised once even when several threads arrive together. Nothing
  // changes it afterwards, so the reference can be read without a lock.
  static const ParsedUserAgentSheet parsed = [] {
    ParsedUserAgentSheet sheet;
    const std::string css = kUserAgentStyleSheet;
    std::size_t at = 0;
    for (;;) {
      std::size_t open = css.find('{', at);
      if (open == std::string::npos) break;
      std::size_t close = css.find('}', open);
      if (close == std::string::npos) break;
      UserAgentRule rule;
      rule.declarations = css.substr(open, close + 1 - open);
      // Everything between the previous closing brace and this opening one, line breaks included;
      // trimming each piece removes them.
      const std::string selectors = css.substr(at, open - at);
      std::size_t from = 0;
      for (;;) {
        std::size_t comma = selectors.find(',', from);
        std::string one = trimmedCss(selectors.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (!one.empty()) {
          auto tags = tagsOfSelector(one);
          // The names are copied to the sheet's list before the next line moves them into the
          // selector; the other way round there would be nothing left to copy.
          sheet.tags.insert(sheet.tags.end(), tags.begin(), tags.end());
          rule.selectors.push_back({one, std::move(tags)});
        }
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      sheet.rules.push_back(std::move(rule));
      at = close + 1;
    }
    // unique drops only neighbouring repeats, so the sort must come first. It also gives the order
    // of a std::set of strings, which the walk in userAgentSheetKey relies on.
    std::sort(sheet.tags.begin(), sheet.tags.end());
    sheet.tags.erase(std::unique(sheet.tags.begin(), sheet.tags.end()), sheet.tags.end());
    return sheet;
  }();
  return parsed;
}

}  // namespace

std::string userAgentSheetKey(const std::set<std::string>& tags) {
  // Both lists are sorted: one walk down the two finds the names they share.
  const auto& sheetTags = parsedUserAgentSheet().tags;
  // For a page with body, p and video this becomes "body p ", as the sheet has no video. The blank
  // after each name keeps neighbours from running together; a page sharing no name gets an empty
  // key.
  std::string key;
  auto page = tags.begin();
  for (auto sheet = sheetTags.begin(); sheet != sheetTags.end() && page != tags.end();) {
    // The list whose name sorts first moves on, since the other list can no longer hold that name.
    int order = sheet->compare(*page);
    if (order < 0) {
      ++sheet;
    } else if (order > 0) {
      ++page;
    } else {
      key += *sheet;
      key += ' ';
      ++sheet;
      ++page;
    }
  }
  return key;
}

std::string userAgentSheetCss(const std::set<std::string>& tags) {
  const ParsedUserAgentSheet& sheet = parsedUserAgentSheet();
  std::string css;
  for (const auto& rule : sheet.rules) {
    std::string kept;
    for (const auto& selector : rule.selectors) {
      // Looks at names only, not nesting: "ul ul" stays as soon as the page has one ul. A selector
      // that needs no name would pass for every page.
      if (!std::all_of(selector.tags.begin(), selector.tags.end(),
                       [&tags](const std::string& tag) { return tags.count(tag) > 0; }))
        continue;
      if (!kept.empty()) kept += ", ";
      kept += selector.text;
    }
    // For a page with table and td but no th, "td, th" is written as "td" with the full block. A
    // rule left with no selector is dropped whole, as its block alone would not be a valid rule.
    if (!kept.empty()) css += kept + " " + rule.declarations + "\n";
  }
  return css;
}

}  // namespace platform
