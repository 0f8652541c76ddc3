/*
 * Checks how OutsideXml::read accepts, refuses or partly keeps XML text, and what its text and
 * attribute accessors then return. Documents are built as string literals with explicit byte
 * escapes, so expected values are exact UTF-8 bytes. Options are passed per call, and the same
 * input is often read with and without one to show what it changes. Results that are dereferenced
 * repeatedly are mostly asserted first, because a refused read tests false.
 */
#include "platform/services/web/OutsideXml.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

namespace platform {
namespace {

// A document naming one entity of size characters count times: its
// expansion is size * count characters from a document of size + 5 * count.
std::string entityBlowup(std::size_t size, std::size_t count, const std::string& where = "text") {
  std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"" + std::string(size, 'a') + "\">]>";
  std::string refs;
  for (std::size_t i = 0; i < count; ++i) refs += "&a;";
  if (where == "attribute") return doc + "<r v=\"" + refs + "\"/>";
  return doc + "<r>" + refs + "</r>";
}

TEST(OutsideXml, ADocumentDeclaringAnyEntityIsRefused) {
  const std::string refused[] = {
      entityBlowup(50000, 3000),
      entityBlowup(20, 10),
      entityBlowup(20, 10, "attribute"),
      // Declared and never used: refused all the same.
      "<!DOCTYPE r [<!ENTITY a \"x\">]><r>plain</r>",
      "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY a 'x'>\"> %p;]><r>&a;</r>",
      "<!DOCTYPE r [<!ENTITY a SYSTEM \"file:///etc/passwd\">]><r>&a;</r>",
      "<!DOCTYPE r [<!ENTITY a \"&b;&b;\"><!ENTITY b \"xx\">]><r>&a;</r>",
  };
  // The message is clipped to 80 characters, as the first document alone holds an entity of 50000.
  for (const auto& doc : refused) EXPECT_FALSE(OutsideXml::read(doc)) << doc.substr(0, 80);
  // A document type without entities, references to the built-in ones and
  // to characters are read.
  auto read = OutsideXml::read("<!DOCTYPE r [<!ELEMENT r ANY>]><r a=\"&lt;&#233;\">&amp;&#x263A;</r>");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text(read->root()), "&\xE2\x98\xBA");
  // Character 233 is U+00E9, which is the two bytes C3 A9 in UTF-8.
  EXPECT_EQ(read->attribute(read->root(), "a"), "<\xC3\xA9");
  EXPECT_FALSE(read->anyFieldCut());
}

TEST(OutsideXml, FieldsAreCutOnACharactersBoundaryAndTheCutIsKnown) {
  // "é" is two bytes: a bound of 4 after "abc" keeps "abc".
  auto read = OutsideXml::read("<r v=\"abc\xC3\xA9z\"><t>abc\xC3\xA9z</t><u>x<i>y</i><![CDATA[<z>]]></u></r>");
  ASSERT_TRUE(read);
  auto* t = OutsideXml::child(read->root(), "t");
  // The text is 3 + 2 + 1 = 6 bytes, so a bound of 6 fits exactly and counts as no cut. This must
  // be checked before the bound of 4 below, which marks the document as cut.
  EXPECT_EQ(read->text(t, 6), "abc\xC3\xA9z");
  EXPECT_FALSE(read->anyFieldCut());
  EXPECT_EQ(read->text(OutsideXml::child(read->root(), "u")), "xy<z>") << "inner elements and CDATA in order";
  EXPECT_EQ(read->text(t, 4), "abc");
  EXPECT_TRUE(read->anyFieldCut());
  // A fresh document is needed, since the first one already reports a cut.
  auto again = OutsideXml::read("<r v=\"abc\xC3\xA9z\"/>");
  EXPECT_EQ(again->attribute(again->root(), "v", 5), "abc\xC3\xA9");
  EXPECT_EQ(again->attribute(again->root(), "v", 4), "abc");
  EXPECT_TRUE(again->anyFieldCut());
  // A missing attribute reads as empty text, not as a failure.
  EXPECT_EQ(again->attribute(again->root(), "w"), "");
}

TEST(OutsideXml, AFaultRefusesTheDocumentUnlessWhatCameBeforeIsKept) {
  // The bare ampersand in the third item is the fault; the escaped one in the second is well
  // formed.
  const std::string doc = "<list><item>one</item><item>two &amp; <b>three</b></item><item>fo & ur</item><item>five</item></list>";
  EXPECT_FALSE(OutsideXml::read(doc));
  OutsideXmlOptions keep;
  keep.keepBeforeFault = true;
  auto read = OutsideXml::read(doc, keep);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->complete());
  std::vector<std::string> closed;
  for (xmlNode* item = read->root()->children; item; item = item->next)
    closed.push_back(read->text(item) + (read->closedBeforeFault(item) ? "" : " (open)"));
  // The third item keeps "fo " with its trailing space, hence two spaces before "(open)", and the
  // item after the fault is absent.
  EXPECT_EQ(closed, (std::vector<std::string>{"one", "two & three", "fo  (open)"}));
  EXPECT_FALSE(read->closedBeforeFault(read->root()));

  auto whole = OutsideXml::read("<list><item>one</item></list>", keep);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->complete());
  EXPECT_TRUE(whole->closedBeforeFault(whole->root()));
  EXPECT_FALSE(OutsideXml::read("not xml", keep));
  EXPECT_FALSE(OutsideXml::read("", keep));
  EXPECT_FALSE(OutsideXml::read("<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;", keep)) << "entities refuse whatever is kept";
}

TEST(OutsideXml, UndeclaredEightBitTextIsWindows1252OnlyWhenAsked) {
  const std::string latin = "<r>Caf\xE9 \x93quoted\x94</r>";
  EXPECT_FALSE(OutsideXml::read(latin)) << "not UTF-8, and nothing says what it is";
  OutsideXmlOptions web;
  web.undeclaredEightBitAsWindows1252 = true;
  auto read = OutsideXml::read(latin, web);
  ASSERT_TRUE(read);
  // Bytes 93 and 94 are curly quotes in Windows-1252 but control characters in ISO-8859-1, so this
  // result tells the two encodings apart.
  EXPECT_EQ(read->text(read->root()), "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D");
  // UTF-8 stays UTF-8; a declared encoding is the one read.
  auto utf8 = OutsideXml::read("<r>Caf\xC3\xA9</r>", web);
  EXPECT_EQ(utf8->text(utf8->root()), "Caf\xC3\xA9");
  auto declared = OutsideXml::read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>");
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->text(declared->root()), "\xC3\xA9");
}

}  // namespace
}  // namespace platform
