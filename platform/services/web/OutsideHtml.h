// The one way HTML from outside (a web page's text, a news summary, a
// mail body) is read with libxml2's forgiving HTML parser. The page is
// taken to UTF-8 first and its NUL bytes become U+FFFD, as a browser reads
// them: the markup's bounds (MarkupBounds.h) and the parser then read the
// same characters (libxml2 ends some of its runs at a NUL and reads on in
// others). The parser's own count stops it too: an element carrying more
// attributes than the bounds let through, or a document costing more work
// than they allow, is never built.
#pragma once
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;

namespace platform {

// nullptr when the page is past the markup's bounds (refusal, when given,
// says why) or nothing could be read. encoding: the page's character set
// when its server named one; one iconv does not know reads as UTF-8.
std::shared_ptr<_xmlDoc> readOutsideHtml(std::string_view html, const std::string& encoding = "UTF-8",
                                         std::string* refusal = nullptr);

}  // namespace platform
